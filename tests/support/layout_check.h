// A window as the desktop program draws it: every control inside its window
// or frame, no two siblings over each other (frames and controls without a
// face aside), every caption with room for its text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/menus.h"
#include "platform/form.h"

namespace tv::testing {

// Records a failure for each control that leaves its container, each pair of siblings that cover
// each other, and each caption without room for its text. The form's class name is attached to
// every failure through SCOPED_TRACE.
inline void ExpectLayoutFits(const Form& f) {
    SCOPED_TRACE(f.className());
    // Serial ports and timers have no face, so they are left out of both the bounds check and the
    // overlap check.
    auto faceless = [](const Control* c) {
        return c->kind() == ControlKind::SerialPort || c->kind() == ControlKind::Timer;
    };
    const std::vector<Control*>& all = f.controls();
    for (const Control* c : all) {
        if (faceless(c)) continue;
        // A control with a container is measured against that container's size; a top-level
        // control is measured against the form's width less 120 and its height less 480.
        const int outerW = c->container() ? c->container()->width() : f.width() - 120;
        const int outerH = c->container() ? c->container()->height() : f.height() - 480;
        EXPECT_GE(c->left(), 0) << c->name();
        EXPECT_GE(c->top(), 0) << c->name();
        EXPECT_LE(c->left() + c->width(), outerW) << c->name();
        EXPECT_LE(c->top() + c->height(), outerH) << c->name();
        const std::string& text = c->caption();
        switch (c->kind()) {
            case ControlKind::Label:
                EXPECT_GE(c->height(), WrappedHeightTwips(text, c->width(), c->fontSize())) << c->name() << " " << text;
                break;
            case ControlKind::CommandButton:
                EXPECT_GE(c->width(), TextWidthTwips(text, c->fontSize()) + 240) << c->name() << " " << text;
                break;
            case ControlKind::CheckBox:
            case ControlKind::OptionButton:
                EXPECT_GE(c->width(), TextWidthTwips(text, c->fontSize()) + 300) << c->name() << " " << text;
                break;
            default: break;
        }
    }
    // Each unordered pair is tested once because j starts after i.
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            const Control* a = all[i];
            const Control* b = all[j];
            // Only siblings are compared, meaning controls that share the same container.
            if (a->container() != b->container() || faceless(a) || faceless(b)) continue;
            if (a->kind() == ControlKind::Frame || b->kind() == ControlKind::Frame) continue;
            // The comparisons are strict, so controls that only touch do not count as overlapping.
            // For example, a at left 0 with width 100 and b at left 100 give 100 < 100, which is
            // false, so there is no overlap.
            const bool overlap = a->left() < b->left() + b->width() && b->left() < a->left() + a->width() &&
                                 a->top() < b->top() + b->height() && b->top() < a->top() + a->height();
            EXPECT_FALSE(overlap) << a->name() << " and " << b->name();
        }
}

}  // namespace tv::testing
