// The blocks of whole sites: every authored block of a site decodes and
// encodes back to the same bytes, and its values go into the table rows and
// back unchanged, on both models.
#include "SiteFixture.h"
#include "blocks/BlockImages.h"
#include "blocks/FormTransfer.h"

#include <QTest>

using namespace wxa;
using Identity = core::Identity;
Q_DECLARE_METATYPE(Identity)

namespace {

// The entries of the PBX's block table, but the identification, which has no bytes.
std::vector<int> pbxBlocks(const core::BlockDefs& b) {
    std::vector<int> ids;
    for (int id = 1; id < core::BlockDefCount; ++id)
        if (b.at(id).blockNo > 0 && id != 254 && id != 255) ids.push_back(id);
    return ids;
}

}  // namespace

class TestSiteBlocks : public QObject {
    Q_OBJECT

    test::Templates templates;

private slots:
    void sites_data() {
        QTest::addColumn<Identity>("id");
        for (const Identity& id : {Identity{0, 1, 3}, Identity{0, 2, 4}, Identity{0, 4, 0}, Identity{1, 4, 2}, Identity{3, 3, 1}})
            QTest::newRow(qPrintable(test::identityName(id))) << id;
    }

    // The site's rows into its blocks, each block into bytes, the bytes back
    // into values and again into bytes: the same bytes.
    void everyBlockDecodesAndEncodesBack_data() { sites_data(); }
    void everyBlockDecodesAndEncodesBack() {
        QFETCH(Identity, id);
        test::Site site(templates, id);
        blocks::BlockImages io(*site.s);
        site.pass(blocks::RowMode::RowsToBlocks);
        for (int entry : pbxBlocks(site.s->blockDefs)) {
            const QByteArray bytes = io.encode(entry, blocks::WriteJob::WholeSite);
            const core::BlockDefEntry& b = site.s->blockDefs.at(entry);
            if (!blocks::isKeyBlock(b.blockNo))  // key blocks size their words, the others their items
                QCOMPARE(bytes.size(), qsizetype(b.totalItems) * b.itemDataSize * 2);
            io.decode(entry, bytes);
            QVERIFY2(io.encode(entry, blocks::WriteJob::Form) == bytes, qPrintable(QString("BlockArrayID %1").arg(entry)));
        }
    }

    // Block values into emptied rows and back: the same values in every block
    // a form or the whole-site write sends.
    void blockValuesGoThroughTheRows_data() { sites_data(); }
    void blockValuesGoThroughTheRows() {
        QFETCH(Identity, id);
        test::Site site(templates, id);
        blocks::BlockImages io(*site.s);
        site.pass(blocks::RowMode::RowsToBlocks);
        std::map<int, QVector<QString>> before;
        for (int entry : pbxBlocks(site.s->blockDefs)) {
            io.decode(entry, io.encode(entry, blocks::WriteJob::WholeSite));
            before[entry] = site.s->blockDefs.at(entry).values;
        }

        for (const QString& t : blocks::blockTables(*site.s->siteDB))
            for (const QString& c : site.columnsOf(t).mid(1))
                if (site.s->fieldDefs.at(site.s->lookups.parId(c)).blockArrayId > 0)
                    site.s->siteDB->exec(QString("UPDATE %1 SET %2 = NULL").arg(Database::quoted(t), Database::quoted(c)));
        site.pass(blocks::RowMode::BlocksToRows);
        for (int entry : pbxBlocks(site.s->blockDefs)) site.s->blockDefs.at(entry).values.fill(QStringLiteral("~"));
        site.pass(blocks::RowMode::RowsToBlocks);

        QStringList differ;
        for (const auto& [entry, values] : before) {
            if (blocks::isNeverWrittenByForm(entry)) continue;
            const QVector<QString>& after = site.s->blockDefs.at(entry).values;
            for (qsizetype k = 0; k < values.size(); ++k)
                if (after[k] != values[k] && after[k] != QLatin1String("~"))
                    differ << QString("%1[%2]: %3 -> %4").arg(entry).arg(k).arg(values[k], after[k]);
        }
        QVERIFY2(differ.isEmpty(), qPrintable(differ.mid(0, 20).join("\n")));
    }
};

QTEST_GUILESS_MAIN(TestSiteBlocks)
#include "tst_siteblocks.moc"
