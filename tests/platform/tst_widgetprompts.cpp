// The file dialogs of the widget prompts: an open dialog for any name hands
// a name that does not exist back to the caller, which tells the user in
// its own words; the other open dialogs keep the platform's check. Message
// boxes show plain text.
#include "WindowShot.h"
#include "platform/WidgetPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
};

QTEST_MAIN(TestWidgetPrompts)
#include "tst_widgetprompts.moc"
