#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using wxa::Settings;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
}

// Runs job as a user who may not write what root may: in a child process
// that gives up root, when the test runs as root. The job's result is the
// child's exit code, 0 for success.
int asOrdinaryUser(const std::function<int()>& job) {
    if (geteuid() != 0) return job();
    const pid_t child = fork();
    if (child == 0) {
        const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
        _exit(dropped ? job() : 99);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString iniPath() const { return dir_.filePath(QStringLiteral("wxa.ini")); }

private slots:
    void init() {
        QFile::remove(iniPath());
        for (const QString& f : QDir(dir_.path()).entryList({QStringLiteral("wxa-damaged*")}, QDir::Files))
            QFile::remove(dir_.filePath(f));
    }
    void cleanup() { Settings::setWriteFault({}); }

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
        QTest::newRow("leading @@") << "Registration" << "Name" << "@@x";
        QTest::newRow("edge blanks") << "Registration" << "Company" << "  Acme ; Co = 1  ";
        QTest::newRow("quotes and backslash") << "CustomForms" << "Path" << "C:\\Sites\\\"a\" b.Vdb";
        QTest::newRow("quoted whole") << "General" << "CurrentCustomer" << "\"Acme\"";
        QTest::newRow("backslash escapes typed") << "General" << "CurrentCustomer" << "\\n\\x41\\";
        QTest::newRow("comment characters") << "General" << "CurrentCustomer" << ";not a comment # nor this";
        QTest::newRow("equals signs") << "General" << "CurrentCustomer" << "=a=b=";
        QTest::newRow("non-ASCII") << "Registration" << "User" << QStringLiteral("Jürgen Ærø 東京");
        QTest::newRow("no-break space at the end") << "Registration" << "User" << QStringLiteral("x\u00A0");
        QTest::newRow("line breaks and tab") << "CustomForms" << "SQL String1" << "a\r\nb\tc\n";
        QTest::newRow("control characters and hex digits") << "General" << "X" << QStringLiteral("\x01" "5\x1F" "F\x7F");
        QTest::newRow("empty") << "Registration" << "Blank" << "";
        QTest::newRow("key with blanks") << "CustomForms" << "Form Name1" << "Day, Night";
        QTest::newRow("key of odd characters") << "CustomForms" << "a=b;c[d]#%" << "1";
    }
    void valuesRoundTripThroughTheFile() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        {
            Settings s(iniPath());
            s.save(section, key, value);
            s.save(QStringLiteral("Other"), QStringLiteral("Next"), QStringLiteral("line"));
            QCOMPARE(s.get(section, key, QStringLiteral("default")), value);
        }
        Settings reopened(iniPath());
        QVERIFY(reopened.setAsidePath().isEmpty());
        QVERIFY(reopened.contains(section, key));
        QCOMPARE(reopened.get(section, key, QStringLiteral("default")), value);
        QCOMPARE(reopened.get(QStringLiteral("Other"), QStringLiteral("Next")), QStringLiteral("line"));
    }

    // The file a user opens: one section per name, General like the others,
    // each value as it was given.
    void theFileWrittenHasOneSectionPerName() {
        {
            Settings s(iniPath());
            s.save(QStringLiteral("Registration"), QStringLiteral("Language"), QStringLiteral("0"));
            s.saveAll(QStringLiteral("General"), {{QStringLiteral("DBDataEdited"), QStringLiteral("False")},
                                                  {QStringLiteral("CurrentSiteName"), QStringLiteral("Main office, 2.Vdb")},
                                                  {QStringLiteral("CurrentSitePath"), QStringLiteral("/home/dealer/Sites")}});
            s.save(QStringLiteral("Communication"), QStringLiteral("RS232CommSettings"), QStringLiteral("9600,N,8,1"));
            s.save(QStringLiteral("CustomForms"), QStringLiteral("Form Name1"), QStringLiteral(" Trunks "));
            s.save(QStringLiteral("General"), QStringLiteral("InstallationCountry"), QStringLiteral("2"));
        }
        QCOMPARE(QString::fromUtf8(readAll(iniPath())),
                 QStringLiteral("[Communication]\n"
                                "RS232CommSettings=9600,N,8,1\n"
                                "\n"
                                "[CustomForms]\n"
                                "Form Name1=\" Trunks \"\n"
                                "\n"
                                "[General]\n"
                                "CurrentSiteName=Main office, 2.Vdb\n"
                                "CurrentSitePath=/home/dealer/Sites\n"
                                "DBDataEdited=False\n"
                                "InstallationCountry=2\n"
                                "\n"
                                "[Registration]\n"
                                "Language=0\n"));
    }

    // Each setting the README names, typed as the README shows it (and as a
    // user's editor may save it), reads as the text after its "=".
    void linesTypedByTheUserAreRead_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("InstallationCountry") << QByteArray("[General]\nInstallationCountry=2\n") << "General" << "InstallationCountry" << "2";
        QTest::newRow("MaintenanceAccessCode") << QByteArray("[General]\nMaintenanceAccessCode=1234\n") << "General" << "MaintenanceAccessCode" << "1234";
        QTest::newRow("DefaultPSPin") << QByteArray("[General]\nDefaultPSPin=0000\n") << "General" << "DefaultPSPin" << "0000";
        QTest::newRow("ComPort") << QByteArray("[Communication]\nComPort=2\n") << "Communication" << "ComPort" << "2";
        QTest::newRow("PortDevice1") << QByteArray("[Communication]\nPortDevice1=/dev/ttyUSB0\n") << "Communication" << "PortDevice1" << "/dev/ttyUSB0";
        QTest::newRow("RS232CommSettings") << QByteArray("[Communication]\nRS232CommSettings=9600,N,8,1\n") << "Communication" << "RS232CommSettings" << "9600,N,8,1";
        QTest::newRow("CRAndLF") << QByteArray("[Communication]\nCRAndLF=0\n") << "Communication" << "CRAndLF" << "0";
        QTest::newRow("ModemDialNumber with pauses") << QByteArray("[Communication]\nModemDialNumber=0,,0301 555\n") << "Communication" << "ModemDialNumber" << "0,,0301 555";
        QTest::newRow("Language") << QByteArray("[Registration]\nLanguage=2\n") << "Registration" << "Language" << "2";
        QTest::newRow("DisplayOverView") << QByteArray("[Registration]\nDisplayOverView=0\n") << "Registration" << "DisplayOverView" << "0";
        QTest::newRow("Windows line ends, BOM, blanks, comments")
            << QByteArray("\xEF\xBB\xBF; the dealer's settings\r\n# country\r\n  [ General ]  \r\n InstallationCountry = 3 \r\n")
            << "General" << "InstallationCountry" << "3";
        QTest::newRow("a semicolon in a value") << QByteArray("[General]\nCurrentCustomer=Acme; Branch 2\n") << "General" << "CurrentCustomer" << "Acme; Branch 2";
        QTest::newRow("a Windows path") << QByteArray("[General]\nDDIFolder=C:\\Sites\\DDI\n") << "General" << "DDIFolder" << "C:\\Sites\\DDI";
        QTest::newRow("Latin-1 from an old editor") << QByteArray("[General]\nCurrentCustomer=J\xFCrgen\n") << "General" << "CurrentCustomer" << QStringLiteral("Jürgen");
        QTest::newRow("the last of two lines") << QByteArray("[General]\nComPort=1\n[Communication]\nComPort=1\nComPort=4\n") << "Communication" << "ComPort" << "4";
    }
    void linesTypedByTheUserAreRead() {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        writeFile(iniPath(), file);
        {
            Settings s(iniPath());
            QVERIFY(s.setAsidePath().isEmpty());
            QCOMPARE(s.get(section, key), value);
            s.save(QStringLiteral("Registration"), QStringLiteral("Touched"), QStringLiteral("1"));
        }
        QCOMPARE(Settings(iniPath()).get(section, key), value);  // and again from the file the program wrote
    }

    // The file an earlier build wrote through Qt's own INI format, with the
    // README's lines added by hand: every value reads as it was stored, the
    // hand-typed "[General]" wins, and the next write leaves one [General].
    void aFileOfAnEarlierBuildIsRead() {
        writeFile(iniPath(), "[General]\n"
                             "InstallationCountry=2\n"
                             "\n"
                             "[Communication]\n"
                             "RS232CommSettings=\"9600,N,8,1\"\n"
                             "\n"
                             "[CustomForms]\n"
                             "Form%20Name1=x\\ty\\\"z\\\\w\\x1\\x35\n"
                             "\n"
                             "[%General]\n"
                             "CurrentSiteName=\"J\xC3\xBCrgen \xC3\x86r\xC3\xB8, a;b=c.Vdb\"\n"
                             "DBDataEdited=True\n"
                             "InstallationCountry=0\n"
                             "\n"
                             "[Registration]\n"
                             "Company=\"  Acme ; Co = 1  \"\n"
                             "Name=@@Variant(x)\n");
        const auto check = [](const Settings& s) {
            QCOMPARE(s.get("General", "InstallationCountry"), QStringLiteral("2"));
            QCOMPARE(s.get("General", "CurrentSiteName"), QStringLiteral("Jürgen Ærø, a;b=c.Vdb"));
            QCOMPARE(s.get("General", "DBDataEdited"), QStringLiteral("True"));
            QCOMPARE(s.get("Communication", "RS232CommSettings"), QStringLiteral("9600,N,8,1"));
            QCOMPARE(s.get("CustomForms", "Form Name1"), QStringLiteral("x\ty\"z\\w\x01" "5"));
            QCOMPARE(s.get("Registration", "Company"), QStringLiteral("  Acme ; Co = 1  "));
            QCOMPARE(s.get("Registration", "Name"), QStringLiteral("@Variant(x)"));
        };
        {
            Settings s(iniPath());
            QVERIFY(s.setAsidePath().isEmpty());
            check(s);
            s.save("Registration", "Language", "0");
        }
        const QString written = QString::fromUtf8(readAll(iniPath()));
        QCOMPARE(written.count(QStringLiteral("[General]")), 1);
        QVERIFY(!written.contains(QStringLiteral("%General")));
        QVERIFY(written.contains(QStringLiteral("\nInstallationCountry=2\n")));
        check(Settings(iniPath()));
    }

    // A file that holds something other than settings is kept aside.
    void aFileThatIsNotSettingsIsSetAside_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("a NUL byte") << QByteArray("[General]\nX=1\0\n", 14);
        QTest::newRow("a line that is no setting") << QByteArray("[General]\nInstallationCountry 2\n");
        QTest::newRow("a section not closed") << QByteArray("[General\nInstallationCountry=2\n");
    }
    void aFileThatIsNotSettingsIsSetAside() {
        QFETCH(QByteArray, content);
        writeFile(iniPath(), content);
        Settings s(iniPath());
        QCOMPARE(s.setAsidePath(), dir_.filePath(QStringLiteral("wxa-damaged.ini")));
        QCOMPARE(readAll(s.setAsidePath()), content);
        QVERIFY(!s.contains(QStringLiteral("General"), QStringLiteral("InstallationCountry")));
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

    // A file the user may not write, or may not read, is left as it is; the
    // program goes on with the values in memory, and the first failed write
    // is told once, with the system's reason.
    void aFileThatCannotBeWrittenKeepsTheValuesInMemory_data() {
        QTest::addColumn<QFile::Permissions>("mode");
        QTest::addColumn<QString>("why");
        QTest::newRow("read-only") << (QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther) << "Permission denied";
        QTest::newRow("not readable") << QFile::Permissions(QFile::WriteOwner) << "It cannot be read: Permission denied";
    }
    void aFileThatCannotBeWrittenKeepsTheValuesInMemory() {
        QFETCH(QFile::Permissions, mode);
        QFETCH(QString, why);
        const QByteArray content("[General]\nInstallationCountry=2\n");
        writeFile(iniPath(), content);
        // The folder is open to the user, the file is the user's own in the given mode.
        QVERIFY(QFile::setPermissions(dir_.path(), QFile::Permissions(0x7777)));
        QVERIFY(chown(QFile::encodeName(iniPath()).constData(), geteuid() == 0 ? 65534 : geteuid(), geteuid() == 0 ? 65534 : getegid()) == 0);
        QVERIFY(QFile::setPermissions(iniPath(), mode));
        const int failed = asOrdinaryUser([&] {
            Settings s(iniPath());
            QStringList told;
            s.onWriteFailure([&](const QString& file, const QString& reason) { told << file << reason; });
            s.save(QStringLiteral("General"), QStringLiteral("InstallationCountry"), QStringLiteral("4"));
            s.saveAll(QStringLiteral("General"), {{QStringLiteral("DBDataEdited"), QStringLiteral("True")}});
            s.reload();
            if (told != QStringList{iniPath(), why}) return 1;
            if (s.writeError() != why) return 2;
            if (s.get(QStringLiteral("General"), QStringLiteral("InstallationCountry")) != QLatin1String("4")) return 3;
            if (s.get(QStringLiteral("General"), QStringLiteral("DBDataEdited")) != QLatin1String("True")) return 4;
            return 0;
        });
        QCOMPARE(failed, 0);
        QCOMPARE(readAll(iniPath()), content);
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("wxa.ini")});
    }

    // Where no file can be made at all, and where the test stands in for a
    // user's permissions: the same.
    void aFileThatCannotBeMadeIsToldOnce_data() {
        QTest::addColumn<bool>("blockedFolder");
        QTest::newRow("a file where its folder should be") << true;
        QTest::newRow("writes refused by the test") << false;
    }
    void aFileThatCannotBeMadeIsToldOnce() {
        QFETCH(bool, blockedFolder);
        const QString path = blockedFolder ? dir_.filePath(QStringLiteral("no-such-folder/sub/wxa.ini")) : iniPath();
        if (blockedFolder) writeFile(dir_.filePath(QStringLiteral("no-such-folder")), {});
        else Settings::setWriteFault([&](const QString& p) { return p == path ? QStringLiteral("Refused") : QString(); });
        Settings s(path);
        int told = 0;
        s.onWriteFailure([&](const QString& file, const QString&) { told += file == path; });
        s.save(QStringLiteral("Registration"), QStringLiteral("Language"), QStringLiteral("2"));
        s.save(QStringLiteral("Registration"), QStringLiteral("Language"), QStringLiteral("3"));
        QCOMPARE(told, 1);
        QVERIFY(!s.writeError().isEmpty());
        if (!blockedFolder) QCOMPARE(s.writeError(), QStringLiteral("Refused"));
        QCOMPARE(s.get(QStringLiteral("Registration"), QStringLiteral("Language")), QStringLiteral("3"));
        QVERIFY(!QFile::exists(path));
        QFile::remove(dir_.filePath(QStringLiteral("no-such-folder")));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
