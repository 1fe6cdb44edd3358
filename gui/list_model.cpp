#include "gui/list_model.h"

#include <QApplication>
#include <QPalette>
#include <QTimer>

namespace tv {

ListModel::ListModel(ListBox& list, bool paintSelection, QObject* parent)
    : QAbstractListModel(parent), list_(&list), paintSelection_(paintSelection) {
    rows_ = list.listCount();
}

int ListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return leadingRows() + rows_;
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!list_ || !index.isValid()) return {};
    int row = index.row();
    if (row < leadingRows()) {
        if (role == Qt::DisplayRole) return leading_.at(row);
        return {};
    }
    int entry = entryOf(row);
    if (entry >= rows_) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return QString::fromStdString(list_->list(entry));
        case Qt::BackgroundRole:
            if (paintSelection_ && list_->selected(entry))
                return QApplication::palette().brush(QPalette::Active, QPalette::Highlight);
            return {};
        case Qt::ForegroundRole:
            if (paintSelection_ && list_->selected(entry))
                return QApplication::palette().brush(QPalette::Active, QPalette::HighlightedText);
            return {};
        default: return {};
    }
}

void ListModel::scheduleFlush() {
    if (flushQueued_) return;
    flushQueued_ = true;
    QTimer::singleShot(0, this, [this] { flush(); });
}

namespace {
// Insertions and removals in one pass announced one by one before the model
// falls back to one reset (each announcement costs the views a pass over
// their rows).
constexpr int kSingleChanges = 32;
}  // namespace

void ListModel::flush() {
    flushQueued_ = false;
    announced_ = 0;
    if (!list_) return;
    if (stale_) {
        refill();
        return;
    }
    int n = list_->listCount();
    if (n > rows_) {
        beginInsertRows(QModelIndex(), rowOf(rows_), rowOf(n - 1));
        rows_ = n;
        endInsertRows();
    } else if (n < rows_) {
        // Cannot happen through the notifications; keep the views right anyway.
        refill();
    }
}

void ListModel::itemAdded(int entry) {
    if (!list_) return;
    scheduleFlush();
    // Appended (or inserted among the entries not announced yet): the flush
    // announces it.
    if (stale_ || entry >= rows_) return;
    if (++announced_ > kSingleChanges) {
        stale_ = true;
        return;
    }
    beginInsertRows(QModelIndex(), rowOf(entry), rowOf(entry));
    ++rows_;
    endInsertRows();
}

void ListModel::itemRemoved(int entry) {
    if (!list_) return;
    scheduleFlush();
    // A pending entry: the flush counts what is left.
    if (stale_ || entry >= rows_) return;
    if (++announced_ > kSingleChanges) {
        stale_ = true;
        return;
    }
    beginRemoveRows(QModelIndex(), rowOf(entry), rowOf(entry));
    --rows_;
    endRemoveRows();
}

void ListModel::refill() {
    stale_ = false;
    beginResetModel();
    leading_ = pendingLeading_;
    rows_ = list_ ? list_->listCount() : 0;
    endResetModel();
}

void ListModel::entryChanged(int entry) {
    if (!list_ || stale_ || entry < 0 || entry >= rows_) return;
    QModelIndex i = index(rowOf(entry));
    emit dataChanged(i, i);
}

void ListModel::detach() {
    stale_ = false;
    beginResetModel();
    list_ = nullptr;
    rows_ = 0;
    leading_.clear();
    endResetModel();
}

}  // namespace tv
