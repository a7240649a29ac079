#pragma once

#include "Captions.h"

#include <QHash>
#include <QTableView>

namespace wxa::i18n {

// A table view whose column headings and group titles come from the captions
// table while its form loads, before the form has built its columns: the
// form asks for them as it builds each column.
class CaptionedTableView : public QTableView, public CaptionedGrid {
public:
    using QTableView::QTableView;

    void setColumnHeading(int column, const QString& text) override { headings_.insert(column, text); }
    void setColumnGroup(int column, const QString& text) override { groups_.insert(column, text); }

    bool hasHeading(int column) const { return headings_.contains(column); }
    QString heading(int column) const { return headings_.value(column); }
    QString group(int column) const { return groups_.value(column); }

private:
    QHash<int, QString> headings_;
    QHash<int, QString> groups_;
};

}  // namespace wxa::i18n
