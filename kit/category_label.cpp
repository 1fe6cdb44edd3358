/*
 * Wraps the core category() for windows: progress goes to the window's label through
 * LabelFeedback, a scope guard restores the label's caption unless too many categories were found,
 * and a failure message appears in a warning box. The VectorData overload reads attribute k of
 * each figure through a lambda.
 */
#include "kit/category_label.h"

#include "kit/label_feedback.h"
#include "platform/app.h"
#include "platform/controls.h"

namespace tv {

namespace {

// Puts the label's caption back however category() ends.
class CaptionKeeper {
public:
    explicit CaptionKeeper(Label* l) : l_(l) {
        if (l_) saved_ = l_->caption();
    }
    ~CaptionKeeper() {
        if (l_) l_->setCaption(saved_);
    }
    // Leaves the label as it is now.
    void dismiss() { l_ = nullptr; }

private:
    Label* l_;
    std::string saved_;
};

}  // namespace

bool category(const std::string& vname, int datan, const std::function<std::string_view(int)>& datavalue,
              Categories& out, int maxn, Label* label, const std::string& missvalue) {
    // Built before the core call, so the caption is saved first and restored on every return path.
    CaptionKeeper keep(label);
    const CategoryResult r =
        category(vname, datan, datavalue, out, maxn, label ? LabelFeedback(*label) : Feedback(), missvalue);
    if (r.tooMany && label) {
        label->setCaption("カテゴリ過多");
        keep.dismiss();
    }
    if (!r) WarningBox(r.message);
    return r.ok;
}

bool category(const VectorData& d, int k, Categories& out, int maxn, Label* label, const std::string& missvalue) {
    return category(
        d.valname(k), d.objn(), [&d, k](int j) { return d.val(j, k); }, out, maxn, label, missvalue);
}

}  // namespace tv
