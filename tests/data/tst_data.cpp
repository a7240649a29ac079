// Invariants of the authored metadata and of the templates generated from it.
#include "Generate.h"
#include "TestEnv.h"
#include "blocks/BlockRows.h"
#include "blocks/RecordFormat.h"
#include "core/BlockDefs.h"
#include "core/FieldDefs.h"
#include "core/LangTable.h"
#include "core/ValueLists.h"
#include "i18n/Captions.h"

#include <QDir>
#include <QSet>
#include <QTest>

using namespace wxa;

// Checks the built metadata database and the templates generated from it, and runs the generator
// on an altered data folder and on a small one. Most checks gather every fault into a list and
// fail once, printing a capped part of that list.
class TestData : public QObject {
    Q_OBJECT

    std::unique_ptr<Database> meta;
    QSet<int> texts;  // RESIDs with a non-empty base-language text
    QTemporaryDir templates;  // the template of every reachable identity

    // The metadata file installed next to the built program; the templates in initTestCase are
    // generated from this same file.
    QString metaPath() const { return test::TestEnv::builtProgramDir() + "/" + files::Metadata; }

private slots:
    // Runs once before all tests. It opens the metadata read-only, records which RESIDs have
    // base-language text, and generates the template of each reachable identity at the path
    // templateOf gives.
    void initTestCase() {
        meta = Database::open(metaPath(), Database::Mode::ReadOnly);
        for (const auto& r : meta->query("SELECT RESID FROM Resource WHERE Language0 <> ''").rows) texts.insert(r[0].toInt());
        for (const core::Identity& id : reachableIdentities()) wxagen::buildTemplate(metaPath(), WXA_DATA_SOURCE_DIR, id, templateOf(id));
    }

    // Version 1.08 must agree in three places: the RZIWXAVER field's default, the value in the
    // shipped template, and a single RZInfo row in that template.
    void formatVersionIs108() {
        QCOMPARE(meta->scalar("SELECT DefaultValue FROM FieldDef WHERE FieldAbbreviation = 'RZIWXAVER'").toString(),
                 QString("1.08"));
        auto tpl = Database::open(test::TestEnv::builtProgramDir() + "/" + files::Template, Database::Mode::ReadOnly);
        QCOMPARE(tpl->scalar("SELECT RZIWXAVER FROM RZInfo").toString(), QString("1.08"));
        QCOMPARE(tpl->scalar("SELECT count(*) FROM RZInfo").toInt(), 1);
    }

