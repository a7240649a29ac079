// The link against PBXs that make their replies in other ways than ours
// where every KELB may: other header bytes before the status, another check
// byte, a master that keeps silent when the absent slave is probed. Each
// logs in, and the form Extension Data 1 is read from it and written back;
// the habits it keeps are held against it, the others are not asked of it.
#include "SiteRig.h"
#include "platform/Recordset.h"

#include <QTest>

using namespace wxa;
using link::Habit;
using link::LoginResult;
using pbxsim::Fault;
using pbxsim::Model;

namespace {

const QString ExtensionData1 =
    QStringLiteral("SELECT EXTJCK_PKF, EXTNUM, EXTNAM, EXTCLIP, EXTXDP, EXTLCSR, EXTCVA, EXTICD, EXTCDE FROM Extensions ORDER BY EXTJCK_PKF");
constexpr int NamesEntry = 5;  // the extension names, one a jack port
const QString Jack = QStringLiteral("02-2");
constexpr int JackPort = 3;  // its port's index: two ports a jack

// How a PBX makes its replies.
enum class Peer { Usual, ForeignHeader, OtherCheck, ForeignHeaderAndCheck, SilentSlave };

pbxsim::PbxConfig configOf(Peer peer, bool extended) {
    pbxsim::PbxConfig c = test::pbxConfig(Model::Master, extended);
    c.foreignReplyHeader = peer == Peer::ForeignHeader || peer == Peer::ForeignHeaderAndCheck;
    c.replyCheck = peer == Peer::OtherCheck || peer == Peer::ForeignHeaderAndCheck ? pbxsim::ReplyCheck::Xor : pbxsim::ReplyCheck::Sum;
    c.silentForAbsentUnits = peer == Peer::SilentSlave;
    return c;
}

// A site of the large model on the template and the PBX of the same
// identity, logged in; the PBX's memory, drawn from a seed, names the jack's
// extension.
struct PeerRig : test::SiteRig {
    LoginResult loggedIn;

    PeerRig(test::Templates& templates, Peer peer, bool extended) : SiteRig(templates, configOf(peer, extended), {0, 2, 4}, 5) {
        setName(QStringLiteral("ANNA"));
        loggedIn = logIn();
    }

    // The jack's name in the PBX's memory.
    void setName(const QString& name) {
        s.blockDefs.at(NamesEntry).values = pbxValues(NamesEntry);
        s.blockDefs.at(NamesEntry).values[JackPort] = name;
        putIntoPbx(NamesEntry);
    }
    QString tableName() const {
        return s.siteDB->scalar(QStringLiteral("SELECT EXTNAM FROM Extensions WHERE EXTJCK_PKF = ?"), {Jack}).toString();
    }
    QList<int> shown() const {
        QList<int> ids;
        for (const auto& m : site.env.prompts.shown) ids << m.message.textIds.value(0);
        return ids;
    }
    QString commLog() const { return test::commLogOf(site.env); }
};

}  // namespace

Q_DECLARE_METATYPE(Peer)

class TestLinkPeers : public QObject {
    Q_OBJECT

