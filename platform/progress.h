// Progress reporting of long routines: a routine reports a text (" 12 %",
// "読込 45%") through a Progress; a window's Progress writes it into its label
// and yields to the message loop.
#pragma once

#include <functional>
#include <string>

namespace tv {

class Label;

class Progress {
public:
    Progress() = default;
    explicit Progress(std::function<void(const std::string&)> fn) : fn_(std::move(fn)) {}
    // Writes into the label and yields (DoEvents) after each update.
    static Progress toLabel(Label& label);
    void operator()(const std::string& text) const {
        if (fn_) fn_(text);
    }
    explicit operator bool() const { return static_cast<bool>(fn_); }

private:
    std::function<void(const std::string&)> fn_;
};

}  // namespace tv
