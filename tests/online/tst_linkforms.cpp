// A programming form's transfers through the link to the simulated PBX: the
// form's blocks read into the site's table, and the table written back.
#include "link/SiteRig.h"
#include "online/ProgressWindow.h"
#include "platform/Recordset.h"

#include <QApplication>
#include <QTest>

using namespace wxa;
using core::TransferOpCode;

Q_DECLARE_METATYPE(core::TransferOpCode)

namespace {

const QString LineNames = QStringLiteral("SELECT COLNUM_PKF, COLNAM FROM COLines");
constexpr int LineNamesEntry = 49;

// A site of the large model and the simulated PBX of the same identity,
// whose memory holds the site's line names but one; the link is logged in.
struct Connected : test::SiteRig {
    explicit Connected(test::Templates& templates) : SiteRig(templates, test::pbxConfig(pbxsim::Model::Master, true)) {
        site.pass(blocks::RowMode::RowsToBlocks);
        s.blockDefs.at(LineNamesEntry).values[1] = QStringLiteral("Lobby");
        putIntoPbx(LineNamesEntry);
        if (logIn() != link::LoginResult::LoginOK) qFatal("no log-in");
    }

    // The line names the PBX holds.
    QVector<QString> pbxLineNames() { return pbxValues(LineNamesEntry); }
    QString tableName(int line) const {
        return s.siteDB->scalar(QStringLiteral("SELECT COLNAM FROM COLines WHERE COLNUM_PKF = %1").arg(line)).toString();
    }
};

// The progress window now shown, if any.
QWidget* progressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmProgression") && w->isVisible()) return w;
    return nullptr;
}

}  // namespace

class TestLinkForms : public QObject {
    Q_OBJECT

    test::Templates templates;

private slots:
    void formReadAndWrite() {
        Connected c(templates);
        QVERIFY(c.link.pbxIdentified);

        QVERIFY(c.form.readDataFromMorv(Recordset(*c.s.siteDB, LineNames)));
        QCOMPARE(c.tableName(2), QString("Lobby"));

        c.s.siteDB->exec(QStringLiteral("UPDATE COLines SET COLNAM = 'Door' WHERE COLNUM_PKF = 1"));
        QVERIFY(c.form.writeDataToMorv(Recordset(*c.s.siteDB, LineNames)));
        const QVector<QString> names = c.pbxLineNames();
        QCOMPARE(names.value(0), QString("Door"));
        QCOMPARE(names.value(1), QString("Lobby"));
        QCOMPARE(c.pbx.badRequests(), 0);
        QVERIFY(c.site.env.prompts.shown.isEmpty());
    }

    // Each job runs in a window of its own, modal while the job's frames go
    // out, with the job's caption; the window is gone when the job returns.
    void jobsRunInTheProgressWindow() {
        Connected c(templates);
        online::TransferJobs jobs(c.s, c.link);
        QStringList captions;
        c.line.duringWait = [&] {
            const QWidget* w = progressWindow();
            captions << (w && w->isModal() ? w->windowTitle() : QStringLiteral("no modal window"));
        };
        Recordset lines(*c.s.siteDB, LineNames);
        // A reply that takes its time, so that the job waits.
        const pbxsim::FaultSpec slowReply{pbxsim::Fault::Delayed, 0, 100};
        c.pbx.failFrame(0, slowReply);

        QVERIFY(jobs.run(TransferOpCode::OpReadForm, &lines));
        QCOMPARE(c.tableName(2), QString("Lobby"));
        QVERIFY(c.s.transfer.ok);
        QCOMPARE(QSet<QString>(captions.begin(), captions.end()), QSet<QString>{c.s.text(2516)});
        QVERIFY(!progressWindow());

        captions.clear();
        c.s.siteDB->exec(QStringLiteral("UPDATE COLines SET COLNAM = 'Door' WHERE COLNUM_PKF = 1"));
        c.pbx.failFrame(0, slowReply);
        QVERIFY(jobs.run(TransferOpCode::OpWriteForm, &lines));
        QCOMPARE(c.pbxLineNames().value(0), QString("Door"));
        QCOMPARE(QSet<QString>(captions.begin(), captions.end()), QSet<QString>{c.s.text(2517)});
        QVERIFY(!progressWindow());
        QVERIFY(!jobs.running());
        QVERIFY(c.site.env.prompts.shown.isEmpty());
    }

    // A job that stops, one broken off by an error, and an operation that is
    // no job all answer false: a PBX written half-way is no success. Only an
    // error is the window's to report.
    void failedJobs_data() {
        QTest::addColumn<TransferOpCode>("op");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("pbxRefuses");
        QTest::addColumn<int>("shown");  // first text of the message shown; 0 none
        QTest::newRow("the PBX refuses the write") << TransferOpCode::OpWriteForm << LineNames << true << 2680;
        QTest::newRow("the PBX refuses the read") << TransferOpCode::OpReadForm << LineNames << true << 2680;
        QTest::newRow("an error inside the job") << TransferOpCode::OpWriteForm << "SELECT XYZ_PKF, XYZABC FROM XyzScratch" << false << 2860;
        QTest::newRow("no recordset") << TransferOpCode::OpReadForm << "" << false << 2860;
        QTest::newRow("operation 0") << TransferOpCode::OpNone << LineNames << false << 0;
        QTest::newRow("an unknown operation") << TransferOpCode(9) << LineNames << false << 0;
    }
    void failedJobs() {
        QFETCH(TransferOpCode, op);
        QFETCH(QString, source);
        QFETCH(bool, pbxRefuses);
        QFETCH(int, shown);
        Connected c(templates);
        online::TransferJobs jobs(c.s, c.link);
        c.s.siteDB->exec(QStringLiteral("CREATE TABLE XyzScratch (XYZ_PKF INTEGER PRIMARY KEY, XYZABC TEXT)"));
        std::optional<Recordset> rs;
        if (!source.isEmpty()) rs.emplace(*c.s.siteDB, source);
        if (pbxRefuses) c.pbx.failFrame(0, {pbxsim::Fault::ErrorStatus, 2});
        const qsizetype frames = c.pbx.requests().size();
        c.s.transfer.done = true;

        QVERIFY(!jobs.run(op, rs ? &*rs : nullptr));

        QVERIFY(!c.s.transfer.ok);
        QCOMPARE(c.s.transfer.op, op);
        QVERIFY(!c.s.transfer.done);
        QVERIFY(!progressWindow());
        const auto& prompts = c.site.env.prompts;
        QCOMPARE(prompts.shown.size(), shown ? 1 : 0);
        if (shown) QCOMPARE(prompts.shown.first().message.textIds.first(), shown);
        const bool error = shown == 2860;
        QFile log(QDir(c.site.env.dataDir.path()).filePath(files::ErrorLog));
        const QString logText = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        QCOMPARE(logText.contains(QLatin1String("Form/Module: frmProgression - Form_Activate")), error);
        if (!pbxRefuses && !error) QCOMPARE(c.pbx.requests().size(), frames);
    }
};

QTEST_MAIN(TestLinkForms)
#include "tst_linkforms.moc"
