// Views of the list controls: list boxes and file lists, folder lists, combo
// boxes and drive lists, all over a ListModel of the control's entries.

#include "gui/control_view.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/list_model.h"

namespace tv {

namespace {

// Rows as wide as the widest entry of their list, so that a long entry is
// scrolled to sideways instead of being cut; all rows share one size, which
// keeps the layout of a list of many entries cheap.
class WidestRowDelegate : public QStyledItemDelegate {
public:
    // Holds a reference rather than a copy, so every sizeHint reads the view's current width. The
    // view that owns the int is this delegate's parent.
    WidestRowDelegate(const int& widest, QObject* parent) : QStyledItemDelegate(parent), widest_(widest) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The style's height is kept and only the width grows. A hint 80 wide with widest_ at 240
        // gives 240.
        s.setWidth(std::max(s.width(), widest_));
        return s;
    }

private:
    const int& widest_;
};

// List view whose selection is the control's: rows are coloured from the
// control's flags, and presses go to the control as its events.
class ListWidget : public QListView {
public:
    explicit ListWidget(QWidget* parent) : QListView(parent) {
        // Qt sizes one row and uses that size for all rows, so the delegate has to give every row
        // the same width.
        setUniformItemSizes(true);
        setItemDelegate(new WidestRowDelegate(widest_, this));
        // Qt keeps no selection of its own; only the current row moves.
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    std::function<void(int row, Qt::KeyboardModifiers)> onPress;
    std::function<void(int row)> onDrag;
    std::function<void(int row)> onDouble;
    std::function<void(int row)> onKeyMove;  // the keyboard moved the current row
    std::function<void(int row)> onSpace;
    std::function<void(int row)> onEnter;

    // Moves the current row without raising anything.
    void setCurrentQuietly(const QModelIndex& i, bool scroll) {
        // Stops currentChanged from reporting this move as a keyboard move, even when it runs
        // inside a key press.
        quiet_ = true;
        // An invalid index clears the current row. A valid one without scroll is set with
        // NoUpdate, so no selection flags are touched.
        if (scroll || !i.isValid()) setCurrentIndex(i);
        else selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
        quiet_ = false;
        if (scroll && i.isValid()) scrollTo(i);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        QModelIndex i = indexAt(e->position().toPoint());
        // Qt's own press moves the current row. quiet_ keeps that move from raising onKeyMove.
        quiet_ = true;
        QListView::mousePressEvent(e);
        quiet_ = false;
        // Only a left press on a row reaches the control; presses on empty space or with other
        // buttons are dropped.
        if (i.isValid() && e->button() == Qt::LeftButton && onPress) onPress(i.row(), e->modifiers());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Reports the row under the pointer on every move while the left button is held.
        if (!(e->buttons() & Qt::LeftButton)) return;
        QModelIndex i = indexAt(e->position().toPoint());
        if (i.isValid() && onDrag) onDrag(i.row());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QModelIndex i = indexAt(e->position().toPoint());
        if (i.isValid() && e->button() == Qt::LeftButton && onDouble) onDouble(i.row());
    }
    void keyPressEvent(QKeyEvent* e) override {
        QModelIndex cur = currentIndex();
        // Space and Enter on the current row are used up here, so Qt does not handle them. With no
        // current row or no hook, they go on to Qt.
        if (e->key() == Qt::Key_Space && cur.isValid() && onSpace) {
            onSpace(cur.row());
            return;
        }
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && cur.isValid() && onEnter) {
            onEnter(cur.row());
            return;
        }
        // keyboard_ is set only while Qt handles the key, so only moves made by keys raise
        // onKeyMove.
        keyboard_ = true;
        QListView::keyPressEvent(e);
        keyboard_ = false;
    }
    void currentChanged(const QModelIndex& cur, const QModelIndex& prev) override {
        QListView::currentChanged(cur, prev);
        // A current index that becomes invalid, as when the list empties, raises nothing.
        if (keyboard_ && !quiet_ && cur.isValid() && onKeyMove) onKeyMove(cur.row());
    }

