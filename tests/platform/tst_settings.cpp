#include "platform/Error.h"
#include "platform/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using wxa::Settings;

class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString iniPath() const { return dir_.filePath(QStringLiteral("wxa.ini")); }

private slots:
    void init() { QFile::remove(iniPath()); }

    // Every value must read back the same from a new Settings object on the
    // same file, whatever the INI format makes of its section or its text.
    void valuesRoundTripThroughTheFile_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("General section") << "General" << "DBDataEdited" << "True";
        QTest::newRow("plain") << "Registration" << "Language" << "2";
        QTest::newRow("comma") << "Communication" << "Settings" << "9600,n,8,1";
        QTest::newRow("leading @") << "Registration" << "Name" << "@Variant(x)";
        QTest::newRow("edge blanks") << "Registration" << "Company" << "  Acme ; Co = 1  ";
        QTest::newRow("quotes and backslash") << "CustomForms" << "Path" << "C:\\Sites\\\"a\" b.Vdb";
        QTest::newRow("non-ASCII") << "Registration" << "User" << QStringLiteral("Jürgen Ærø");
        QTest::newRow("empty") << "Registration" << "Blank" << "";
    }
    void valuesRoundTripThroughTheFile() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        {
            Settings s(iniPath());
            s.save(section, key, value);
            QCOMPARE(s.get(section, key, QStringLiteral("default")), value);
        }
        Settings reopened(iniPath());
        QVERIFY(reopened.contains(section, key));
        QCOMPARE(reopened.get(section, key, QStringLiteral("default")), value);
    }

    void sectionsKeepTheirKeysApart() {
        {
            Settings s(iniPath());
            s.save(QStringLiteral("General"), QStringLiteral("Port"), QStringLiteral("general"));
            s.save(QStringLiteral("Communication"), QStringLiteral("Port"), QStringLiteral("communication"));
        }
        Settings s(iniPath());
        QCOMPARE(s.get(QStringLiteral("General"), QStringLiteral("Port")), QStringLiteral("general"));
        QCOMPARE(s.get(QStringLiteral("Communication"), QStringLiteral("Port")), QStringLiteral("communication"));
        QVERIFY(!s.contains(QStringLiteral("Registration"), QStringLiteral("Port")));
    }

    void absentValueGivesTheDefault() {
        Settings s(iniPath());
        QVERIFY(!s.contains(QStringLiteral("Registration"), QStringLiteral("Language")));
        QCOMPARE(s.get(QStringLiteral("Registration"), QStringLiteral("Language"), QStringLiteral("1")), QStringLiteral("1"));
        QCOMPARE(s.get(QStringLiteral("Registration"), QStringLiteral("Language")), QString());
    }

    void removeDeletesFromTheFile() {
        {
            Settings s(iniPath());
            s.save(QStringLiteral("General"), QStringLiteral("DBDataEdited"), QStringLiteral("1"));
            s.save(QStringLiteral("General"), QStringLiteral("Other"), QStringLiteral("2"));
            s.remove(QStringLiteral("General"), QStringLiteral("DBDataEdited"));
            QVERIFY(!s.contains(QStringLiteral("General"), QStringLiteral("DBDataEdited")));
        }
        Settings s(iniPath());
        QVERIFY(!s.contains(QStringLiteral("General"), QStringLiteral("DBDataEdited")));
        QCOMPARE(s.get(QStringLiteral("General"), QStringLiteral("DBDataEdited"), QStringLiteral("absent")),
                 QStringLiteral("absent"));
        QCOMPARE(s.get(QStringLiteral("General"), QStringLiteral("Other")), QStringLiteral("2"));
    }

    void unwritableFileRaises() {
        Settings s(dir_.filePath(QStringLiteral("no-such-folder/sub/wxa.ini")));
        QFile blocker(dir_.filePath(QStringLiteral("no-such-folder")));  // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        try {
            s.save(QStringLiteral("Registration"), QStringLiteral("Language"), QStringLiteral("2"));
            QFAIL("saving into an unwritable place did not raise");
        } catch (const wxa::Error& e) {
            QCOMPARE(e.number(), wxa::err::PathAccess);
        }
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
