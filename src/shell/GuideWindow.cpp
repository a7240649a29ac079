/*
 * Shows an HTML document in a separate top-level window whose only content is a text browser
 * filling it edge to edge. showDocument() loads a readable file and takes the window caption from
 * the document.
 */
#include "GuideWindow.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace wxa::shell {

// Qt::Window makes it a top-level window of its own even with a parent.
GuideWindow::GuideWindow(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("frmGuide"));
    browser_->setObjectName(QStringLiteral("txtGuide"));
    // Links into the web go to the desktop; the guide's own pages stay here.
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(760, 600);
}

bool GuideWindow::showDocument(const QString& path, const QString& fallbackTitle) {
    // An unreadable path returns before the browser is touched, so the page already shown stays.
    if (!QFileInfo(path).isReadable()) return false;
    browser_->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    // The document's own title, blanks trimmed; a blank one falls back to fallbackTitle.
    const QString title = browser_->documentTitle().trimmed();
    setWindowTitle(title.isEmpty() ? fallbackTitle : title);
    return true;
}

}  // namespace wxa::shell
