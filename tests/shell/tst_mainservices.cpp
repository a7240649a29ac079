// The main window's commands of the PBX's own services over the simulated
// PBX: the clock window only on line, the portable-station windows only
// with no other window open, and the SMDR terminal logging off first.
#include "MainRig.h"
#include "blocks/BlockImages.h"
#include "online/TimeDateWindow.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace wxa;
using shell::MainWindow;

class TestMainServices : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainRig> rig;
    MainWindow* w = nullptr;

    core::Session& s() { return rig->s(); }
    pbxsim::Simulator& pbx() { return rig->pbx; }
    ScriptedPrompts& prompts() { return rig->env.prompts; }
    QList<QList<int>> shown() { return prompts().shownIds(); }

    void connectToPbx() {
        QVERIFY(rig->connect());
        prompts().shown.clear();
    }
    // Runs when the next modal window is up: what it was, then closes it.
    QStringList modalSeen;
    bool watchingModal = false;
    void closeNextModal() {
        watchingModal = true;
        QTimer::singleShot(0, this, [this] {
            if (!watchingModal) return;
            QWidget* m = QApplication::activeModalWidget();
            // The progress window of a read closes by itself.
            if (!m || m->objectName() == QLatin1String("frmProgression")) return closeNextModal();
            watchingModal = false;
            modalSeen << m->objectName();
            m->close();
        });
    }

private slots:
    void init() {
        // The overview counts as an open window for the portable-station
        // commands: the rig starts without it.
        rig = std::make_unique<test::MainRig>();
        w = rig->win.get();
        QVERIFY(w);
        modalSeen.clear();
        watchingModal = false;
    }
    void cleanup() {
        w = nullptr;
        rig.reset();
    }

    void timeDateOnlyOnLine() {
        w->fileNew();
        prompts().shown.clear();
        w->menuItem(QStringLiteral("mnuTimeDate"))->trigger();
        QCOMPARE(shown(), (QList<QList<int>>{{2959, 2958}}));
        
        connectToPbx();
        closeNextModal();
        w->menuItem(QStringLiteral("mnuTimeDate"))->trigger();
        QCOMPARE(modalSeen, QStringList{"frmTimeDate"});
        QCOMPARE(pbx().requests().last().command, 3);  // the clock read at activation
        QVERIFY(shown().isEmpty());
    }

    // Interactive mode: the registration window opens once the PBX said
    // it has portable stations; both portable-station windows refuse while
    // a form is open.
    void portableStationWindows() {
        connectToPbx();
        w->interactiveMode();
        QVERIFY(s().interactiveMode);
        prompts().shown.clear();

        closeNextModal();
        w->menuItem(QStringLiteral("mnuPSReg"))->trigger();
        QCOMPARE(modalSeen, QStringList{"frmPSReg"});
        modalSeen.clear();

        QVERIFY(test::loadTemplateA(*w, QStringLiteral("Extn1Primary")));
        prompts().shown.clear();
        w->menuItem(QStringLiteral("mnuPSReg"))->trigger();
        w->menuItem(QStringLiteral("mnuPSDataClear"))->trigger();
        QCOMPARE(shown(), (QList<QList<int>>{{2928, 2931}, {2928, 2931}}));
        QVERIFY(modalSeen.isEmpty());

        QVERIFY(w->closeAllForms());
        closeNextModal();
        w->menuItem(QStringLiteral("mnuPSDataClear"))->trigger();
        QCOMPARE(modalSeen, QStringList{"frmPSDataClear"});
    }

    // A PBX whose system settings say it has no portable stations: the
    // registration window does not open.
    void pbxWithoutPortableStations() {
        connectToPbx();
        constexpr int SystemSettings = 56;
        core::BlockDefEntry& e = s().blockDefs.at(SystemSettings);
        blocks::BlockImages images(s());
        images.decode(SystemSettings, pbx().image().bytes(e.blockNo, e.dataItemNo, e.dataOffset, e.totalItems * e.itemDataSize));
        e.values[3] = QStringLiteral("255");  // SYSPRMCS
        pbx().image().write(e.blockNo, e.dataItemNo, e.dataOffset, images.encode(SystemSettings, blocks::WriteJob::WholeSite));
        w->interactiveMode();
        prompts().shown.clear();

        closeNextModal();
        w->menuItem(QStringLiteral("mnuPSReg"))->trigger();
        QCOMPARE(shown(), (QList<QList<int>>{{2961, 2960}}));
        QVERIFY(modalSeen.isEmpty());
        watchingModal = false;
    }

    // The terminal takes over the line: on line, the program logs off first.
    void smdrMonitorLogsOffFirst() {
        connectToPbx();
        closeNextModal();
        w->menuItem(QStringLiteral("mnuSMDRMonitor"))->setVisible(true);  // the program never shows it
        w->menuItem(QStringLiteral("mnuSMDRMonitor"))->trigger();
        QVERIFY(!s().onLine);
        QCOMPARE(pbx().requests().last().command, 11);
        QCOMPARE(modalSeen, QStringList{"frmTerminal"});
        QVERIFY(w->isEnabled());
    }
};

QTEST_MAIN(TestMainServices)
#include "tst_mainservices.moc"