    void rowsInserted(const QModelIndex& parent, int start, int end) override {
        QListView::rowsInserted(parent, start, end);
        widen(start, end);
    }
    void reset() override {
        // Set to zero before Qt's reset, so a refilled list is measured from scratch. An empty
        // model calls widen(0, -1), which measures nothing.
        widest_ = 0;
        QListView::reset();
        if (model()) widen(0, model()->rowCount() - 1);
    }
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override {
        QListView::dataChanged(topLeft, bottomRight, roles);
        // Widths only grow between resets. A shortened or removed entry leaves widest_ as it was.
        widen(topLeft.row(), bottomRight.row());
    }

private:
    // Takes the entries of rows first..last into the width of the rows; a
    // wider one lays the rows out again.
    void widen(int first, int last) {
        // An invalid topLeft gives row -1, which is refused here.
        if (!model() || first < 0) return;
        const QFontMetrics fm = fontMetrics();
        // The margins the style keeps around the text of an item.
        const int pad = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
        int widest = widest_;
        for (int row = first; row <= last; ++row)
            widest = std::max(widest, fm.horizontalAdvance(model()->index(row, 0).data().toString()) + pad);
        // No wider entry means no new layout. Entries of 100 and 140 pixels with pad 6 and widest_
        // 0 give 146 and a delayed relayout.
        if (widest == widest_) return;
        widest_ = widest;
        scheduleDelayedItemsLayout();
    }

    // True only while QListView::keyPressEvent runs.
    bool keyboard_ = false;
    bool quiet_ = false;
    // Read by the delegate through its reference.
    int widest_ = 0;
};

// List box and file list: a list view over the control's entries.
class ListBoxView : public ControlView {
public:
    using ControlView::ControlView;

protected:
    // The unchecked cast relies on makeListView, which makes this view only for list box and file
    // list kinds, and DirView for folder lists.
    ListBox& list() const { return *static_cast<ListBox*>(c_); }

    // The list is the control's whole widget. DirView puts its list inside a box and shares setUp.
    void create(QWidget* parent) override {
        view_ = new ListWidget(parent);
        widget_ = view_;
        setUp(view_);
    }

    // Model and hooks of a list widget (also the folder list's).
    void setUp(ListWidget* view) {
        view_ = view;
        model_ = new ListModel(list(), true, view_);
        view_->setModel(model_);
        // Presses go through the virtual pressed so that DirView can pass over its ".." row.
        view_->onPress = [this](int row, Qt::KeyboardModifiers mods) { pressed(row, mods); };
        view_->onDrag = [this](int row) {
            // Only in single mode (0) does a drag carry the selection along. An entry that is
            // already current raises nothing, so a move within one row fires no event again.
            if (!c_ || list().multiSelect() != 0) return;
            // Rows with no entry, such as DirView's leading "..", map to a negative entry and are
            // skipped.
            int e = model_->entryOf(row);
            if (e >= 0 && e != list().listIndex()) select(e);
        };
        view_->onDouble = [this](int row) { doubleClicked(row); };
        view_->onKeyMove = [this](int row) {
            if (!c_) return;
            int e = model_->entryOf(row);
            if (e < 0) return;
            // Mode 0 selects the entry and mode 2 selects only it. In mode 1 a key move leaves the
            // selection alone, and Space toggles instead.
            if (list().multiSelect() == 0) select(e);
            else if (list().multiSelect() == 2) selectOnly(e);
        };
        view_->onSpace = [this](int row) {
            // Space toggles only in the two multi-select modes.
            if (!c_ || list().multiSelect() == 0) return;
            int e = model_->entryOf(row);
            if (e >= 0) toggle(e);
        };
        view_->onEnter = [this](int row) { entered(row); };
    }

    bool fieldColours() const override { return true; }

    void syncAll() override {
        model_->refill();
        // The current row is shown at once and scrolled to.
        showCurrent(true);
    }

