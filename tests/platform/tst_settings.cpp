/*
 * Tests Settings, an INI file of sections and keys that is held in memory and written back to its
 * file. Values read back exactly from a reopened file, whatever characters they hold, and section
 * and key names match in any letter case. Files typed by hand or written by an earlier build are
 * read, while a file that is not settings is moved aside as wxa-damaged.ini. Each write first
 * takes in the hand edits made since the last read and reads the file again if it changes just
 * before the rename, except for the keys registered with keepOwn. A failed write keeps the values
 * in memory and is reported once through onWriteFailure.
 */
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

using wxa::Settings;

namespace {

// A file that cannot be opened, or does not exist, reads as an empty array, so a removed file
// compares equal to empty content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE in a void helper return only from the helper; the failure is recorded, but
// the calling test carries on.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
}

// Runs job as a user who may not write what root may: in a child process
// that gives up root, when the test runs as root. The job's result is the
// child's exit code, 0 for success.
int asOrdinaryUser(const std::function<int()>& job) {
    // When not running as root, the job runs in this process and its return value is the result
    // directly.
    if (geteuid() != 0) return job();
    const pid_t child = fork();
    if (child == 0) {
        // The group is dropped before the user, because after setuid the process may no longer be
        // allowed to change its group; 99 marks a child that could not drop either one.
        const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
        // _exit ends the child without running atexit handlers or static destructors from the
        // state copied by fork.
        _exit(dropped ? job() : 99);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 98 stands for a child that did not exit normally, for example one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

}  // namespace

// dir_ lives as long as the test object, so every slot shares one folder; init and cleanup reset
// the file, the set-aside copies and the static hooks between slots.
class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString iniPath() const { return dir_.filePath(QStringLiteral("wxa.ini")); }

private slots:
    // Removes wxa.ini and every wxa-damaged* copy left by an earlier slot, so that each test
    // starts from a folder without them.
    void init() {
        QFile::remove(iniPath());
        for (const QString& f : QDir(dir_.path()).entryList({QStringLiteral("wxa-damaged*")}, QDir::Files))
            QFile::remove(dir_.filePath(f));
    }
    // The write hooks are static and shared by every Settings object, so they are cleared after
    // each test, including one that failed before it could clear them itself.
    void cleanup() {
        Settings::setWriteFault({});
        Settings::setBeforeRename({});
    }

    // Every value must read back the same from a new Settings object on the
    // same file, whatever the INI format makes of its section or its text.
    void valuesRoundTripThroughTheFile_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The rows target what the INI format treats specially: a leading @ or @@, quotes and
        // backslashes, ; and #, =, blanks at the edges, line breaks, control characters and odd
        // characters in keys.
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
            // Writing a second section after the value checks that the value's encoding does not
            // swallow or spoil the line that follows it.
            s.save(QStringLiteral("Other"), QStringLiteral("Next"), QStringLiteral("line"));
            // The value is read back first from memory, in the object that saved it, and then,
            // below, from a new object on the file.
            QCOMPARE(s.get(section, key, QStringLiteral("default")), value);
        }
        Settings reopened(iniPath());
        // An empty setAsidePath means that the reopened file was read as settings and not set
        // aside.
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
        // The expected text shows the writer's format. Sections come in alphabetical order with a
        // blank line between them. Keys are sorted within each section, so General merges the
        // saveAll and the later save. There are no blanks around "=", a value with blanks at its
        // edges is quoted, and a value with a comma is left bare.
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
        // A UTF-8 byte order mark, CRLF line ends, comment lines starting with ; or #, and blanks
        // around brackets, keys and values are all skipped.
        QTest::newRow("Windows line ends, BOM, blanks, comments")
            << QByteArray("\xEF\xBB\xBF; the dealer's settings\r\n# country\r\n  [ General ]  \r\n InstallationCountry = 3 \r\n")
            << "General" << "InstallationCountry" << "3";
        // A CR alone also ends a line, and a last line without any line end is still read.
        QTest::newRow("old Mac line ends (CR alone)")
            << QByteArray("; the dealer's settings\r[General]\rDefaultPSPin=0000\rInstallationCountry=3\r")
            << "General" << "InstallationCountry" << "3";
        QTest::newRow("CR alone, the last line without one")
            << QByteArray("[Communication]\rComPort=1\r\r[General]\rInstallationCountry=4") << "General" << "InstallationCountry" << "4";
        // A comment may follow a section's closing bracket, whether ; or # begins it.
        QTest::newRow("a comment after a section's bracket")
            << QByteArray("[General] ; the dealer's country\nInstallationCountry=2\n[Communication]# port\nComPort=3\n")
            << "Communication" << "ComPort" << "3";
        // Inside a value, ; is part of the text, not the start of a comment, and backslashes are
        // kept as typed.
        QTest::newRow("a semicolon in a value") << QByteArray("[General]\nCurrentCustomer=Acme; Branch 2\n") << "General" << "CurrentCustomer" << "Acme; Branch 2";
        QTest::newRow("a Windows path") << QByteArray("[General]\nDDIFolder=C:\\Sites\\DDI\n") << "General" << "DDIFolder" << "C:\\Sites\\DDI";
        // A line that is not valid UTF-8 is read as Latin-1, and the choice is made line by line,
        // so the two encodings can sit side by side in one file in either order.
        QTest::newRow("Latin-1 from an old editor") << QByteArray("[General]\nCurrentCustomer=J\xFCrgen\n") << "General" << "CurrentCustomer" << QStringLiteral("Jürgen");
        QTest::newRow("UTF-8 beside a Latin-1 line")
            << QByteArray("[General]\nCurrentCustomer=J\xFCrgen\nCurrentSitePath=/home/dealer/Caf\xC3\xA9\n")
            << "General" << "CurrentSitePath" << QStringLiteral("/home/dealer/Café");
        QTest::newRow("Latin-1 beside a UTF-8 line")
            << QByteArray("[General]\nCurrentSitePath=/home/dealer/Caf\xC3\xA9\nCurrentCustomer=J\xFCrgen\n")
            << "General" << "CurrentCustomer" << QStringLiteral("Jürgen");
        // A key that appears twice in a section reads as its last line; the same key under another
        // section stays separate.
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
            // This save rewrites the whole file, so the reopen below checks that the value
            // survives the program's own writing.
            s.save(QStringLiteral("Registration"), QStringLiteral("Touched"), QStringLiteral("1"));
        }
        QCOMPARE(Settings(iniPath()).get(section, key), value);  // and again from the file the program wrote
    }

    // The file an earlier build wrote through Qt's own INI format, with the
    // README's lines added by hand: every value reads as it was stored, the
    // hand-typed "[General]" wins, and the next write leaves one [General].
    void aFileOfAnEarlierBuildIsRead() {
        // The earlier build's format: %20 for a blank in a key, quoted values, backslash escapes,
        // a doubled leading @ that stands for one @, and a [%General] section. The hand-typed
        // [General] wins, so InstallationCountry reads 2 and not the 0 under [%General].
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
        // After the save, both General sections are merged into a single [General] and the
        // %General spelling is gone.
        QCOMPARE(written.count(QStringLiteral("[General]")), 1);
        QVERIFY(!written.contains(QStringLiteral("%General")));
        QVERIFY(written.contains(QStringLiteral("\nInstallationCountry=2\n")));
        // The file the program rewrote gives the same values when it is read again.
        check(Settings(iniPath()));
    }

    // A file that holds something other than settings is kept aside.
    void aFileThatIsNotSettingsIsSetAside_data() {
        // Each row breaks the line grammar in one way: a NUL byte, a line with neither "=" nor
        // brackets, an unclosed bracket, text after a bracket that is not a comment, or two
        // brackets on one line.
        QTest::addColumn<QByteArray>("content");
        // The length is given explicitly so that the array keeps the NUL byte and the newline
        // after it.
        QTest::newRow("a NUL byte") << QByteArray("[General]\nX=1\0\n", 14);
        QTest::newRow("a line that is no setting") << QByteArray("[General]\nInstallationCountry 2\n");
        QTest::newRow("a section not closed") << QByteArray("[General\nInstallationCountry=2\n");
        QTest::newRow("a setting after a section's bracket") << QByteArray("[General] InstallationCountry=2\n");
        QTest::newRow("two sections on a line") << QByteArray("[General][Communication]\nComPort=2\n");
    }
    void aFileThatIsNotSettingsIsSetAside() {
        QFETCH(QByteArray, content);
        writeFile(iniPath(), content);
        Settings s(iniPath());
        // The original bytes are moved unchanged to wxa-damaged.ini beside the file, and nothing
        // from them is loaded.
        QCOMPARE(s.setAsidePath(), dir_.filePath(QStringLiteral("wxa-damaged.ini")));
        QCOMPARE(readAll(s.setAsidePath()), content);
        QVERIFY(!s.contains(QStringLiteral("General"), QStringLiteral("InstallationCountry")));
    }

    // As in the registry, names match whatever their letter case; the file
    // the program writes spells them as the program does, one section each.
    void namesMatchWhateverTheirCase_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("written");
        QTest::newRow("section and key in small letters") << QByteArray("[general]\ninstallationcountry=2\n")
                                                          << "[General]\nInstallationCountry=2\n";
        QTest::newRow("capitals") << QByteArray("[GENERAL]\nINSTALLATIONCOUNTRY=2\n") << "[General]\nInstallationCountry=2\n";
        // Two spellings of one section are merged, and where keys differ only in case the last
        // line wins. The written file spells the names as the program asked for them.
        QTest::newRow("two spellings, the last line wins")
            << QByteArray("[General]\nInstallationCountry=1\nDefaultPSPin=0000\n[general]\ninstallationCOUNTRY=2\n")
            << "[General]\nDefaultPSPin=0000\nInstallationCountry=2\n";
        // The earlier build's section in small letters gives way to [general], just as [%General]
        // gave way to [General].
        QTest::newRow("an earlier build's section in small letters")
            << QByteArray("[%general]\nInstallationCountry=0\n[general]\nInstallationCountry=2\n")
            << "[General]\nInstallationCountry=2\n";
    }
    void namesMatchWhateverTheirCase() {
        QFETCH(QByteArray, file);
        QFETCH(QString, written);
        writeFile(iniPath(), file);
        {
            Settings s(iniPath());
            QVERIFY(s.setAsidePath().isEmpty());
            QVERIFY(s.contains(QStringLiteral("General"), QStringLiteral("InstallationCountry")));
            QCOMPARE(s.get(QStringLiteral("General"), QStringLiteral("InstallationCountry")), QStringLiteral("2"));
            s.save(QStringLiteral("Registration"), QStringLiteral("Language"), QStringLiteral("0"));
        }
        // The Registration section follows after a blank line, in alphabetical order after
        // General.
        QCOMPARE(QString::fromUtf8(readAll(iniPath())), written + "\n[Registration]\nLanguage=0\n");
    }

    // The file edited by hand while the program runs: at the program's next
    // write (or its reload, as a log-in does) the edits are taken in, and
    // every value the program set that the user did not change is kept, in
    // memory and in the file, even one that an earlier write could not store.
    void aFileChangedWhileTheProgramRunsIsTakenIn_data() {
        QTest::addColumn<QByteArray>("edit");  // what the user's editor saved
        QTest::addColumn<bool>("reload");      // taken in by a reload, else by the next save
        QTest::addColumn<QStringList>("values");  // key=value of [General] after it
        // base is what the file holds after the first saveAll; each row then gives what the user's
        // editor left in its place.
        const QByteArray base("[General]\nCurrentSiteName=shop.Vdb\nInstallationCountry=2\nDefaultPSPin=0000\n");
        QTest::newRow("a value changed") << QByteArray(base).replace("=2", "=3") << false
                                         << QStringList{"CurrentSiteName=shop.Vdb", "DBDataEdited=True", "InstallationCountry=3",
                                                        "DefaultPSPin=0000", "Unwritten=1"};
        // A reload takes in the added line and also writes the file, since Unwritten=1 is found on
        // disk afterwards.
        QTest::newRow("a line added, with a comment") << base + "; the dealer's pin\nMaintenanceAccessCode=1234\n" << true
                                                      << QStringList{"CurrentSiteName=shop.Vdb", "InstallationCountry=2",
                                                                     "MaintenanceAccessCode=1234", "Unwritten=1"};
        // A line removed by hand removes that value: DefaultPSPin then reads empty, in memory and
        // on disk, while the program's Unwritten value comes back.
        QTest::newRow("a line removed") << QByteArray(base).replace("DefaultPSPin=0000\n", "") << false
                                        << QStringList{"CurrentSiteName=shop.Vdb", "DBDataEdited=True", "InstallationCountry=2",
                                                       "DefaultPSPin=", "Unwritten=1"};
        // A removed file is not read as an edit that dropped every line; every value that was
        // held, including DefaultPSPin, is written again.
        QTest::newRow("the file removed") << QByteArray() << false
                                          << QStringList{"CurrentSiteName=shop.Vdb", "DBDataEdited=True", "InstallationCountry=2",
                                                         "DefaultPSPin=0000", "Unwritten=1"};
    }
    void aFileChangedWhileTheProgramRunsIsTakenIn() {
        QFETCH(QByteArray, edit);
        QFETCH(bool, reload);
        QFETCH(QStringList, values);
        const QString General = QStringLiteral("General");
        Settings s(iniPath());
        int told = 0;
        // told counts write failures; the injected failure below should be the only one.
        s.onWriteFailure([&](const QString&, const QString&) { ++told; });
        s.saveAll(General, {{"CurrentSiteName", "shop.Vdb"}, {"InstallationCountry", "2"}, {"DefaultPSPin", "0000"}});
        // The hook returns a reason for every path, so this one save fails and Unwritten exists in
        // memory only.
        Settings::setWriteFault([](const QString&) { return QStringLiteral("Disk full"); });
        s.save(General, QStringLiteral("Unwritten"), QStringLiteral("1"));  // kept in memory only
        Settings::setWriteFault({});
        // An empty edit means that the row removes the file instead of writing it.
        if (edit.isEmpty()) QVERIFY(QFile::remove(iniPath()));
        else writeFile(iniPath(), edit);
        if (reload) s.reload();
        else s.save(General, QStringLiteral("DBDataEdited"), QStringLiteral("True"));
        // Exactly one failure was reported: the later write succeeded, so no further failure was
        // added.
        QCOMPARE(told, 1);
        // A successful write leaves writeError empty, even after the earlier failure.
        QVERIFY(s.writeError().isEmpty());
        const Settings reopened(iniPath());
        for (const QString& value : values) {
            const QString key = value.section(u'=', 0, 0), expected = value.section(u'=', 1);
            QCOMPARE(s.get(General, key), expected);
            QCOMPARE(reopened.get(General, key), expected);
        }
        // Neither a temporary file nor a set-aside copy is left beside wxa.ini.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("wxa.ini")});
    }

    // A hand edit made while the program runs that the program cannot read
    // (a line that is no setting, typed or saved by another program) is kept
    // under a name of its own and told once; the program writes every value
    // it holds to a new file, so that nothing is lost in memory or on disk.
    void aChangedFileThatCannotBeReadIsKeptAside_data() {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QString>("write");  // the write that finds it
        // Each row appends text the program cannot read to the file it has already written, and
        // then one of the four writing calls finds it.
        QTest::newRow("a line without =, then a save") << QByteArray("PortDevice1 /dev/ttyUSB0\n") << "save";
        QTest::newRow("a line without =, then a log-in's reload") << QByteArray("PortDevice1 /dev/ttyUSB0\n") << "reload";
        QTest::newRow("a section not closed, then a removal") << QByteArray("[Communication\nComPort=3\n") << "remove";
        QTest::newRow("a NUL byte, then several values") << QByteArray("X=1\0\n", 5) << "save all";
        QTest::newRow("a setting after a section's bracket, then a save")
            << QByteArray("[Communication] PortDevice1=/dev/ttyUSB0\n") << "save";
        QTest::newRow("the same in a file of CR line ends, then a reload")
            << QByteArray("\r[Registration] Language=2\r") << "reload";
    }
    void aChangedFileThatCannotBeReadIsKeptAside() {
        QFETCH(QByteArray, typed);
        QFETCH(QString, write);
        const QString General = QStringLiteral("General"), Communication = QStringLiteral("Communication");
        Settings s(iniPath());
        QStringList told;
        // onSetAside is given the settings file and the path its unreadable contents were moved
        // to.
        s.onSetAside([&](const QString& file, const QString& keptAs) {
            told << file << keptAs;
            // The settings are back in their file before the user is told.
            QVERIFY(readAll(iniPath()).contains("InstallationCountry=2"));
        });
        s.onWriteFailure([&](const QString& file, const QString& why) { told << file << why; });
        s.saveAll(General, {{"InstallationCountry", "2"}, {"CurrentSiteName", "shop.Vdb"}, {"CurrentSitePath", "/home/dealer"}});
        s.save(Communication, QStringLiteral("ComPort"), QStringLiteral("2"));
        // Scratch exists so that the "remove" row has a value to remove.
        s.save(Communication, QStringLiteral("Scratch"), QStringLiteral("x"));
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::Append));
        file.write(typed);
        file.close();
        // edited is the whole file as the user left it, and it must reappear byte for byte in the
        // set-aside copy.
        const QByteArray edited = readAll(iniPath());

        if (write == "save") s.save(General, QStringLiteral("DBDataEdited"), QStringLiteral("True"));
        if (write == "reload") s.reload();
        if (write == "remove") s.remove(Communication, QStringLiteral("Scratch"));
        if (write == "save all") s.saveAll(General, {{"DBDataEdited", "True"}, {"CurrentSiteName", "office.Vdb"}});
        const QString kept = dir_.filePath(QStringLiteral("wxa-damaged.ini"));
        // Exactly the set-aside notice arrives and no write failure, which would have added two
        // more entries to told.
        QCOMPARE(told, (QStringList{iniPath(), kept}));
        QCOMPARE(readAll(kept), edited);
        QVERIFY(s.writeError().isEmpty());
        // The next write finds the program's own file, so there is no second notice and the
        // set-aside copy is not overwritten.
        s.save(Communication, QStringLiteral("CRAndLF"), QStringLiteral("0"));
        QCOMPARE(told.size(), 2);  // once
        QCOMPARE(readAll(kept), edited);

        // The "save all" row changed CurrentSiteName to office.Vdb; every other write leaves
        // shop.Vdb.
        const QString site = write == "save all" ? "office.Vdb" : "shop.Vdb";
        const Settings reopened(iniPath());
        for (const Settings* settings : std::initializer_list<const Settings*>{&s, &reopened}) {
            QCOMPARE(settings->get(General, QStringLiteral("InstallationCountry")), QStringLiteral("2"));
            QCOMPARE(settings->get(General, QStringLiteral("CurrentSiteName")), site);
            QCOMPARE(settings->get(General, QStringLiteral("CurrentSitePath")), QStringLiteral("/home/dealer"));
            QCOMPARE(settings->get(Communication, QStringLiteral("ComPort")), QStringLiteral("2"));
            QCOMPARE(settings->get(Communication, QStringLiteral("CRAndLF")), QStringLiteral("0"));
            // Scratch is gone only where the finding write was the remove, and DBDataEdited exists
            // only after a save or a save all.
            QCOMPARE(settings->contains(Communication, QStringLiteral("Scratch")), write != "remove");
            QCOMPARE(settings->contains(General, QStringLiteral("DBDataEdited")), write.startsWith("save"));
        }
    }

    // A write stopped half-way leaves its new file beside wxa.ini
    // ("wxa.ini.wxa-Ab3xYz"); the next start removes such files, and no
    // other: a copy the user named keeps its name, whatever it looks like.
    void whatStoppedWritesLeftIsRemoved() {
        // Names of the form wxa.ini.wxa- followed by six letters or digits are leftovers. The
        // others differ in prefix, length, suffix or base name and must survive.
        const QStringList left{"wxa.ini.wxa-Ab3xYz", "wxa.ini.wxa-000000"};
        const QStringList others{"wxa.ini.bak",    "wxa.ini.backup",     "wxa.ini.Backup",   "wxa.ini.000000",
                                 "wxa.ini.Ab3xYz.txt", "wxa.ini.Ab3-Yz", "other.ini.Ab3xYz", "wxa-damaged.ini",
                                 "wxa.ini.Ab3xYz", "wxa.ini.Old123", "wxa.ini.Save01", "wxa.ini.Copy1a",
                                 "wxa.ini.wxa-Ab3xY", "wxa.ini.wxa-Ab3xYz.bak"};
        for (const QString& name : left + others) writeFile(dir_.filePath(name), "[General]\nDBDataEdited=True\n");
        writeFile(iniPath(), "[General]\nInstallationCountry=2\n");
        {
            Settings s(iniPath());
            QCOMPARE(s.get(QStringLiteral("General"), QStringLiteral("InstallationCountry")), QStringLiteral("2"));
            s.save(QStringLiteral("General"), QStringLiteral("DBDataEdited"), QStringLiteral("False"));
        }
        // The expected list is every other file plus wxa.ini, sorted to match entryList's order by
        // name.
        QStringList expected = others + QStringList{QStringLiteral("wxa.ini")};
        expected.sort();
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        // The other files are removed here because init only clears wxa.ini and the wxa-damaged*
        // copies.
        for (const QString& name : others) QFile::remove(dir_.filePath(name));
    }

    // The keys the program keeps as its own (those that describe its
    // working copy) are read from the file at the start; afterwards an
    // older file copied over it, or a hand edit, never gives them to the
    // program, and its next write (a save of another value, a sync, a
    // reload) puts the program's values back, while every other hand edit
    // is taken in as ever.
    void theProgramsOwnKeysStayItsOwn_data() {
        QTest::addColumn<QByteArray>("edit");   // the file put in place while the program runs
        QTest::addColumn<QString>("write");     // what finds it
        // older is a file from an earlier time, with another site, DBDataEdited False and country
        // 3.
        const QByteArray older("[General]\nCurrentSiteName=B.Vdb\nCurrentSitePath=/sites/old\nDBDataEdited=False\n"
                               "InstallationCountry=3\n");
        QTest::newRow("an older file, then a save of another value") << older << "save";
        QTest::newRow("an older file, then a sync") << older << "sync";
        QTest::newRow("an older file, then a log-in's reload") << older << "reload";
        QTest::newRow("the own keys removed by hand, then a sync")
            << QByteArray("[General]\nInstallationCountry=3\n") << "sync";
        // Own keys that appear in the file, in any letter case, are not taken even when the
        // program holds no value for them.
        QTest::newRow("own keys the program does not hold, in small letters, then a save")
            << QByteArray("[general]\nkeptsitename=B.Vdb\nKeptSitePath=/sites/old\nCurrentSiteName=A.Vdb\n"
                          "CurrentSitePath=/sites\nDBDataEdited=True\nInstallationCountry=3\n")
            << "save";
    }
    void theProgramsOwnKeysStayItsOwn() {
        QFETCH(QByteArray, edit);
        QFETCH(QString, write);
        const QString General = QStringLiteral("General");
        writeFile(iniPath(), "[General]\nCurrentSiteName=A.Vdb\nCurrentSitePath=/sites\nDBDataEdited=True\n"
                             "InstallationCountry=2\n");
        Settings s(iniPath());
        // keepOwn is called after construction, so the constructor's read has already taken the
        // own keys' values from the file.
        s.keepOwn(General, {"CurrentSiteName", "CurrentSitePath", "DBDataEdited", "KeptSiteName", "KeptSitePath"});
        QCOMPARE(s.get(General, "CurrentSiteName"), QStringLiteral("A.Vdb"));  // the start's read takes them
        // The file is replaced while the program runs; whatever call comes next has to find the
        // replacement.
        writeFile(iniPath(), edit);
        if (write == "save") s.save(QStringLiteral("Registration"), QStringLiteral("Language"), QStringLiteral("0"));
        if (write == "sync") s.sync();
        if (write == "reload") s.reload();
        const Settings onDisk(iniPath());
        for (const Settings* settings : std::initializer_list<const Settings*>{&s, &onDisk}) {
            QCOMPARE(settings->get(General, "CurrentSiteName"), QStringLiteral("A.Vdb"));
            QCOMPARE(settings->get(General, "CurrentSitePath"), QStringLiteral("/sites"));
            QCOMPARE(settings->get(General, "DBDataEdited"), QStringLiteral("True"));
            // KeptSiteName and KeptSitePath were never held, so the edit's values for them are
            // dropped, in memory and on disk.
            QVERIFY(!settings->contains(General, "KeptSiteName"));
            QVERIFY(!settings->contains(General, "KeptSitePath"));
            QCOMPARE(settings->get(General, "InstallationCountry"), QStringLiteral("3"));  // the hand edit
        }
        // What the program sets from then on is written as ever.
        s.saveAll(General, {{"DBDataEdited", "False"}, {"KeptSiteName", "C.Vdb"}});
        // Own keys are protected only against the file; the program's own saves write them as
        // usual.
        QCOMPARE(Settings(iniPath()).get(General, "DBDataEdited"), QStringLiteral("False"));
        QCOMPARE(Settings(iniPath()).get(General, "KeptSiteName"), QStringLiteral("C.Vdb"));
    }

    // A file emptied while the program runs (an editor that empties it
    // before it writes can be read at that instant) counts as removed:
    // every value the program holds goes back into it, not only the one
    // being written.
    void anEmptiedFileGetsEveryValueBack_data() {
        QTest::addColumn<QByteArray>("emptied");
        QTest::addColumn<QString>("write");
        QTest::newRow("0 bytes, then a save") << QByteArray() << "save";
        QTest::newRow("0 bytes, then a reload") << QByteArray() << "reload";
        // A file holding only a byte order mark, blanks and comments counts as emptied, and so
        // does a section with no settings.
        QTest::newRow("blanks and comments, then a save") << QByteArray("\xEF\xBB\xBF\n  \r\n; nothing yet\n# here\n") << "save";
        QTest::newRow("a section without settings, then a sync") << QByteArray("[General]\n") << "sync";
    }
    void anEmptiedFileGetsEveryValueBack() {
        QFETCH(QByteArray, emptied);
        QFETCH(QString, write);
        const QString General = QStringLiteral("General"), Communication = QStringLiteral("Communication");
        Settings s(iniPath());
        s.saveAll(General, {{"InstallationCountry", "2"}, {"CurrentSiteName", "shop.Vdb"}, {"CurrentSitePath", "/sites"}});
        s.save(Communication, QStringLiteral("PortDevice1"), QStringLiteral("/dev/ttyUSB0"));
        writeFile(iniPath(), emptied);
        if (write == "save") s.save(General, QStringLiteral("DBDataEdited"), QStringLiteral("True"));
        if (write == "sync") s.sync();
        if (write == "reload") s.reload();
        const Settings onDisk(iniPath());
        for (const Settings* settings : std::initializer_list<const Settings*>{&s, &onDisk}) {
            QCOMPARE(settings->get(General, "InstallationCountry"), QStringLiteral("2"));
            QCOMPARE(settings->get(General, "CurrentSiteName"), QStringLiteral("shop.Vdb"));
            QCOMPARE(settings->get(General, "CurrentSitePath"), QStringLiteral("/sites"));
            QCOMPARE(settings->get(Communication, "PortDevice1"), QStringLiteral("/dev/ttyUSB0"));
            // DBDataEdited exists only where a save wrote it; a sync or a reload puts back what
            // was held but adds nothing.
            QCOMPARE(settings->contains(General, "DBDataEdited"), write == "save");
        }
    }

    // A hand edit saved while the program writes its new file (after its
    // read of the file, before the rename) is read again and taken in: the
    // file the program leaves holds both the edit and the program's value.
    // An edit saved at every write cannot hold the program up for ever.
    void anEditSavedDuringAWriteIsTakenIn_data() {
        QTest::addColumn<QByteArray>("edit");
        QTest::addColumn<int>("edits");  // at how many writes beside the file
        QTest::addColumn<QString>("country");
        QTest::newRow("a value changed, once") << QByteArray("InstallationCountry=3\n") << 1 << "3";
        QTest::newRow("a line the program cannot read")
            << QByteArray("InstallationCountry 3\n") << 1 << "2";
        // With an edit at every write, the hook runs five times: the program reads again after
        // each of the first four edits and then renames anyway. What it keeps is therefore the
        // file from the fourth edit, with country 4 and MaintenanceAccessCode 4.
        QTest::newRow("edits without end") << QByteArray("InstallationCountry=4\n") << 1000 << "4";
    }
    void anEditSavedDuringAWriteIsTakenIn() {
        QFETCH(QByteArray, edit);
        QFETCH(int, edits);
        QFETCH(QString, country);
        const QString General = QStringLiteral("General");
        Settings s(iniPath());
        QStringList told;
        s.onSetAside([&](const QString&, const QString& keptAs) { told << keptAs; });
        s.saveAll(General, {{"InstallationCountry", "2"}, {"CurrentSiteName", "shop.Vdb"}});
        int calls = 0;
        // This hook runs after the program has written its new file and before that file replaces
        // wxa.ini; it edits wxa.ini in that gap during the first edits calls.
        Settings::setBeforeRename([&](const QString& path) {
            QCOMPARE(path, iniPath());
            if (calls++ >= edits) return;
            QByteArray text = readAll(iniPath());
            // Cuts 22 bytes at the first InstallationCountry, which is the whole line
            // "InstallationCountry=2" with its newline. It then appends the edit and a counter
            // line, so that each round leaves a distinct file.
            writeFile(iniPath(), text.replace(text.indexOf("InstallationCountry"), 22, "") + edit +
                                     "MaintenanceAccessCode=" + QByteArray::number(calls) + "\n");
        });
        s.save(General, QStringLiteral("DBDataEdited"), QStringLiteral("True"));
        Settings::setBeforeRename({});
        QCOMPARE(calls, edits == 1 ? 2 : 5);  // the write, once again after each edit, a few times at most
        const Settings onDisk(iniPath());
        for (const Settings* settings : std::initializer_list<const Settings*>{&s, &onDisk}) {
            QCOMPARE(settings->get(General, "DBDataEdited"), QStringLiteral("True"));
            QCOMPARE(settings->get(General, "CurrentSiteName"), QStringLiteral("shop.Vdb"));
            QCOMPARE(settings->get(General, "InstallationCountry"), country);
        }
        // An edit containing "=" is readable and is taken in without any notice; the unreadable
        // one leaves country 2 and is set aside.
        if (edit.contains('=')) {
            QVERIFY(told.isEmpty());
            QCOMPARE(s.get(General, "MaintenanceAccessCode"), QString::number(edits == 1 ? 1 : 4));
        } else {
            // Kept aside and told, as any edit the program cannot read.
            QCOMPARE(told, QStringList{dir_.filePath(QStringLiteral("wxa-damaged.ini"))});
            QVERIFY(readAll(told.front()).contains(edit));
        }
        // No temporary file is left beside wxa.ini after the repeated rounds.
        QCOMPARE(QDir(dir_.path()).entryList({"wxa.ini*"}, QDir::Files | QDir::Hidden), QStringList{QStringLiteral("wxa.ini")});
    }

    void sectionsKeepTheirKeysApart() {
        {
            Settings s(iniPath());
            // The same key in two sections; each keeps its own value after the reopen.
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
        // Without a default argument, get returns an empty string for an absent key.
        QCOMPARE(s.get(QStringLiteral("Registration"), QStringLiteral("Language")), QString());
    }

    void removeDeletesFromTheFile() {
        {
            Settings s(iniPath());
            s.save(QStringLiteral("General"), QStringLiteral("DBDataEdited"), QStringLiteral("1"));
            s.save(QStringLiteral("General"), QStringLiteral("Other"), QStringLiteral("2"));
            // remove takes the key out of memory and out of the file; the reopened object below
            // confirms the file.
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
        // When the file can be read, the reason is the system's message alone; when it cannot be
        // read, "It cannot be read:" comes first.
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
        // As root, the file is given to user and group 65534, the ids the child switches to;
        // otherwise it is given to the current user and group.
        QVERIFY(chown(QFile::encodeName(iniPath()).constData(), geteuid() == 0 ? 65534 : geteuid(), geteuid() == 0 ? 65534 : getegid()) == 0);
        QVERIFY(QFile::setPermissions(iniPath(), mode));
        // The job returns a distinct code for each failed check, because a QCOMPARE inside a
        // forked child would not reach this process.
        const int failed = asOrdinaryUser([&] {
            Settings s(iniPath());
            QStringList told;
            s.onWriteFailure([&](const QString& file, const QString& reason) { told << file << reason; });
            s.save(QStringLiteral("General"), QStringLiteral("InstallationCountry"), QStringLiteral("4"));
            s.saveAll(QStringLiteral("General"), {{QStringLiteral("DBDataEdited"), QStringLiteral("True")}});
            s.reload();
            // Three writes and one notice: only the first failure is reported, and it is reported
            // with the system's reason.
            if (told != QStringList{iniPath(), why}) return 1;
            if (s.writeError() != why) return 2;
            if (s.get(QStringLiteral("General"), QStringLiteral("InstallationCountry")) != QLatin1String("4")) return 3;
            if (s.get(QStringLiteral("General"), QStringLiteral("DBDataEdited")) != QLatin1String("True")) return 4;
            return 0;
        });
        QCOMPARE(failed, 0);
        // The file on disk keeps its original bytes, and no temporary file remains.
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
        // With blockedFolder, a plain file named no-such-folder sits where a folder is needed, so
        // the folders on the path cannot be created.
        const QString path = blockedFolder ? dir_.filePath(QStringLiteral("no-such-folder/sub/wxa.ini")) : iniPath();
        if (blockedFolder) writeFile(dir_.filePath(QStringLiteral("no-such-folder")), {});
        else Settings::setWriteFault([&](const QString& p) { return p == path ? QStringLiteral("Refused") : QString(); });
        Settings s(path);
        int told = 0;
        // told counts only the notices given for this path.
        s.onWriteFailure([&](const QString& file, const QString&) { told += file == path; });
        s.save(QStringLiteral("Registration"), QStringLiteral("Language"), QStringLiteral("2"));
        s.save(QStringLiteral("Registration"), QStringLiteral("Language"), QStringLiteral("3"));
        QCOMPARE(told, 1);
        QVERIFY(!s.writeError().isEmpty());
        if (!blockedFolder) QCOMPARE(s.writeError(), QStringLiteral("Refused"));
        // The second value is held in memory even though neither save reached the disk.
        QCOMPARE(s.get(QStringLiteral("Registration"), QStringLiteral("Language")), QStringLiteral("3"));
        QVERIFY(!QFile::exists(path));
        // Removes the blocking file so that later slots in the shared folder do not find it.
        QFile::remove(dir_.filePath(QStringLiteral("no-such-folder")));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
