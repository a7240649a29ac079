// On line at every speed and character size the connection panel offers:
// the simulated PBX paces every byte at the line's speed, a character of
// the port's settings long, and the program logs in, reads a form and reads
// the whole site. Every wait runs on the test clock.
#include "blocks/BlockRows.h"
#include "blocks/TransferEstimates.h"
#include "link/SiteRig.h"
#include "online/ProgressWindow.h"
#include "platform/Recordset.h"

#include <QTest>

using namespace wxa;
using core::TransferOpCode;

namespace {

// The panel's speeds, and a setting of each character size its parity,
// data and stop bits make (a start bit, 7 or 8 data bits, a parity bit or
// none, 1 or 2 stop bits: 9 to 12 bits).
constexpr int Speeds[] = {9600, 4800, 2400, 1200, 600, 300, 150};
constexpr const char* Characters[] = {"N,7,1", "N,8,1", "O,8,1", "M,8,2"};
constexpr const char* LongestCharacter = "M,8,2";

// Extension Data 1: its blocks fill the largest frames of either framing.
const QString Extensions = QStringLiteral(
    "SELECT EXTJCK_PKF, EXTNUM, EXTNAM, EXTCLIP, EXTXDP, EXTLCSR, EXTCVA, EXTICD, EXTCDE FROM Extensions ORDER BY EXTJCK_PKF");

// A large-model PBX of the site's identity on a line of the given settings,
// its memory drawn from a seed.
struct SlowLine : test::SiteRig {
    SlowLine(test::Templates& templates, bool extended, int speed, const QString& character)
        : SiteRig(templates, test::pbxConfig(pbxsim::Model::Master, extended), {0, 2, 4}, 1, speed) {
        s.settings.save(QStringLiteral("Communication"), QStringLiteral("RS232CommSettings"),
                        QStringLiteral("%1,%2").arg(speed).arg(character));
    }

    // The most units one read frame asked for.
    int largestRead() const {
        int most = 0;
        for (const pbxsim::Request& r : pbx.requests()) {
            if (r.command != 1) continue;
            const QByteArray& b = r.body;
            most = std::max(most, b.size() == 6 ? quint8(b[4]) * 256 + quint8(b[5]) : quint8(b[4]));
        }
        return most;
    }
    QString said() const { return site.env.prompts.shown.isEmpty() ? QString() : site.env.prompts.shown.first().message.text; }
};

void addLines(bool everyCharacter) {
    QTest::addColumn<bool>("extended");
    QTest::addColumn<int>("speed");
    QTest::addColumn<QString>("character");
    for (const bool extended : {false, true})
        for (const int speed : Speeds)
            for (const char* character : Characters)
                if (everyCharacter || QLatin1String(character) == QLatin1String(LongestCharacter))
                    QTest::addRow("%s framing, %d,%s", extended ? "extended" : "normal", speed, character)
                        << extended << speed << QString::fromLatin1(character);
}

}  // namespace

class TestLinkSpeeds : public QObject {
    Q_OBJECT

    test::Templates templates;

private slots:
    // The log-in and a form read in the largest frames; the estimate the
    // progress window runs by keeps to the time the read took.
    void logInAndReadAForm_data() { addLines(true); }
    void logInAndReadAForm() {
        QFETCH(bool, extended);
        QFETCH(int, speed);
        QFETCH(QString, character);
        SlowLine c(templates, extended, speed, character);

        QCOMPARE(c.logIn(), link::LoginResult::LoginOK);
        QCOMPARE(c.line.openedWith(), *link::parsePortSettings(QStringLiteral("%1,%2").arg(speed).arg(character)));
        blocks::measureLinkSpeed(c.s, c.link);
        QVERIFY(c.s.onLine);

        Recordset form(*c.s.siteDB, Extensions);
        blocks::resetVolatileBlockFlags(c.s.blockDefs);
        const double estimate =
            blocks::getRSBlockTime(c.s, c.link, blocks::fieldNamesOf(form), form.recordCount(), TransferOpCode::OpReadForm);
        const qint64 start = c.site.env.clock.monotonicUs();
        QVERIFY2(online::TransferJobs(c.s, c.link).run(TransferOpCode::OpReadForm, &form), qPrintable(c.said()));
        const double took = (c.site.env.clock.monotonicUs() - start) / 1e6;

        QVERIFY(c.s.onLine);
        QCOMPARE(c.said(), QString());
        QCOMPARE(c.pbx.badRequests(), 0);
        QCOMPARE(c.largestRead(), extended ? 504 : 120);
        QVERIFY2(qAbs(estimate - took) <= 0.25 * took, qPrintable(QStringLiteral("estimate %1 s, read %2 s").arg(estimate).arg(took)));
    }

    // A reply whose length field cannot be is given up at its first bytes;
    // the rest of it, however long it takes at the line's speed, is let pass
    // before the next request, whose reply is then read whole.
    void aDamagedReplyFallsQuiet_data() { addLines(false); }
    void aDamagedReplyFallsQuiet() {
        QFETCH(bool, extended);
        QFETCH(int, speed);
        QFETCH(QString, character);
        SlowLine c(templates, extended, speed, character);
        QCOMPARE(c.logIn(), link::LoginResult::LoginOK);
        int id = 1;  // a block that fills the largest frame
        while (c.s.blockDefs.at(id).blockNo <= 0 || c.s.blockDefs.at(id).totalItems * c.s.blockDefs.at(id).itemDataSize < 504) ++id;
        c.pbx.blockFaults[{1, c.s.blockDefs.at(id).blockNo}] = {pbxsim::Fault::BadLength};

        QByteArray image;
        QVERIFY(!c.link.getBlockDATA(id, image));
        QVERIFY(c.link.getBlockDATA(id, image));

        QCOMPARE(image, c.pbxBytes(id));
        QCOMPARE(c.site.env.prompts.shownIds(), (QList<QList<int>>{{link::text::NotResponding, link::text::ReplyDamaged}}));
        QVERIFY(c.s.onLine);
    }

    // Every block of the PBX, at the longest character.
    void readTheWholeSite_data() { addLines(false); }
    void readTheWholeSite() {
        QFETCH(bool, extended);
        QFETCH(int, speed);
        QFETCH(QString, character);
        SlowLine c(templates, extended, speed, character);
        QCOMPARE(c.logIn(), link::LoginResult::LoginOK);

        QVERIFY2(online::TransferJobs(c.s, c.link).run(TransferOpCode::OpReadAll, nullptr), qPrintable(c.said()));

        QVERIFY(c.s.onLine);
        QCOMPARE(c.pbx.badRequests(), 0);
        QCOMPARE(c.site.env.prompts.shown.size(), 1);  // the read's result
        QCOMPARE(c.site.env.prompts.shown.first().message.textIds.first(), 2518);
    }
};

QTEST_MAIN(TestLinkSpeeds)
#include "tst_linkspeeds.moc"