    void update(Prop what, int index) override {
        switch (what) {
            case Prop::ItemAdded: model_->itemAdded(index); break;
            case Prop::ItemRemoved: model_->itemRemoved(index); break;
            case Prop::Items:
                model_->refill();
                // The current row waits one pass, so many Items changes in one handler cost one
                // showCurrent.
                showCurrentLater();
                break;
            case Prop::Selection:
                // Rows are coloured from the control's flags, so a change of selection needs a
                // repaint and no model signal.
                view_->viewport()->update();
                // In single mode the selected entry is the current one, so it is shown too.
                if (list().multiSelect() == 0) showCurrentLater();
                break;
            case Prop::TopIndex:
                model_->flush();
                // index is an entry and rowOf turns it into a row, so leading rows shift it down.
                view_->scrollTo(model_->index(model_->rowOf(index)), QAbstractItemView::PositionAtTop);
                break;
            default: break;
        }
    }

    // The current entry is shown (and scrolled to) once per pass of the event
    // loop: a window that steps a list through many entries pays nothing per
    // step.
    void showCurrentLater() {
        if (currentQueued_) return;
        // At most one call is queued. 500 Selection updates in one handler give a single
        // showCurrent.
        currentQueued_ = true;
        // The timer's context is view_, so the call is dropped if the view is gone first.
        QTimer::singleShot(0, view_, [this] {
            currentQueued_ = false;
            if (c_) showCurrent(true);
        });
    }

    void detach() override {
        ControlView::detach();
        // model_ stays null if create never ran.
        if (model_) model_->detach();
    }

    // The current entry as the view's current row.
    void showCurrent(bool scroll) {
        int cur = list().listIndex();
        if (cur >= 0) {
            model_->flush();
            view_->setCurrentQuietly(model_->index(model_->rowOf(cur)), scroll);
        } else {
            // An entry of -1 clears the view's current row without scrolling.
            view_->setCurrentQuietly(QModelIndex(), false);
        }
    }

    virtual void pressed(int row, Qt::KeyboardModifiers mods) {
        if (!c_) return;
        int e = model_->entryOf(row);
        if (e < 0) return;
        switch (list().multiSelect()) {
            case 0: select(e); break;
            case 1: toggle(e); break;
            default:
                if (mods & Qt::ControlModifier) {
                    toggle(e);
                } else if ((mods & Qt::ShiftModifier) && anchor_ >= 0 && anchor_ < list().listCount()) {
                    // The anchor stays where it was. With anchor 3, a shift press on 7 selects
                    // 3..7, and a following shift press on 1 selects 1..3.
                    selectRange(anchor_, e);
                    return;
                } else {
                    selectOnly(e);
                }
        }
        // Every press except a shift range sets the anchor, in all modes.
        anchor_ = e;
    }
    virtual void doubleClicked(int row) {
        // A double click on a row with no entry raises nothing.
        if (!c_ || model_->entryOf(row) < 0) return;
        ListBox* l = &list();
        fire([l] { l->DblClick(); });
    }
    // List boxes do nothing on Enter; DirView opens the entry.
    virtual void entered(int row) { (void)row; }

    void select(int e) {
        ListBox* l = &list();
        fire([l, e] { l->setListIndex(e); });
    }
    void toggle(int e) {
        ListBox* l = &list();
        fire([l, e] { l->setSelected(e, !l->selected(e)); });
    }
    void selectOnly(int e) {
        ListBox* l = &list();
        fire([l, e] {
            // All other entries are cleared before e is set. Only the entries that are selected
            // get a setSelected call.
            for (int j = 0; j < l->listCount(); ++j)
                if (j != e && l->selected(j)) l->setSelected(j, false);
            l->setSelected(e, true);
        });
    }
    void selectRange(int from, int to) {
        ListBox* l = &list();
        // The range is inclusive and works in either order.
        if (from > to) std::swap(from, to);
        fire([l, from, to] {
            for (int j = 0; j < l->listCount(); ++j) {
                bool in = j >= from && j <= to;
                // Only entries whose state differs are changed, so each one gets at most one call.
                // listCount is read when the handler runs.
                if (l->selected(j) != in) l->setSelected(j, in);
            }
        });
    }

