// The system map: its buttons take the width their captions need, in any
// language, and keep the shape of the drawing.
#include "WindowShot.h"
#include "shell/SystemMap.h"

#include <QPushButton>
#include <QTest>

using wxa::shell::SystemMap;

class TestSystemMap : public QObject {
    Q_OBJECT

    static void verifyCaptionsFit(SystemMap& map) {
        for (int i = 0; i < SystemMap::ButtonCount; ++i) {
            const QPushButton* b = map.button(i);
            const int need = b->fontMetrics().horizontalAdvance(b->text());
            QVERIFY2(need < b->width() - 4, qPrintable(b->text()));
            QVERIFY2(b->fontMetrics().height() <= b->height(), qPrintable(b->text()));
            // Every button lies inside the map.
            const QRect at(b->mapTo(&map, QPoint(0, 0)), b->size());
            QVERIFY2(at.right() < map.minimumWidth() && at.bottom() < map.height(), qPrintable(b->text()));
        }
    }

private slots:
    void captionsFitTheirButtons() {
        SystemMap map;
        map.show();
        verifyCaptionsFit(map);
        // Longer captions, as another language gives them: the map grows.
        const int width = map.minimumWidth();
        map.button(3)->setText("Flexible Numbering Plan, all groups");
        map.button(15)->setText("Mehrfachrufnummernzuweisung");
        map.button(17)->setText("Amtsleitungen und Bündel");
        map.hide();
        map.show();
        verifyCaptionsFit(map);
        QVERIFY(map.minimumWidth() > width);
        // Columns do not overlap.
        QVERIFY(map.button(15)->geometry().right() < map.button(17)->geometry().left());
        QVERIFY(map.button(7)->geometry().right() < map.button(11)->geometry().left());
        if (!wxa::test::shotsFolder().isEmpty()) {
            map.resize(map.minimumWidth(), map.height());
            wxa::test::windowShot(map, "map");
        }
    }
};

QTEST_MAIN(TestSystemMap)
#include "tst_systemmap.moc"
