#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace wxa::core {
class Session;
}

namespace wxa::shell {

// The banner shown while the program starts, which doubles as the About box.
class Banner : public QDialog {
    Q_OBJECT
public:
    Banner(core::Session& session, const QString& countryName, QWidget* parent = nullptr);

    // The banner's load: captions from the language table, then its texts.
    void load();
    void setCloseVisible(bool visible);
    QPushButton* closeButton() const { return close_; }

private:
    core::Session& session_;
    QString countryName_;
    QPushButton* close_;
};

}  // namespace wxa::shell
