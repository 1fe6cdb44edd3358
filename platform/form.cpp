/*
 * Keeps a window's state (caption, geometry, state, background picture, files taken) and its
 * controls, in declaration order and by name. Each setter reports the changed property to the one
 * observer, if set. The RunToken pair of beginRun and the token's destructor guards against
 * overlapping runs. Option buttons clear their group siblings through clearOptionGroup.
 */
#include "platform/form.h"

#include <algorithm>

#include "platform/app.h"
#include "platform/picture.h"

namespace tv {

Form::Form(std::string className) : className_(std::move(className)), caption_(className_) {}

Form::~Form() {
    // Controls are members of the derived class and are gone by now; forget them.
    for (auto* c : controls_) (void)c;
    controls_.clear();
    byName_.clear();
}

void Form::notify(Prop what) {
    if (observer_) observer_->formChanged(*this, what);
}

void Form::setCaption(const std::string& c) {
    // Setting the same caption again sends no notification.
    if (caption_ == c) return;
    caption_ = c;
    notify(Prop::Caption);
}

void Form::setSize(int width, int height) {
    width_ = width;
    height_ = height;
    notify(Prop::Geometry);
}

void Form::move(int left, int top) {
    left_ = left;
    top_ = top;
    notify(Prop::Geometry);
}

void Form::setWindowState(int s) {
    // Any state outside 0 to 2 is stored as 0; for example, 5 becomes normal.
    if (s < 0 || s > 2) s = 0;
    windowState_ = s;
    notify(Prop::Value);
}

bool Form::loadPicture(const std::string& bmpPath) {
    RgbSurface img;
    // If the BMP cannot be read, the previous picture and its size stay, and no notification is
    // sent.
    if (!ReadBmp24(bmpPath, img)) return false;
    picture_ = bmpPath;
    pictureWidth_ = img.width;
    pictureHeight_ = img.height;
    notify(Prop::Picture);
    return true;
}

Control* Form::control(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

void Form::letEventsThrough() { DoEvents(); }

void Form::disableInputsExcept(const Control& keep) {
    for (Control* c : controls_) {
        if (c == &keep) continue;
        switch (c->kind()) {
            case ControlKind::CommandButton:
            case ControlKind::TextBox:
            case ControlKind::ListBox:
            case ControlKind::OptionButton:
            case ControlKind::CheckBox:
            case ControlKind::PictureBox: c->setEnabled(false); break;
            default: break;
        }
    }
}

void Form::show() { App::instance().show(className_); }

void Form::unload() { App::instance().unload(*this); }

void Form::noteFileTaken(const std::string& path) {
    if (path.empty()) return;
    // An empty path is ignored, and a path already listed is kept only once.
    if (std::find(filesTaken_.begin(), filesTaken_.end(), path) == filesTaken_.end()) filesTaken_.push_back(path);
}

Form::RunToken::~RunToken() {
    // A moved-from or refused token holds null, so only the token that set running_ clears it.
    if (form_) form_->running_ = false;
}

void Form::refreshFileLists(bool always) {
    for (Control* c : controls_)
        if (auto* files = dynamic_cast<FileListBox*>(c)) files->update(always);
}

Form::RunToken Form::beginRun() {
    // A second run while one is active gets an empty token, which tests false.
    if (running_) return RunToken();
    running_ = true;
    return RunToken(this);
}

void Form::registerControl(Control* c) {
    controls_.push_back(c);
    // A later control with the same name replaces the map entry, so control() then returns that
    // one.
    byName_[c->name()] = c;
}

void Form::unregisterControl(Control* c) {
    auto it = std::find(controls_.begin(), controls_.end(), c);
    if (it != controls_.end()) controls_.erase(it);
    auto n = byName_.find(c->name());
    // The name entry is erased only if it still points to this control, so another control
    // registered under the same name keeps its entry.
    if (n != byName_.end() && n->second == c) byName_.erase(n);
}

void Form::clearOptionGroup(OptionButton* except) {
    for (auto* c : controls_) {
        if (c == except || c->kind() != ControlKind::OptionButton) continue;
        // The group is the container: only option buttons sharing except's container are cleared,
        // so except must not be null.
        if (c->container() != except->container()) continue;
        static_cast<OptionButton*>(c)->clearSilently();
    }
}

}  // namespace tv
