#pragma once

#include <QHeaderView>

namespace wxa::forms {

// The heading row of a programming grid: each column's heading, and above
// it, once across every run of neighbouring columns that share one, the
// group heading (Qt::UserRole of the model's header data).
class GroupHeader final : public QHeaderView {
public:
    explicit GroupHeader(QWidget* parent = nullptr);

    // The height of the band that holds the group headings; 0 without groups.
    int bandHeight() const;
    // The width a group's text needs across its columns.
    int groupTextWidth(const QString& group) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QString groupOf(int logicalIndex) const;
    QString headingOf(int logicalIndex) const;
};

}  // namespace wxa::forms
