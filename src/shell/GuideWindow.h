#pragma once

#include <QWidget>

class QTextBrowser;

namespace wxa::shell {

// A guide shown by the program itself, for a desktop that has no viewer of
// its own: a window beside the main window with the document in a browser
// that follows the document's own links. Its caption is the document's
// title, or the given fallback when it has none.
class GuideWindow : public QWidget {
    Q_OBJECT
public:
    explicit GuideWindow(QWidget* parent = nullptr);

    // Shows the HTML document at path; false when it cannot be read.
    bool showDocument(const QString& path, const QString& fallbackTitle);
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

}  // namespace wxa::shell
