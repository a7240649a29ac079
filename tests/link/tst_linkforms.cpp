// A programming form's transfers through the link to the simulated PBX: the
// form's blocks read into the site's table, and the table written back.
#include "LinkRig.h"
#include "SiteFixture.h"
#include "blocks/BlockReadWrite.h"
#include "blocks/FormTransfer.h"
#include "platform/Recordset.h"

#include <QTest>

using namespace wxa;
using blocks::WriteJob;

namespace {

const QString LineNames = QStringLiteral("SELECT COLNUM_PKF, COLNAM FROM COLines");
constexpr int LineNamesEntry = 49;

// A site of the large model and the simulated PBX of the same identity,
// whose memory holds the site's line names but one; the link is logged in.
struct Connected {
    const core::Identity id{0, 2, 4};
    test::Site site;
    core::Session& s;
    pbxsim::Simulator pbx;
    pbxsim::SimTransport line;
    link::Link link;
    blocks::BlockReadWrite io;
    blocks::FormTransfer form;

    explicit Connected(test::Templates& templates)
        : site(templates, id),
          s(*site.s),
          pbx(test::pbxConfig(pbxsim::Model::Master, true), test::LinkRig::imageOf(id, pbxsim::Model::Master), site.env.clock),
          line(pbx, site.env.clock, 0),
          link(s, line),
          io(s, link),
          form(s, io) {
        site.pass(blocks::RowMode::RowsToBlocks);
        s.blockDefs.at(LineNamesEntry).values[1] = QStringLiteral("Lobby");
        const core::BlockDefEntry& e = s.blockDefs.at(LineNamesEntry);
        pbx.image().write(e.blockNo, e.dataItemNo, e.dataOffset, io.images().encode(LineNamesEntry, WriteJob::WholeSite));
        if (link.loginMorvalex(QString::fromLatin1(test::Password), {}) != link::LoginResult::LoginOK) qFatal("no log-in");
        s.blockDefs.loadBlockDef(*s.metaDB, s.pbx);
        s.onLine = true;
    }

    // The line names the PBX holds.
    QVector<QString> pbxLineNames() {
        const core::BlockDefEntry& e = s.blockDefs.at(LineNamesEntry);
        io.images().decode(LineNamesEntry, pbx.image().bytes(e.blockNo, e.dataItemNo, e.dataOffset, e.totalItems * e.itemDataSize));
        return e.values;
    }
    QString tableName(int line) const {
        return s.siteDB->scalar(QStringLiteral("SELECT COLNAM FROM COLines WHERE COLNUM_PKF = %1").arg(line)).toString();
    }
};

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
};

QTEST_GUILESS_MAIN(TestLinkForms)
#include "tst_linkforms.moc"
