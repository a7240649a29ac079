// Converting a site between system models and software versions: the schema
// and rows of a converted template against the template generated for the
// target, the data corrections of a change of model or version, and a
// conversion that fails part-way.
#include "ShellFixtures.h"
#include "SiteFixture.h"
#include "TestEnv.h"
#include "core/ErrorLog.h"
#include "shell/SchemaConversion.h"
#include "shell/SiteConversion.h"
#include "shell/SiteFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace wxa;
using core::Identity;

Q_DECLARE_METATYPE(Identity)

namespace {

QString nameOf(const Identity& id) { return QString("%1/%2/%3").arg(id.country).arg(id.system).arg(id.version); }

QStringList columnsOf(Database& db, const QString& table) {
    QStringList names;
    for (const ColumnInfo& c : db.columns(table)) names << c.name;
    return names;
}

QString value(Database& db, const QString& sql, const QVariantList& params = {}) { return db.scalar(sql, params).toString(); }

}  // namespace

class TestSiteConversion : public QObject {
    Q_OBJECT

    test::Templates templates;  // generated once per identity, shared by every case
    std::unique_ptr<Database> meta;
    test::TestEnv env;
    std::unique_ptr<core::Session> session;

    // A writable copy of the template of id.
    std::unique_ptr<Database> copyOf(const Identity& id, const QString& name) {
        const QString path = QDir(env.dataDir.path()).filePath(name);
        QFile::remove(path);
        QFile::copy(templates.path(id), path);
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return Database::open(path, Database::Mode::ReadWrite);
    }
    // A copy of the template of id, converted to target in one transaction.
    std::unique_ptr<Database> converted(const Identity& from, const Identity& to, const QString& name) {
        auto db = copyOf(from, name);
        db->transaction();
        shell::convertSiteDatabase(*db, *meta, from, to, from.country <= 1 ? 4 : 2, session->log);
        db->commit();
        return db;
    }

private slots:
    void initTestCase() {
        meta = Database::open(test::Templates::metaPath(), Database::Mode::ReadOnly);
        session = env.session();
    }

    // For every pair of identities of countries 0 and 1 (systems 1, 2, 4;
    // versions 0 to 4): the converted template has the target template's
    // tables, columns in their order and rows, and records the target in
    // RZInfo; the corrections of the model hold.
    void everyPairGivesTheTargetsTemplate_data() {
        QTest::addColumn<Identity>("from");
        QTest::addColumn<Identity>("to");
        for (int c : {0, 1})
            for (int s1 : {1, 2, 4})
                for (int v1 = 0; v1 <= 4; ++v1)
                    for (int s2 : {1, 2, 4})
                        for (int v2 = 0; v2 <= 4; ++v2) {
                            const Identity from{c, s1, v1}, to{c, s2, v2};
                            if (from == to) continue;
                            QTest::newRow(qPrintable(nameOf(from) + " to " + nameOf(to))) << from << to;
                        }
    }
    void everyPairGivesTheTargetsTemplate() {
        QFETCH(Identity, from);
        QFETCH(Identity, to);
        auto site = converted(from, to, "pair.dat");
        auto target = Database::open(templates.path(to), Database::Mode::ReadOnly);

        QStringList siteTables = site->tables(), targetTables = target->tables();
        siteTables.sort(Qt::CaseInsensitive);
        targetTables.sort(Qt::CaseInsensitive);
        QCOMPARE(siteTables, targetTables);
        for (const QString& table : targetTables) {
            QCOMPARE(columnsOf(*site, table).join(","), columnsOf(*target, table).join(","));
            if (table == "AABlockData") continue;  // the blocks kept on the PC: the transfers fill it
            const QString count = QString("SELECT count(*) FROM %1").arg(Database::quoted(table));
            QVERIFY2(site->scalar(count).toInt() == target->scalar(count).toInt(), qPrintable(table + " rows"));
        }
        QCOMPARE(site->scalar("SELECT RZISYS FROM RZInfo").toInt(), to.system);
        QCOMPARE(site->scalar("SELECT RZIVER FROM RZInfo").toInt(), to.version);
        QCOMPARE(site->scalar("SELECT RZICON FROM RZInfo").toInt(), to.country);

        // The keys the small model lacks are empty after a change to it;
        // empty keys the large model gains get their defaults.
        const QString keysEmpty = "SELECT count(*) FROM ExtnsDigital WHERE EXDBUTC09_ <> '99' OR EXDBUTC24_ <> '99'";
        const QString consoleEmpty = "SELECT count(*) FROM DSS WHERE DSSS17_ <> '99' OR DSSS32_ <> '99'";
        if (to.system == 1 && from.system != 1) {
            QCOMPARE(site->scalar(keysEmpty).toInt(), 0);
            QCOMPARE(site->scalar(consoleEmpty).toInt(), 0);
        }
        if (from.system == 1 && to.system != 1) {
            QCOMPARE(site->scalar("SELECT count(*) FROM DSS WHERE DSSS17_ = '99' OR DSSS32_ = '99'").toInt(), 0);
            QCOMPARE(value(*site, "SELECT EXTDPD04_ FROM Extensions WHERE EXTJCK_PKF = '01-1'"), QString("1"));
        }
        // The DISA user codes are reset unless only an early version is the target.
        const bool reset = from.system != to.system || to.version >= 3;
        if (reset) QCOMPARE(value(*site, "SELECT DUCCOD FROM DISAUserCode WHERE DUCNUM_PKF = 7"), QString("1007"));
    }

