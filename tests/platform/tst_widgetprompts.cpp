// The file dialogs of the widget prompts: an open dialog for any name hands
// a name that does not exist back to the caller, which tells the user in
// its own words; the other open dialogs keep the platform's check. Message
// boxes show plain text. A box or an input box gives the activation and the
// focus back as it closes.
#include "WindowShot.h"
#include "platform/WidgetPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace wxa;

class TestWidgetPrompts : public QObject {
    Q_OBJECT

    // Picks the name in the open dialog as soon as it shows, and accepts it.
    static void pickWhenShown(const QString& path, bool* closed) {
        QTimer::singleShot(0, [path, closed] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
            *closed = !dialog->isVisible();
            if (!*closed) dialog->reject();
        });
    }

private slots:
    void anOpenDialogForAnyNameTakesAMissingFile() {
        QTemporaryDir dir;
        const QString missing = dir.filePath("Nowhere.Vdb");
        WidgetPrompts prompts;
        FileDialog d;
        d.title = "Open Site";
        d.directory = dir.path();
        d.filter = "Site files (*.Vdb)";
        d.anyName = true;
        d.fileName = "Untitled";
        bool closed = false;
        pickWhenShown(missing, &closed);
        const std::optional<QString> path = prompts.file(d);
        QVERIFY(closed);
        QCOMPARE(path, std::optional<QString>(missing));
    }

    // A Retry/Cancel box offers those two buttons and answers the one
    // clicked; Escape cancels.
    void retryOrCancel_data() {
        QTest::addColumn<bool>("retry");
        QTest::newRow("Retry clicked") << true;
        QTest::newRow("Escape") << false;
    }
    void retryOrCancel() {
        QFETCH(bool, retry);
        WidgetPrompts prompts;
        Message m;
        m.icon = Icon::Critical;
        m.buttons = Buttons::RetryCancel;
        m.text = "No space left on device";
        m.title = "KELB System Programmer";
        QStringList buttons;
        QTimer::singleShot(0, [&buttons, retry] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton* b : box->buttons()) buttons << b->text().remove(QLatin1Char('&'));
            test::windowShot(*box, QStringLiteral("retry-cancel-box"));
            if (retry)
                QTest::mouseClick(box->button(QMessageBox::Retry), Qt::LeftButton);
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(prompts.message(m), retry ? Answer::Retry : Answer::Cancel);
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Cancel", "Retry"}));
    }

    // A message box shows its text as it stands (it may hold the name of an
    // imported language), never as markup.
    void messagesShowPlainText() {
        WidgetPrompts prompts;
        Message m;
        m.text = "Fran'çais <b>1</b>";
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, [&format] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            format = box->textFormat();
            box->done(QMessageBox::Ok);
        });
        QCOMPARE(prompts.message(m), Answer::Ok);
        QCOMPARE(format, Qt::PlainText);
    }

    // A box closes, and the window the user was in is active again with the
    // focus where it was (a cell editor, the second of two lines here): the
    // program gives them back itself, as nothing else does where no window
    // manager runs (the offscreen platform has none either).
    void aBoxGivesTheFocusBack_data() {
        QTest::addColumn<bool>("input");
        QTest::newRow("message box") << false;
        QTest::newRow("input box") << true;
    }
    void aBoxGivesTheFocusBack() {
        QFETCH(bool, input);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit(&window);
        auto* second = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        second->setFocus();
        QVERIFY(second->hasFocus());
        WidgetPrompts prompts;
        prompts.setParent(&window);
        bool boxWasActive = false;
        QTimer::singleShot(0, [&boxWasActive] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            boxWasActive = QTest::qWaitForWindowActive(box);
            box->reject();
        });
        if (input) {
            prompts.input("Name", "KELB System Programmer", "ANNA");
        } else {
            Message m;
            m.text = "Extension 202 is already used by another Extension";
            prompts.message(m);
        }
        QVERIFY(boxWasActive);
        QTRY_VERIFY(window.isActiveWindow());
        QVERIFY(second->hasFocus());
    }
};

QTEST_MAIN(TestWidgetPrompts)
#include "tst_widgetprompts.moc"