    // The 15 identity filter columns are Country0 to Country5, System1 to System4 and Version0 to
    // Version4; each table adds its own flags, and LanguageName checks only LangValid.
    void booleansAreZeroOrOne_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QStringList filters;
        for (int c = 0; c <= 5; ++c) filters << QString("Country%1").arg(c);
        for (int s = 1; s <= 4; ++s) filters << QString("System%1").arg(s);
        for (int v = 0; v <= 4; ++v) filters << QString("Version%1").arg(v);
        QTest::newRow("FieldDef") << "FieldDef" << (filters + QStringList{"Visible"});
        QTest::newRow("BlockDef") << "BlockDef" << (filters + QStringList{"StoredLocal", "RightToLeft", "ReadBeforeWrite"});
        QTest::newRow("FormDef") << "FormDef" << (filters + QStringList{"IsCustom"});
        QTest::newRow("ProgramList") << "ProgramList" << filters;
        QTest::newRow("LanguageName") << "LanguageName" << QStringList{"LangValid"};
    }
    void booleansAreZeroOrOne() {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        // A NULL counts as a fault too, and the failure message names the table and the column.
        for (const QString& c : columns)
            QVERIFY2(meta->scalar(QString("SELECT count(*) FROM %1 WHERE %2 IS NULL OR %2 NOT IN (0, 1)").arg(table, c)).toInt() == 0,
                     qPrintable(table + "." + c));
    }

    void lookupKeysAreUniqueWithoutLetterCase() {
        // count(*) minus the count of distinct upper-cased names is the number of rows that repeat
        // a name in another letter case. So 0 means the names are unique without regard to case,
        // which NameLookups needs, since it raises DuplicateKey on such repeats.
        for (const auto& [table, column] : {std::pair{"ParLayCol", "FieldName"}, std::pair{"FormTagCol", "FormTag"}})
            QCOMPARE(meta->scalar(QString("SELECT count(*) - count(DISTINCT upper(%2)) FROM %1").arg(table, column)).toInt(), 0);
        QCOMPARE(meta->scalar("SELECT count(*) - count(DISTINCT upper(Abbreviation)) FROM TableCol").toInt(), 0);
        // There are exactly ten languages, and the LangID read for LangValid = 1 must be 0.
        QCOMPARE(meta->scalar("SELECT count(*) FROM LanguageName").toInt(), 10);
        QCOMPARE(meta->scalar("SELECT LangID FROM LanguageName WHERE LangValid = 1").toInt(), 0);
    }

    void everyNamedTextExists() {
        QStringList missing;
        // Adds each referenced RESID that has no base-language text to missing; values of 0 or
        // below are skipped as no reference.
        auto check = [&](const QString& sql, const QString& what) {
            for (const auto& r : meta->query(sql).rows)
                if (r[0].toInt() > 0 && !texts.contains(r[0].toInt())) missing << what + " " + r[0].toString();
        };
        // UNION merges the caption, name and tip RESIDs into one column and drops repeats.
        check("SELECT Caption FROM FieldDef UNION SELECT Name FROM FieldDef UNION SELECT FieldTips FROM FieldDef", "FieldDef");
        check("SELECT FormCaption FROM FormDef", "FormDef");
        check("SELECT BlockName FROM BlockDef", "BlockDef");
        check("SELECT ProListProgramName FROM ProgramList UNION SELECT ProListDefault FROM ProgramList", "ProgramList");
        // Captions listed in code must also have text, and unlike the SQL checks these have no
        // skip for 0 or below.
        for (const QString& cls : i18n::captionedFormClasses())
            for (const auto& e : i18n::captionsOf(cls))
                if (!texts.contains(e.resid)) missing << cls + "." + e.objectName() + " " + QString::number(e.resid);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    // The identities a site can have: country 0 with versions 0, 3, 4, the
    // other countries with versions 1 to 3, on every system.
    static std::vector<core::Identity> reachableIdentities() {
        std::vector<core::Identity> ids;
        for (int c = 0; c <= 5; ++c)
            for (int s = 1; s <= 4; ++s)
                for (int v : c == 0 ? std::vector{0, 3, 4} : std::vector{1, 2, 3}) ids.push_back({c, s, v});
        return ids;
    }

    // Gives, for example, "0/1/3" for messages; templateOf turns that into the file name
    // "0-1-3.Dat" in the temporary folder.
    static QString nameOf(const core::Identity& id) { return QString("%1/%2/%3").arg(id.country).arg(id.system).arg(id.version); }
    QString templateOf(const core::Identity& id) const {
        return QDir(templates.path()).filePath(QString(nameOf(id)).replace('/', '-') + ".Dat");
    }

    // Finds the column's ParID in ParLayCol, then counts the FieldDef rows with that ParIndex
    // which the identity's filter admits. A column without a ParLayCol row yields an invalid value
    // and returns false.
    bool hasFieldDef(const QString& column, const core::Identity& id) const {
        const QVariant par = meta->scalar("SELECT ParID FROM ParLayCol WHERE FieldName = ?", {column});
        return par.isValid() &&
               meta->scalar(QString("SELECT count(*) FROM FieldDef WHERE ParIndex = ? AND %1").arg(core::identityFilter(id)), {par})
                       .toInt() > 0;
    }

    // For each identity: every table of its template has rows, every column
    // a field definition; every form's query runs on it and every column of
    // the query has a field definition.
    void templatesAndFormsAgreeForEveryIdentity() {
        QStringList faults;
        for (const core::Identity& id : reachableIdentities()) {
            const QString name = nameOf(id);
            // The template generated for this identity in initTestCase.
            auto tpl = Database::open(templateOf(id), Database::Mode::ReadOnly);
            for (const QString& table : tpl->tables()) {
                if (tpl->scalar(QString("SELECT count(*) FROM %1").arg(Database::quoted(table))).toInt() == 0)
                    faults << name + ": " + table + " has no rows";
                for (const auto& column : tpl->columns(table))
                    if (!hasFieldDef(column.name, id)) faults << name + ": " + table + "." + column.name + " has no field definition";
            }
            const Rows forms = meta->query(QString("SELECT FormName, FormSQL FROM FormDef WHERE %1").arg(core::identityFilter(id)));
            for (const auto& f : forms.rows) {
                // A form whose query fails on the template is recorded as a fault with the error's
                // description, and the scan goes on.
                try {
                    for (const QString& column : tpl->query(f[1].toString()).columns)
                        if (!hasFieldDef(column, id)) faults << name + ": form " + f[0].toString() + " column " + column + " has no field definition";
                } catch (const Error& e) {
                    faults << name + ": form " + f[0].toString() + ": " + e.description();
                }
            }
            // Stops scanning identities once more than 40 faults are gathered; the message prints
            // only the first 40.
            if (faults.size() > 40) break;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 40).join("\n")));
    }

    void everyListParses() {
        core::ValueLists lists;
        // Only list numbers that some field uses are checked. A field's ListItem names the
        // Resource row whose base-language text is the list string, and it must lie between 1 and
        // 155.
        for (const auto& r : meta->query("SELECT DISTINCT ListItem FROM FieldDef WHERE ListItem <> 0").rows) {
            const int n = r[0].toInt();
            QVERIFY2(n >= 1 && n <= 155, qPrintable(QString("list %1").arg(n)));
            QString text = meta->scalar("SELECT Language0 FROM Resource WHERE RESID = ?", {n}).toString();
            QVERIFY2(!text.isEmpty(), qPrintable(QString("list %1 has no text").arg(n)));
            try {
                // A parse error such as a repeated value or text fails the test, naming the list
                // number.
                lists.parseListString(text, n);
            } catch (const Error& e) {
                QFAIL(qPrintable(QString("list %1: %2").arg(n).arg(e.description())));
            }
            QVERIFY2(lists.list(n).entryCount > 0, qPrintable(QString("list %1 is empty").arg(n)));
        }
    }

    // The tags the menus open, the option-bit editor's second tag, and the
    // program list's special rows.
    void everyMenuTagOpensAForm() {
        const QStringList tags = {
            "Extn1Primary", "Extn2Secondary", "Extn3Groups", "Extn4COButton", "EXTN5PF", "Extn6DIL1N", "Extn7OGP",
            "Extn8CallFwd", "Extn9CallWait", "DSS1Consoles", "DSS2Buttons", "DSS3PF", "Hunting", "UCDTable",
            "FloatingNum", "Phantom", "CSStatus", "PS1Primary", "PS2Secondary", "PS3ExtnGroup", "PS4COButtons",
            "PS5TPF", "PS6DIL1N", "PS7OGP", "RZ4621Primary", "RZ4622OGP", "RZ4623Line", "RZ4681Primary", "RZ4682OGP",
            "RZ4683Line", "MSN1DDI", "MSN2Number", "MSN3DayNight", "ISDNStatus", "COLines", "COGroup", "PRISettings",
            "PRIConfig", "DIDFormat", "TIERoute", "TIEControl", "DISAUserCode", "ARSLeadingDigit", "ARSModifyDigits",
            "ARSRoutePlan", "ARSTimeZones", "TRSARSOptions", "TRSDeny", "TRSExceptions", "LCRLeadDigit1",
            "LCRLeadDigit2", "LCRLeadDigit3", "LCRLeadDigit4", "LCRLeadDigit5", "LCRLeadDigit6", "LCRLeadDigit7",
            "LCRLeadDigit8", "LCRTimeCarrier1", "LCRTimeCarrier2", "LCRTimeCarrier3", "LCRTimeCarrier4",
            "LCRTimeCarrier5", "LCRTimeCarrier6", "LCRTimeCarrier7", "LCRTimeCarrier8", "LCRLeadDigit",
            "LCRTimeCarrierV4", "LCROptions", "LCRCarrier", "LCRException", "LCRAuthorize", "AbsMsgs", "AccountCode",
            "ChargeSettings", "ChargeTitle", "COS", "DNSettings", "DoorPhoneCO", "EmergencyDial", "ExpCardP1",
            "ExpCardP2", "FlexNum", "Options", "SYSAddBit", "COSAddBit", "QuickDial", "SMDRPar", "RS232P1", "RS232P2",
            "SpeedDials", "SystemMisc", "Timers", "VMI", "VMPorts", "GainData"};
        // Each tag needs a FormTagCol row whose FormID has a FormDef row.
        QStringList missing;
        for (const QString& tag : tags)
            if (meta->scalar("SELECT count(*) FROM FormTagCol t JOIN FormDef f ON f.FormID = t.FormID WHERE t.FormTag = ?", {tag})
                    .toInt() == 0)
                missing << tag;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        // 95 distinct FormIDs with none above 94 leave only 0 to 94, provided no id is negative.
        QCOMPARE(meta->scalar("SELECT count(DISTINCT FormID) FROM FormDef").toInt(), 95);
        QVERIFY(meta->scalar("SELECT max(FormID) FROM FormDef").toInt() <= 94);
        // A form and the tag that opens it agree exactly, letter case included.
        QCOMPARE(meta->scalar("SELECT count(*) FROM FormDef f WHERE NOT EXISTS (SELECT 1 FROM FormTagCol t "
                              "WHERE t.FormID = f.FormID AND t.FormTag = f.FormName COLLATE BINARY)").toInt(), 0);
        // The program list's special rows are keyed by bracketed numbers stored as text.
        for (const char* number : {"[000]", "[650]", "[651]", "[682]", "[990]", "[991]"})
            QVERIFY2(meta->scalar("SELECT count(*) FROM ProgramList WHERE ProListIndex = ?", {QString(number)}).toInt() > 0, number);
        // Field numbers stop at 760, so 761 lies beyond the field table, as the value-list tests
        // take it to.
        QVERIFY(meta->scalar("SELECT max(ParIndex) FROM FieldDef").toInt() <= 760);
    }

    // The block plan: entries 7 (the link-speed probe) and 8 (read before
    // every number field) exist for every PBX; sizes fit a frame; every field
    // that points at a block points at one the identity has.
    void blockPlanHoldsForEveryIdentity() {
        QStringList faults;
        for (const core::Identity& id : reachableIdentities()) {
            // The same text that nameOf builds.
            const QString name = QString("%1/%2/%3").arg(id.country).arg(id.system).arg(id.version);
            const QString filter = core::identityFilter(id);
            // Entries 7 and 8 each need exactly one BlockDef row with a block number for the
            // identity; having none counts as a fault, and so does having two.
            for (int entry : {7, 8})
                if (meta->scalar(QString("SELECT count(*) FROM BlockDef WHERE BlockArrayID = ? AND BlockNo > 0 AND %1").arg(filter), {entry})
                        .toInt() != 1)
                    faults << name + QString(": entry %1").arg(entry);
            // The identity filter names bare Country, System and Version columns. The text
            // replacements prefix them with f. and b. so one filter can apply to each table of
            // this correlated query. Each row returned is a field whose BlockArrayID has no block
            // for the identity.
            for (const auto& r : meta->query(QString("SELECT DISTINCT f.FieldAbbreviation, f.BlockArrayID FROM FieldDef f WHERE "
                                                     "f.BlockArrayID > 0 AND %1 AND NOT EXISTS (SELECT 1 FROM BlockDef b WHERE "
                                                     "b.BlockArrayID = f.BlockArrayID AND b.BlockNo > 0 AND %2)")
                                                 .arg(QString(filter).replace("Country", "f.Country").replace("System", "f.System").replace("Version", "f.Version"),
                                                      QString(filter).replace("Country", "b.Country").replace("System", "b.System").replace("Version", "b.Version")))
                                     .rows)
                faults << name + ": " + r[0].toString() + " points at missing entry " + r[1].toString();
        }
        // Checked once over all rows, whatever the identity. Block number and data offset must be
        // at most 255, and the offset must fall inside the item when ItemDataSize is set. No count
        // may be negative.
        for (const auto& r : meta->query("SELECT BlockArrayID FROM BlockDef WHERE BlockNo > 255 OR DataOffset > 255 OR "
                                         "(ItemDataSize > 0 AND DataOffset >= ItemDataSize) OR TotalItems < 0 OR SubItemNo < 0").rows)
            faults << "entry " + r[0].toString() + " does not fit a frame";
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 30).join("\n")));
    }

    // Every authored block definition lays out its items as its record
    // format (or its converter) says: values and words per item, byte fields
    // on byte boundaries, bit fields within their bytes.
    void everyBlockDefinitionFitsItsFormat() {
        QStringList faults;
        for (const auto& r : meta->query("SELECT BlockArrayID, BlockNo, TotalItems, ItemDataSize, SubItemNo, RecordFormatDfn, "
                                         "RightToLeft FROM BlockDef").rows) {
            // Copies into an entry only the columns that checkBlockLayout reads; BlockArrayID is
            // used only in the messages.
            core::BlockDefEntry b;
            b.blockNo = r[1].toInt();
            b.totalItems = r[2].toInt();
            b.itemDataSize = r[3].toInt();
            b.subItemNo = r[4].toInt();
            b.recordFormatDfn = r[5].toString();
            b.rightToLeft = r[6].toBool();
            for (const QString& fault : blocks::checkBlockLayout(b)) faults << QString("entry %1: %2").arg(r[0].toInt()).arg(fault);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 30).join("\n")));
    }

    // For every identity: the entries of one block number agree on the size
    // of an item, and every row of every table addresses values inside the
    // blocks its columns point at (the rows go into the blocks as a
    // whole-site write sends them).
    void everyRowAddressesItsBlocks() {
        QStringList faults;
        // One environment serves every identity, and each identity gets a fresh session.
        test::TestEnv env;
        for (const core::Identity& id : reachableIdentities()) {
            // Within one identity, all entries sharing a block number must agree on ItemDataSize.
            for (const auto& r : meta->query(QString("SELECT BlockNo FROM BlockDef WHERE BlockNo > 0 AND %1 GROUP BY BlockNo "
                                                     "HAVING count(DISTINCT ItemDataSize) > 1").arg(core::identityFilter(id))).rows)
                faults << nameOf(id) + QString(": the entries of block %1 differ in ItemDataSize").arg(r[0].toInt());
            auto s = env.session();
            // Loads metadata, identity, field definitions, name lookups and block definitions
            // before the template is opened as the site database.
            s->metaDB = Database::open(metaPath(), Database::Mode::ReadOnly);
            s->site = s->pbx = id;
            s->fieldDefs.initialise(*s->metaDB, id, s->valueLists, s->lang, s->log, s->clock);
            s->lookups.loadParLayFormTag(*s->metaDB);
            s->blockDefs.loadBlockDef(*s->metaDB, id);
            s->siteDB = Database::open(templateOf(id), Database::Mode::ReadOnly);
            for (const QString& table : blocks::blockTables(*s->siteDB)) {
                QStringList columns;
                for (const auto& c : s->siteDB->columns(table)) columns << c.name;
                try {
                    // RowsToBlocks puts every row of the table into its blocks; any Error is
                    // recorded with the identity, and the next table is tried.
                    blocks::readWriteBlock(*s, blocks::RowMode::RowsToBlocks, table, columns);
                } catch (const Error& e) {
                    faults << nameOf(id) + ": " + e.description();
                }
            }
            // Stops after more than 30 faults.
            if (faults.size() > 30) break;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 30).join("\n")));
    }

    // A generator error names its source file and line, and leaves no database behind.
    void generatorReportsTheFaultyLine() {
        QTemporaryDir dir;
        // Works on a copy, so the line appended below never touches the real data folder.
        copyTree(WXA_DATA_SOURCE_DIR, dir.path());
        QFile lang(QDir(dir.path()).filePath("meta/LanguageName.tsv"));
        QVERIFY(lang.open(QIODevice::Append));
        // Appends a row that buildMetadata must reject; the test checks only that the error names
        // the file.
        lang.write("10\tBroken\t2\n");
        lang.close();
        try {
            wxagen::buildMetadata(dir.path(), QDir(dir.path()).filePath("out.dat"));
            // Reached only if buildMetadata did not throw.
            QFAIL("no error");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString(e.what()).contains("LanguageName.tsv:"), e.what());
        }
        // A failed build must leave no output file.
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath("out.dat")));
    }

    // The generator on a small data folder: fields split by the identities
    // their block mapping covers, keys from ranges and jack lists, cell values
    // with placeholders, a table laid out like another.
    void generatorBuildsASmallDataSet() {
        QTemporaryDir dir;
        QDir d(dir.path());
        d.mkpath("meta");
        d.mkpath("site/a");
        d.mkpath("blocks");
        // LanguageName.tsv is the one real file reused; every other file is written below.
        QFile::copy(QString(WXA_DATA_SOURCE_DIR) + "/meta/LanguageName.tsv", d.filePath("meta/LanguageName.tsv"));
        auto write = [&](const QString& file, const QString& text) {
            QFile f(d.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8());
        };
        write("meta/Resource.tsv", "RESID\tLanguage0\n0\tKELB\n");
        // Two list names share one string.
        write("site/a/lists.tsv", "Name\tList\nOnOff\t0=Off,1=On\nSame\t0=Off,1=On\n");
        // PRTON repeats twice. LOCVAL has two rows, for filters S1 and S234, with lengths 2 and 4
        // and defaults x and y. LOCNUM_PKF runs from 1 to 3.
        write("site/a/fields.tsv",
              "Table\tField\tFilter\tType\tLen\tRepeat\tDefault\tMin\tMax\tStyle\tList\tCaption\n"
              "Ports\tPRTJCK_PKF\t\tText\t4\t\t\t\t\t\t\tJack\n"
              "Ports\tPRTNUM\t\tText\t4\t\t\t\t\t\t\tNumber\n"
              "Ports\tPRTON\t\tByte\t\t2\t1\t\t\t2\tSame\tOn\n"
              "Loc\tLOCNUM_PKF\t\tLong\t\t\t\t1\t3\t\t\tLocation\n"
              "Loc\tLOCVAL\tS1\tText\t2\t\tx\t\t\t\t\tValue\n"
              "Loc\tLOCVAL\tS234\tText\t4\t\ty\t\t\t\t\tValue\n");
        // Ports takes its keys from jacks 1..2, and Loc sets a value only for key 2 under S1; the
        // braces are placeholders filled for each key.
        write("site/a/rows.tsv", "Table\tFilter\tKeys\tSet\n"
                                 "Ports\t\tjacks 1..2\tPRTNUM={p}{j:00}\n"
                                 "Loc\tS1\t2\tLOCVAL={i}-{n:000}\n");
        write("site/a/tables.tsv", "Table\tLike\tFilter\nLoc2\tLoc\tS1\n");
        // LOCVAL is mapped to block 9 only under the filter C0 S12.
        write("blocks/blockmap.tsv", "Field\tFilter\tBlock\tBlockPos\tBlockType\nLOCVAL\tC0 S12\t9\t1\t0\n");
        const QString metaOut = d.filePath("m.dat"), tplOut = d.filePath("t.dat");
        wxagen::buildMetadata(dir.path(), metaOut);
        auto m = Database::open(metaOut, Database::Mode::ReadOnly);
        QCOMPARE(m->scalar("SELECT ListItem FROM FieldDef WHERE FieldAbbreviation = 'PRTON'").toInt(), 1);  // one list for one string
        // ParLayCol follows the order of fields.tsv. The repeated PRTON becomes PRTON01_ and
        // PRTON02_, while the two LOCVAL rows share one name.
        QCOMPARE(m->scalar("SELECT group_concat(FieldName) FROM ParLayCol").toString(),
                 QString("PRTJCK_PKF,PRTNUM,PRTON01_,PRTON02_,LOCNUM_PKF,LOCVAL"));
        // LOCVAL: small model mapped in country 0 only, large model mapped on system 2 in country 0 only.
        const auto has = [&](const core::Identity& id, int block, int len) {
            return m->scalar(QString("SELECT count(*) FROM FieldDef WHERE FieldAbbreviation = 'LOCVAL' AND BlockArrayID = ? "
                                     "AND FieldLen = ? AND %1").arg(core::identityFilter(id)), {block, len}).toInt() == 1;
        };
        // Identities are {country, system, version}. {0,1,3} is system 1 in country 0, so it gets
        // block 9 with length 2. {1,1,3} is outside country 0, so it gets no block. {0,2,4} gets
        // block 9 with length 4. {0,4,4} and {5,3,1} fall outside C0 S12 and get block 0.
        QVERIFY(has({0, 1, 3}, 9, 2) && has({1, 1, 3}, 0, 2) && has({0, 2, 4}, 9, 4) && has({0, 4, 4}, 0, 4) && has({5, 3, 1}, 0, 4));
        wxagen::buildTemplate(metaOut, dir.path(), {0, 1, 3}, tplOut);
        auto t = Database::open(tplOut, Database::Mode::ReadOnly);
        QCOMPARE(t->query("SELECT PRTJCK_PKF || ':' || PRTNUM || ':' || PRTON02_ FROM Ports").rows.size(), size_t(4));
        // Keys read as two parts, such as 02-1. PRTNUM={p}{j:00} gives 102 for that key: the
        // second part, then the first part padded to two digits.
        QCOMPARE(t->scalar("SELECT group_concat(PRTJCK_PKF || '=' || PRTNUM, ' ') FROM Ports").toString(),
                 QString("01-1=101 01-2=201 02-1=102 02-2=202"));
        // Loc's keys 1 to 3 take the S1 default x, except key 2, which rows.tsv sets to 2-002.
        // Loc2, laid out like Loc under S1, gets the same values.
        QCOMPARE(t->scalar("SELECT group_concat(LOCNUM_PKF || '=' || LOCVAL, ' ') FROM Loc").toString(), QString("1=x 2=2-002 3=x"));
        QCOMPARE(t->scalar("SELECT group_concat(LOCVAL, ' ') FROM Loc2").toString(), QString("x 2-002 x"));
    }

    // Copies the files, then recurses into each subfolder, creating every target folder first.
    static void copyTree(const QString& from, const QString& to) {
        QDir src(from);
        QDir().mkpath(to);
        for (const QString& f : src.entryList(QDir::Files)) QFile::copy(src.filePath(f), QDir(to).filePath(f));
        for (const QString& d : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) copyTree(src.filePath(d), QDir(to).filePath(d));
    }
};

QTEST_MAIN(TestData)
#include "tst_data.moc"
