/*
 * Draws a two-tier column header: each section paints its own heading in the lower part and, in a
 * band above it, its slice of a group heading that spans the run of neighbouring visible columns
 * sharing that group. The group and heading texts come from the model's header data under
 * Qt::UserRole and Qt::UserRole + 1, so the band and the section sizes follow the model.
 * bandHeight is worked out anew on every size and paint request, and every section reserves that
 * same band height at its top.
 */
#include "GridHeader.h"

#include <QPainter>

namespace wxa::forms {

GroupHeader::GroupHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setDefaultAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    setSectionsClickable(false);
}

QString GroupHeader::groupOf(int logicalIndex) const {
    return model() ? model()->headerData(logicalIndex, Qt::Horizontal, Qt::UserRole).toString() : QString();
}

int GroupHeader::bandHeight() const {
    if (!model()) return 0;
    int lines = 0;
    // The deepest group over the visible columns sets the band: a group "A\nB" counts 2 lines, and
    // an empty group counts 0.
    for (int c = 0; c < model()->columnCount(); ++c)
        if (!isSectionHidden(c)) lines = qMax(lines, int(groupOf(c).isEmpty() ? 0 : groupOf(c).count(QLatin1Char('\n')) + 1));
    // With 2 lines and a font height of 15 the band is 2 × 15 + 6 = 36; with no visible group it
    // is 0, and paintSection draws no band.
    return lines == 0 ? 0 : lines * fontMetrics().height() + 6;
}

int GroupHeader::groupTextWidth(const QString& group) const {
    int width = 0;
    for (const QString& line : group.split(QLatin1Char('\n'))) width = qMax(width, fontMetrics().horizontalAdvance(line));
    return width + 12;
}

QString GroupHeader::headingOf(int logicalIndex) const {
    return model() ? model()->headerData(logicalIndex, Qt::Horizontal, Qt::UserRole + 1).toString() : QString();
}

QSize GroupHeader::sectionSizeFromContents(int logicalIndex) const {
    const QStringList lines = headingOf(logicalIndex).split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines) width = qMax(width, fontMetrics().horizontalAdvance(line));
    // The height includes the band, so every heading sits below it: a two-line heading with font
    // height 15 under a band of 21 gives 2 × 15 + 8 + 21 = 59.
    return {width + 12, int(lines.size()) * fontMetrics().height() + 8 + bandHeight()};
}

void GroupHeader::paintSection(QPainter* painter, const QRect& rect, int section) const {
    const int band = bandHeight();
    {
        painter->save();
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        // The heading is drawn only below the band, leaving the band's strip for the group box.
        opt.rect = rect.adjusted(0, band, 0, 0);
        opt.section = section;
        opt.text = headingOf(section);
        opt.textAlignment = Qt::AlignCenter;
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
    }
    if (band == 0) return;
    const QString group = groupOf(section);
    // The run of neighbouring visible columns that share this group.
    const int visual = visualIndex(section);
    int first = visual, last = visual;
    // An empty group keeps first and last at this section, so it gets a blank band box of its own
    // width.
    if (!group.isEmpty()) {
        for (int v = visual - 1; v >= 0; --v) {
            const int l = logicalIndex(v);
            if (isSectionHidden(l)) continue;
            if (groupOf(l) != group) break;
            first = v;
        }
        for (int v = visual + 1; v < count(); ++v) {
            const int l = logicalIndex(v);
            if (isSectionHidden(l)) continue;
            if (groupOf(l) != group) break;
            last = v;
        }
    }
    // The band box spans from the left edge of the run's first section to the right edge of its
    // last.
    const int left = sectionViewportPosition(logicalIndex(first));
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    const QRect span(left, rect.top(), right - left, band);
    painter->save();
    // Each section paints the whole span but is clipped to its own width of the band, so the
    // neighbours' slices join into one box with the group text centred once across it.
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), band));
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = span;
    opt.section = section;
    opt.text.clear();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    if (!group.isEmpty()) painter->drawText(span, Qt::AlignCenter, group);
    painter->restore();
}

}  // namespace wxa::forms
