#pragma once
// Test helper: counts the items a list view lays out. Qt asks the item delegate for an item's size each time it
// places that item, so the count of size requests is the count of items laid out.
#include <QAbstractItemView>
#include <QStyledItemDelegate>

class LayoutCounter : public QStyledItemDelegate {
public:
    explicit LayoutCounter(QAbstractItemView& view) : QStyledItemDelegate(&view) { view.setItemDelegate(this); }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        ++itemsLaidOut;
        return QStyledItemDelegate::sizeHint(option, index);
    }

    mutable int itemsLaidOut = 0;
};