    // The corrections of the version: carrier data and classes of service
    // of country 0, and the LCR lead plans.
    void versionCorrectionsOfCountry0_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("carrier1");
        QTest::addColumn<QString>("carrier2");
        QTest::addColumn<QString>("trunkClass5");
        QTest::newRow("version 3") << 3 << "131 CPTAIH" << " " << "1";
        QTest::newRow("version 4") << 4 << "132 CH" << "132 CAH" << "5";
        QTest::newRow("version 0") << 0 << "131 CPTAIH" << " " << "1";
    }
    void versionCorrectionsOfCountry0() {
        QFETCH(int, version);
        QFETCH(QString, carrier1);
        QFETCH(QString, carrier2);
        QFETCH(QString, trunkClass5);
        const Identity from{0, 2, version == 3 ? 4 : 3};
        auto site = converted(from, {0, 2, version}, "version.dat");
        const QString carrier = "SELECT LCCCOD || ' ' || LCCMOC FROM LCRCarrier WHERE LCCNUM_PKF = ?";
        QCOMPARE(value(*site, carrier, {1}), carrier1);
        QCOMPARE(value(*site, carrier, {2}), carrier2);
        QCOMPARE(value(*site, "SELECT COSTRLD FROM COS WHERE COSNUM_PKF = 5"), trunkClass5);
        if (version == 4) QCOMPARE(value(*site, "SELECT LCMC1P || '/' || LCMC2P FROM LCRLeadPlanV4 WHERE LCMLOC_PKF = 1"), QString("0****/*****"));
        if (version == 3) QCOMPARE(value(*site, "SELECT LCMC1P || '/' || LCMC2P FROM LCRLeadPlanV4 WHERE LCMLOC_PKF = 1"), QString("*****/"));
        if (version == 0) QCOMPARE(value(*site, "SELECT LCLC1P01_ FROM LCRLeadPlanV3 WHERE LCLLOC_PKF = 1"), QString("****"));
    }

    // Growing the model adds its jacks with two-digit jack keys and numbers;
    // user data in the rows there are survives; shrinking it removes them.
    void jacksAndUserDataAcrossModels() {
        const QString small = QDir(env.dataDir.path()).filePath("small.dat");
        {
            auto site = converted({0, 2, 4}, {0, 1, 4}, "small.dat");
            QCOMPARE(site->scalar("SELECT count(*) FROM Extensions").toInt(), 32);
            QCOMPARE(site->scalar("SELECT max(EXDIND) FROM ExtnsDigital").toInt(), 15);
            site->exec("UPDATE Extensions SET EXTNAM = 'O''Brien' WHERE EXTJCK_PKF = '03-1'");
            site->exec("UPDATE ExtnsDigital SET EXDBUTC09_ = '0150' WHERE EXDIND = 2");
        }
        auto site = Database::open(small, Database::Mode::ReadWrite);
        site->transaction();
        shell::convertSiteDatabase(*site, *meta, {0, 1, 4}, {0, 2, 4}, 4, session->log);
        site->commit();
        QCOMPARE(value(*site, "SELECT EXTNAM FROM Extensions WHERE EXTJCK_PKF = '03-1'"), QString("O'Brien"));
        QCOMPARE(value(*site, "SELECT EXDBUTC09_ FROM ExtnsDigital WHERE EXDIND = 2"), QString("0150"));
        QCOMPARE(value(*site, "SELECT EXDBUTC10_ FROM ExtnsDigital WHERE EXDIND = 2"), QString("00102"));
        QCOMPARE(value(*site, "SELECT EXTIND || ' ' || EXTNUM FROM Extensions WHERE EXTJCK_PKF = '17-2'"), QString("34 0117"));
        QCOMPARE(value(*site, "SELECT EXDJCK FROM ExtnsDigital WHERE EXDIND = 16"), QString("17-1"));
        QCOMPARE(site->scalar("SELECT count(*) FROM Extensions WHERE length(EXTJCK_PKF) <> 4").toInt(), 0);
        QCOMPARE(site->scalar("SELECT count(*) FROM Extensions").toInt(), 128);
    }

    // The flexible numbering takes the reference plan's row of its own
    // number; digits the user gave a row whose description stays survive.
    void flexibleNumberingPairsByNumber() {
        auto site = copyOf({0, 2, 4}, "flex.dat");
        site->exec("UPDATE FlexibleNum SET FLXFEAT = '55' WHERE FLXANUM_PKF = 2");  // description unchanged
        site->exec("UPDATE FlexibleNum SET FLXFDEZZZ = 1, FLXFEAT = '66' WHERE FLXANUM_PKF = 3");
        site->exec("UPDATE FNPTable2 SET FNPVAL_V3 = '44' WHERE FNPLOC = 3");
        site->exec("DELETE FROM FNPTable2 WHERE FNPLOC = 1");  // fewer reference rows than plan rows
        site->exec("UPDATE FlexibleNum SET FLXFDEZZZ = 1 WHERE FLXANUM_PKF = 1");
        site->transaction();
        shell::convertSiteDatabase(*site, *meta, {0, 2, 4}, {0, 2, 3}, 4, session->log);
        site->commit();
        QCOMPARE(value(*site, "SELECT FLXFEAT FROM FlexibleNum WHERE FLXANUM_PKF = 2"), QString("55"));
        QCOMPARE(value(*site, "SELECT FLXFDEZZZ || ' ' || FLXFEAT FROM FlexibleNum WHERE FLXANUM_PKF = 3"),
                 value(*site, "SELECT FNPDES_V3 || ' ' || FNPVAL_V3 FROM FNPTable2 WHERE FNPLOC = 3"));
        QCOMPARE(value(*site, "SELECT FLXFDEZZZ FROM FlexibleNum WHERE FLXANUM_PKF = 1"), QString("1"));
    }

    // A DISA table with fewer than 32 rows gets the missing ones.
    void disaUserCodesAreCompleted() {
        auto site = copyOf({1, 2, 1}, "disa.dat");
        site->exec("DELETE FROM DISAUserCode WHERE DUCNUM_PKF > 20");
        site->exec("UPDATE DISAUserCode SET DUCCOD = '9999'");
        site->transaction();
        shell::convertSiteDatabase(*site, *meta, {1, 2, 1}, {1, 2, 3}, 4, session->log);
        site->commit();
        QCOMPARE(site->scalar("SELECT count(*) FROM DISAUserCode").toInt(), 32);
        QCOMPARE(value(*site, "SELECT group_concat(DUCCOD) FROM (SELECT DUCCOD FROM DISAUserCode WHERE DUCNUM_PKF IN (1, 20, 32) ORDER BY DUCNUM_PKF)"),
                 QString("1001,1020,1032"));
    }

    // Fields the metadata adds, removes and shortens between two versions:
    // a text default with an apostrophe, an empty default of a repeated
    // number, a field whose prefix names no table (skipped and logged); and
    // back again, the columns return to their places.
    void fieldsTheMetadataChanges() {
        const QString metaCopy = QDir(env.dataDir.path()).filePath("meta.dat");
        QFile::copy(test::Templates::metaPath(), metaCopy);
        QFile(metaCopy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        auto m = Database::open(metaCopy, Database::Mode::ReadWrite);
        const QString onlyVersion3 = "Version0 = 0, Version1 = 0, Version2 = 0, Version3 = 1, Version4 = 0";
        auto addField = [&](const QString& like, const QString& set) {
            m->exec("INSERT INTO FieldDef SELECT * FROM FieldDef WHERE FieldAbbreviation = ? LIMIT 1", {like});
            m->exec(QString("UPDATE FieldDef SET %1, %2 WHERE rowid = (SELECT max(rowid) FROM FieldDef)").arg(set, onlyVersion3));
        };
        addField("EXTNAM", "FieldAbbreviation = 'EXTQUO', DefaultValue = 'O''Neil', FieldPos = 9000");
        addField("EXTICD", "FieldAbbreviation = 'EXTRPN', DefaultValue = '', FieldRepeat = 3, FieldPos = 9001");
        addField("EXTNAM", "FieldAbbreviation = 'QQQFLD', FieldPos = 1");
        addField("EXTDPD", "FieldRepeat = 2");
        m->exec("UPDATE FieldDef SET Version3 = 0 WHERE FieldAbbreviation IN ('EXTICD', 'EXTDPD') AND FieldRepeat <> 2");

        auto site = copyOf({0, 2, 4}, "fields.dat");
        const QStringList original = columnsOf(*site, "Extensions");
        site->transaction();
        shell::removeAndAddFields(*site, *m, {0, 2, 4}, "Version4", "Version3", session->log);
        site->commit();
        QStringList expected = original;
        for (const char* gone : {"EXTICD", "EXTDPD03_", "EXTDPD04_"}) expected.removeAll(gone);
        expected << "EXTQUO" << "EXTRPN01_" << "EXTRPN02_" << "EXTRPN03_";
        QCOMPARE(columnsOf(*site, "Extensions"), expected);
        QCOMPARE(value(*site, "SELECT count(*) FROM Extensions WHERE EXTQUO = 'O''Neil' AND EXTRPN03_ = 0"), value(*site, "SELECT count(*) FROM Extensions"));
        site->exec("INSERT INTO Extensions (EXTJCK_PKF) VALUES ('99-1')");
        QCOMPARE(value(*site, "SELECT EXTQUO || '/' || EXTRPN02_ FROM Extensions WHERE EXTJCK_PKF = '99-1'"), QString("O'Neil/0"));
        site->exec("DELETE FROM Extensions WHERE EXTJCK_PKF = '99-1'");
        QFile log(session->log.logPath());
        QVERIFY(log.open(QIODevice::ReadOnly) && log.readAll().contains("QQQFLD"));

        site->transaction();
        shell::removeAndAddFields(*site, *m, {0, 2, 3}, "Version3", "Version4", session->log);
        site->commit();
        QCOMPARE(columnsOf(*site, "Extensions"), original);
        QCOMPARE(value(*site, "SELECT count(*) FROM Extensions WHERE EXTICD <> 0 OR EXTDPD04_ <> 0 AND EXTJCK_PKF <> '01-1'"), QString("0"));
    }

    // A conversion token that names no filter column is refused before
    // anything is built from it.
    void tokensAreFilterColumnsOnly() {
        auto site = copyOf({0, 2, 4}, "tokens.dat");
        for (const char* bad : {"Version5", "System3", "Version4; DROP TABLE RZInfo", ""})
            QCOMPARE(test::errorNumberOf([&] { shell::removeAndAddFields(*site, *meta, {0, 2, 4}, "Version4", bad, session->log); }),
                     int(err::InvalidArgument));
        QVERIFY(site->hasTable("RZInfo"));
    }

    // A slave-only PBX's system is recorded with no schema change; equal or
    // unknown models convert nothing.
    void slaveOnlySystemChangesNoSchema() {
        auto site = converted({0, 2, 4}, {0, 3, 4}, "slave.dat");
        auto source = Database::open(templates.path({0, 2, 4}), Database::Mode::ReadOnly);
        QCOMPARE(columnsOf(*site, "ExtnsDigital"), columnsOf(*source, "ExtnsDigital"));
        QCOMPARE(site->scalar("SELECT RZISYS FROM RZInfo").toInt(), 3);
        QVERIFY(!shell::systemConverter(*site, *meta, {0, 3, 4}, 1, 4, session->log));
        QVERIFY(!shell::systemConverter(*site, *meta, {0, 2, 4}, 2, 4, session->log));
    }
};

QTEST_MAIN(TestSiteConversion)
#include "tst_siteconversion.moc"