    test::Templates templates;

private slots:
    // Log-in, the form read and the form written, and what the link learnt:
    // "L" length field, "E" command echo, "Z" zero byte, "S" checksum;
    // lower case for a habit that is off.
    void logInReadAndWrite_data() {
        QTest::addColumn<Peer>("peer");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QString>("habits");
        QTest::addColumn<bool>("offLogged");
        QTest::newRow("our kind, extended") << Peer::Usual << true << "LEZS" << false;
        QTest::newRow("our kind, normal (no zero byte)") << Peer::Usual << false << "LEzS" << false;
        QTest::newRow("foreign header bytes, extended") << Peer::ForeignHeader << true << "lezS" << true;
        QTest::newRow("foreign header bytes, normal") << Peer::ForeignHeader << false << "lezS" << true;
        QTest::newRow("check byte by another rule") << Peer::OtherCheck << true << "LEZs" << true;
        QTest::newRow("foreign header and check byte, normal") << Peer::ForeignHeaderAndCheck << false << "lezs" << true;
        QTest::newRow("master silent at the slave's probe") << Peer::SilentSlave << true << "LEZS" << false;
    }
    void logInReadAndWrite() {
        QFETCH(Peer, peer);
        QFETCH(bool, extended);
        QFETCH(QString, habits);
        QFETCH(bool, offLogged);
        PeerRig rig(templates, peer, extended);

        QCOMPARE(rig.loggedIn, LoginResult::LoginOK);
        QCOMPARE(rig.link.systemToken, QStringLiteral("7741M"));
        QVERIFY(rig.link.pbxIdentified);
        QCOMPARE(rig.s.pbx, rig.id);
        const link::ReplyHabits& h = rig.link.replyHabits;
        QVERIFY(!h.learning);
        auto letter = [](Habit habit, char c) { return QChar(habit == Habit::Kept ? QChar(c).toUpper() : QChar(c)); };
        QCOMPARE(QString() + letter(h.lengthField, 'l') + letter(h.echo, 'e') + letter(h.zeroByte, 'z') + letter(h.checksum, 's'),
                 habits);
        // A habit that is off is logged once, for the connection.
        QCOMPARE(rig.commLog().count(QLatin1String("not checked on this connection")), offLogged ? 1 : 0);

        QVERIFY(rig.form.readDataFromMorv(Recordset(*rig.s.siteDB, ExtensionData1)));
        QCOMPARE(rig.tableName(), QStringLiteral("ANNA"));

        rig.s.siteDB->exec(QStringLiteral("UPDATE Extensions SET EXTNAM = 'BERTA' WHERE EXTJCK_PKF = ?"), {Jack});
        QVERIFY(rig.form.writeDataToMorv(Recordset(*rig.s.siteDB, ExtensionData1)));
        QCOMPARE(rig.pbxValues(NamesEntry).value(JackPort), QStringLiteral("BERTA"));
        QVERIFY2(rig.shown().isEmpty(), qPrintable(QString::number(rig.shown().value(0))));
        QCOMPARE(rig.pbx.badRequests(), 0);
    }

    // A damaged reply breaks a habit the PBX keeps: refused and reported, and
    // nothing of it is taken. A habit the PBX does not keep is not asked of
    // it: the reply is taken as every KELB lays it out. Its length is known
    // only by the layout, so a payload that stops short is known only at
    // the end of the wait.
    void damage_data() {
        QTest::addColumn<Peer>("peer");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("textId");
        QTest::addColumn<int>("elapsedMs");
        QTest::newRow("ours: wrong checksum") << Peer::Usual << Fault::BadChecksum << false << 3981 << 0;
        QTest::newRow("ours: another command echoed") << Peer::Usual << Fault::BadEcho << false << 3981 << 0;
        QTest::newRow("ours: wrong length field") << Peer::Usual << Fault::BadLength << false << 3981 << 0;
        QTest::newRow("other check byte: a wrong one is no damage") << Peer::OtherCheck << Fault::BadChecksum << true << 0 << 0;
        QTest::newRow("other check byte: an echo is still one") << Peer::OtherCheck << Fault::BadEcho << false << 3981 << 0;
        QTest::newRow("foreign header: payload short") << Peer::ForeignHeader << Fault::ShortPayload << false << 2684 << 10000;
        QTest::newRow("foreign header: error reply at the end of the wait") << Peer::ForeignHeader << Fault::ErrorStatus << false << 2680 << 10000;
        QTest::newRow("foreign header: wrong checksum") << Peer::ForeignHeader << Fault::BadChecksum << false << 3981 << 0;
        QTest::newRow("ours: error reply ends the wait") << Peer::Usual << Fault::ErrorStatus << false << 2680 << 0;
    }
    void damage() {
        QFETCH(Peer, peer);
        QFETCH(Fault, fault);
        QFETCH(bool, accepted);
        QFETCH(int, textId);
        QFETCH(int, elapsedMs);
        PeerRig rig(templates, peer, true);
        QCOMPARE(rig.loggedIn, LoginResult::LoginOK);
        rig.pbx.failFrame(0, {fault, 2});
        const qint64 start = rig.site.env.clock.monotonicMs();

        QByteArray image("untouched");
        QCOMPARE(rig.link.getBlockDATA(13, image), accepted);

        QCOMPARE(rig.site.env.clock.monotonicMs() - start, elapsedMs);
        QCOMPARE(image == "untouched", !accepted);
        QCOMPARE(rig.shown(), textId ? QList<int>{textId} : QList<int>{});
        QVERIFY(rig.s.onLine);
        // The next exchange is whole again: nothing of the bad reply is left
        // on the line to be taken for its reply.
        QVERIFY(rig.link.getBlockDATA(13, image));
        QCOMPARE(image, rig.pbxBytes(13));
    }

