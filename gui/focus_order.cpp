// The tab order of a form window and the focus a window gives when it opens.
#include <algorithm>
#include <vector>

#include <QWidget>

#include "gui/control_view.h"

namespace tv {

void FormWindow::orderFocus() {
    // Rows are bands of 120 twips (about one text line's leading), so that
    // controls that sit side by side a little out of line still count as
    // one row; along a row, from the left.
    struct Stop {
        int row, left;
        QWidget* widget;
    };
    std::vector<Stop> stops;
    for (const auto& v : views_) {
        Control* c = v->control();
        QWidget* w = v->widget();
        if (!c || !w || w->focusPolicy() == Qt::NoFocus) continue;
        int top = c->top(), left = c->left();
        for (Control* box = c->container(); box; box = box->container()) {
            top += box->top();
            left += box->left();
        }
        stops.push_back({top / 120, left, w});
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop& a, const Stop& b) { return a.row != b.row ? a.row < b.row : a.left < b.left; });
    for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1].widget, stops[i].widget);
    tabStops_.clear();
    for (const Stop& s : stops) tabStops_.push_back(s.widget);
}

void FormWindow::focusFirst() {
    if (!form_) return;
    for (QWidget* w : tabStops_)
        if (w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

}  // namespace tv
