// The tab order of a form window and the focus a window gives when it opens.
#include <vector>

#include <QTimer>
#include <QWidget>

#include "gui/control_view.h"
#include "platform/reading_order.h"

namespace tv {

// Rebuilds tabStops_ from scratch in the controls' reading order, keeping only controls that have
// a widget that can take the focus, and links each stop to the next in Qt's tab chain; a form with
// no such controls leaves the list empty.
void FormWindow::orderFocus() {
    tabStops_.clear();
    if (!form_) return;
    for (Control* c : ControlsInReadingOrder(form_->controls())) {
        QWidget* w = widgetOf(*c);
        if (w && w->focusPolicy() != Qt::NoFocus) tabStops_.push_back(w);
    }
    for (std::size_t i = 1; i < tabStops_.size(); ++i) QWidget::setTabOrder(tabStops_[i - 1], tabStops_[i]);
}

void FormWindow::reorderFocusLater() {
    if (reorderQueued_) return;
    reorderQueued_ = true;
    // Many moves in one pass queue a single rebuild on the next turn of the event loop; the flag
    // drops before orderFocus runs, so later moves queue again.
    QTimer::singleShot(0, this, [this] {
        reorderQueued_ = false;
        orderFocus();
    });
}

void FormWindow::focusFirst() {
    if (!form_) return;
    for (QWidget* w : tabStops_)
        if (w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

void FormWindow::parkFocus(QWidget* w) {
    parked_ = w;
    setFocus(Qt::OtherFocusReason);
}

bool FormWindow::takeParkedFocus(QWidget* w) {
    if (!parked_ || parked_ != w) return false;
    parked_ = nullptr;
    // The focus goes back only while the window still holds what parkFocus gave it, or nothing has
    // the focus.
    return focusWidget() == this || !focusWidget();
}

}  // namespace tv