    ListWidget* view_ = nullptr;
    ListModel* model_ = nullptr;
    // -1 until the first press.
    int anchor_ = -1;
    bool currentQueued_ = false;
};

// Folder list: the path above a list of its subfolders, ".." first; a double
// click (or Enter) on an entry moves the path there.
class DirView : public ListBoxView {
public:
    using ListBoxView::ListBoxView;

protected:
    DirListBox& dir() const { return *static_cast<DirListBox*>(c_); }

    void create(QWidget* parent) override {
        // The box holds the path label above the list.
        box_ = new QWidget(parent);
        auto* layout = new QVBoxLayout(box_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(1);
        path_ = new QLabel(box_);
        path_->setTextFormat(Qt::PlainText);
        auto* view = new ListWidget(box_);
        layout->addWidget(path_);
        // The list takes all the spare height, so the label keeps its own.
        layout->addWidget(view, 1);
        // The box is the control's widget, so its geometry covers both label and list; view_ is
        // set by setUp.
        widget_ = box_;
        // The folder list takes its place in the tab order as one control
        // and hands the focus to its entries.
        box_->setFocusPolicy(view->focusPolicy());
        box_->setFocusProxy(view);
        setUp(view);
        win_.watch(view, this);
    }

    void syncAll() override {
        // The leading ".." row is left out only when the path is exactly "/". It is set before the
        // refill so that rows line up with entries.
        model_->setLeadingRows(dir().path() == "/" ? QStringList() : QStringList{QStringLiteral("..")});
        ListBoxView::syncAll();
        showPath();
    }

    void update(Prop what, int index) override {
        if (what == Prop::Items) {
            // The leading rows are set again before the base refills for Items.
            model_->setLeadingRows(dir().path() == "/" ? QStringList() : QStringList{QStringLiteral("..")});
        }
        ListBoxView::update(what, index);
        // The elided text depends on both the path and the width, so it is redrawn on all three
        // changes.
        if (what == Prop::Path || what == Prop::Items || what == Prop::Geometry) showPath();
    }

    void showPath() {
        QString p = qs(dir().path());
        path_->setToolTip(p);
        // The text keeps its end and drops its start. A 120-pixel control gives 116 pixels of
        // text, never less than 10, with the full path in the tooltip.
        int w = std::max(10, pxX(c_->width()) - 4);
        path_->setText(path_->fontMetrics().elidedText(p, Qt::ElideLeft, w));
    }

    void pressed(int row, Qt::KeyboardModifiers mods) override {
        if (model_->entryOf(row) < 0) return;  // ".": opened by a double click
        ListBoxView::pressed(row, mods);
    }
    void doubleClicked(int row) override { open(row); }
    void entered(int row) override { open(row); }

    void open(int row) {
        if (!c_) return;
        int e = model_->entryOf(row);
        DirListBox* d = &dir();
        // The ".." row gives path + "/..". From "/home" the entry "docs" gives "/home/docs", while
        // from "/" the entry "usr" gives "/usr" and not "//usr".
        std::string target = e < 0 ? d->path() + "/.." : (d->path() == "/" ? "" : d->path()) + "/" + d->list(e);
        fire([d, target] { d->setPath(target); });
    }

private:
    QWidget* box_ = nullptr;
    QLabel* path_ = nullptr;
};

// Combo box and drive list: a combo over the control's entries.
class ComboView : public ControlView {
public:
    using ControlView::ControlView;

protected:
    ListBox& list() const { return *static_cast<ListBox*>(c_); }
    // Style 0 can be typed into; any other style chooses from the list only.
    virtual bool editable() const { return static_cast<ComboBox*>(c_)->style() == 0; }

