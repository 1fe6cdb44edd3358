// The entries of a list control as a Qt item model, read straight from the
// control (no copy of the texts). Entries appended by the window are announced
// to the views in batches from the event loop, so that filling a list with
// hundreds of thousands of entries costs one notification per batch instead of
// one per entry. The first few insertions and removals elsewhere in one pass
// of the event loop are announced one by one; past those, the model is reset
// once at the end of the pass. A replaced list resets the model.
#pragma once

#include <QAbstractListModel>
#include <QString>

#include "platform/controls.h"

namespace tv {

class ListModel : public QAbstractListModel {
public:
    // `paintSelection`: the model's selection flags colour the rows (list
    // views draw the selection from the control, not from Qt's own selection).
    ListModel(ListBox& list, bool paintSelection, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Rows shown before the entries (the ".." of a folder list); set by
    // refill().
    void setLeadingRows(QStringList rows) { pendingLeading_ = std::move(rows); }
    int leadingRows() const { return static_cast<int>(leading_.size()); }
    int rowOf(int entry) const { return entry + leadingRows(); }
    int entryOf(int row) const { return row - leadingRows(); }

    // Changes of the control, as its observer reports them.
    void itemAdded(int entry);
    void itemRemoved(int entry);
    void refill();
    void entryChanged(int entry);
    // Brings the views up to the control: announces pending entries, or
    // resets the model after many changes.
    void flush();

    // The control is gone: the model shows nothing more.
    void detach();
    bool attached() const { return list_ != nullptr; }

private:
    void scheduleFlush();

    ListBox* list_;
    bool paintSelection_;
    int rows_ = 0;  // entries announced to the views
    bool flushQueued_ = false;
    bool stale_ = false;  // too many changes this pass: reset at the flush
    int announced_ = 0;   // changes announced one by one this pass
    QStringList leading_;
    QStringList pendingLeading_;
};

}  // namespace tv