    // A reply that comes after the time limit is not taken for the reply to
    // the next request.
    void aLateReplyIsNotTheNextOne() {
        PeerRig rig(templates, Peer::Usual, true);
        QCOMPARE(rig.loggedIn, LoginResult::LoginOK);
        rig.s.onLine = false;  // off line a missing reply is not told
        rig.pbx.failFrame(0, {Fault::Delayed, 0, 10100});
        QByteArray image;
        QVERIFY(!rig.link.getBlockDATA(13, image));

        QVERIFY(rig.link.getBlockDATA(NamesEntry, image));
        QCOMPARE(image, rig.pbxBytes(NamesEntry));
    }

    // A unit that is not there refuses its probe, and the refusal is taken
    // as soon as its code is in, whatever header bytes the PBX sends: the
    // log-in takes no longer with another PBX's replies than with ours.
    void absentUnitRefusalEndsItsWait_data() {
        QTest::addColumn<Peer>("peer");
        QTest::addColumn<Model>("model");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QString>("token");
        for (Peer peer : {Peer::ForeignHeader, Peer::ForeignHeaderAndCheck, Peer::OtherCheck})
            for (bool extended : {true, false}) {
                const char* framing = extended ? "extended" : "normal";
                QTest::addRow("peer %d, master alone, %s", int(peer), framing) << peer << Model::Master << extended << "7741M";
                QTest::addRow("peer %d, slave alone, %s", int(peer), framing) << peer << Model::SlaveAlone << extended << "7741S";
            }
    }
    void absentUnitRefusalEndsItsWait() {
        QFETCH(Peer, peer);
        QFETCH(Model, model);
        QFETCH(bool, extended);
        QFETCH(QString, token);
        auto logInMs = [&](Peer p) {
            pbxsim::PbxConfig config = configOf(p, extended);
            config.model = model;
            test::LinkRig rig(config);
            const qint64 start = rig.elapsedMs();
            if (rig.link.loginMorvalex(QString::fromLatin1(test::Password), {}) != LoginResult::LoginOK) return qint64(-1);
            if (rig.link.systemToken != token) return qint64(-2);
            return rig.elapsedMs() - start;
        };
        const qint64 ours = logInMs(Peer::Usual);
        QVERIFY(ours > 0);
        QCOMPARE(logInMs(peer), ours);
    }

    // A unit that does not answer its probe is not there; only a PBX that
    // answers neither probe has not been heard.
    void unitProbes_data() {
        QTest::addColumn<Model>("model");
        QTest::addColumn<int>("silentFrames");  // probes that get no reply at all, from the first
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("token");
        QTest::newRow("master, silent slave") << Model::Master << 0 << 0 << "7741M";
        QTest::newRow("slave alone, silent master") << Model::SlaveAlone << 0 << 0 << "7741S";
        QTest::newRow("master and slave") << Model::MasterSlave << 0 << 0 << "7741MS";
        QTest::newRow("no answer to either probe") << Model::MasterSlave << 2 << 6 << "";
    }
    void unitProbes() {
        QFETCH(Model, model);
        QFETCH(int, silentFrames);
        QFETCH(int, result);
        QFETCH(QString, token);
        test::LinkRig rig(test::pbxConfig(model, true));
        rig.pbx.config().silentForAbsentUnits = true;
        // Every log-in attempt loses its first probes.
        for (int attempt = 0; attempt < 2 && silentFrames > 0; ++attempt)
            for (int f = 0; f < silentFrames; ++f) rig.pbx.failFrame(attempt * silentFrames + f, {Fault::NoReply});

        QCOMPARE(int(rig.link.loginMorvalex(QString::fromLatin1(test::Password), {})), result);
        QCOMPARE(rig.link.systemToken, token);
        QVERIFY(rig.env.prompts.shown.isEmpty());  // a silent probe is told nothing off line
    }
};

QTEST_MAIN(TestLinkPeers)
#include "tst_linkpeers.moc"