    void create(QWidget* parent) override {
        combo_ = new QComboBox(parent);
        widget_ = combo_;
        model_ = new ListModel(list(), false, combo_);
        combo_->setModel(model_);
        // Typed text never adds an entry; it goes to the control as its text.
        combo_->setInsertPolicy(QComboBox::NoInsert);
        // The size is the control's: no pass over every entry for a size hint.
        combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo_->setMaxVisibleItems(20);
        if (auto* v = qobject_cast<QListView*>(combo_->view())) v->setUniformItemSizes(true);
        combo_->setEditable(editable());
        if (combo_->lineEdit()) {
            // With no completer, textEdited hands on exactly the text that was typed.
            combo_->setCompleter(nullptr);
            win_.watch(combo_->lineEdit(), this);
            // textEdited comes only from the user, so the setEditText in showState does not echo
            // back.
            QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, [this](const QString& text) {
                if (!c_) return;
                auto* cb = static_cast<ComboBox*>(c_);
                std::string t = ss(text);
                fireAndSync([cb, t] { cb->setText(t); });
            });
        }
        // activated comes only from a user's choice, never from setCurrentIndex in code.
        QObject::connect(combo_, &QComboBox::activated, [this](int row) {
            if (!c_) return;
            chosen(row);
        });
        // Each insertion reasserts the control's current entry and text over any pick Qt made. The
        // connection is kept so that detach can cut it.
        flushHook_ = QObject::connect(model_, &QAbstractItemModel::rowsInserted, [this] {
            if (c_) showState();
        });
    }

    virtual void chosen(int row) {
        ListBox* l = &list();
        fireAndSync([l, row] { l->setListIndex(row); });
    }
    virtual std::string text() const { return static_cast<ComboBox*>(c_)->text(); }

    bool fieldColours() const override { return true; }

    void syncAll() override {
        model_->refill();
        showState();
    }

    // The current entry and text (Qt picks an entry of its own when a list
    // gets its first entries).
    void showState() {
        // Blocks the combo's signals while it is set from the control, so changes made from code
        // do not come back as events.
        QSignalBlocker block(combo_);
        // An index of -1 leaves the combo with no current entry.
        if (combo_->currentIndex() != list().listIndex()) combo_->setCurrentIndex(list().listIndex());
        if (combo_->isEditable() && combo_->currentText() != qs(text())) combo_->setEditText(qs(text()));
    }

    void update(Prop what, int index) override {
        switch (what) {
            case Prop::ItemAdded: model_->itemAdded(index); break;
            case Prop::ItemRemoved:
                model_->itemRemoved(index);
                // Removing an entry can shift Qt's current index, so the state is set again.
                showState();
                break;
            case Prop::Items: syncAll(); break;
            case Prop::Selection:
            case Prop::Text:
            case Prop::Value:
                model_->flush();
                showState();
                break;
            default: break;
        }
    }

    void detach() override {
        ControlView::detach();
        // Cut before the model is detached, so later insertions do not call showState.
        QObject::disconnect(flushHook_);
        if (model_) model_->detach();
    }

    QComboBox* combo_ = nullptr;
    ListModel* model_ = nullptr;
    QMetaObject::Connection flushHook_;
};

class DriveView : public ComboView {
public:
    using ComboView::ComboView;

protected:
    // A drive list is never typed into, whatever its style.
    bool editable() const override { return false; }
    void chosen(int row) override {
        auto* d = static_cast<DriveListBox*>(c_);
        // The chosen row is taken as an entry index and passed on as a drive name.
        std::string drive = d->list(row);
        fireAndSync([d, drive] { d->setDrive(drive); });
    }
    std::string text() const override { return static_cast<DriveListBox*>(c_)->drive(); }
};

}  // namespace

std::unique_ptr<ControlView> makeListView(FormWindow& w, Control& c) {
    switch (c.kind()) {
        case ControlKind::ListBox:
        case ControlKind::FileListBox: return std::make_unique<ListBoxView>(w, c);
        case ControlKind::ComboBox: return std::make_unique<ComboView>(w, c);
        case ControlKind::DriveListBox: return std::make_unique<DriveView>(w, c);
        case ControlKind::DirListBox: return std::make_unique<DirView>(w, c);
        // Any other kind gets no view here.
        default: return nullptr;
    }
}

}  // namespace tv
