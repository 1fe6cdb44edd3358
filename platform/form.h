// Form: a window of the system. A window class derives from Form, declares its
// controls as members (constructed with `this`), places them in its
// constructor, binds their events to its handlers, and sets its defaults in
// Form_Load.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/controls.h"
#include "platform/declare.h"

namespace tv {

class Form;

class FormObserver {
public:
    virtual ~FormObserver() = default;
    virtual void formChanged(Form& f, Prop what) = 0;
};

class Form {
public:
    explicit Form(std::string className);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& className() const { return className_; }

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& c);

    // Size and position in twips.
    int width() const { return width_; }
    int height() const { return height_; }
    int left() const { return left_; }
    int top() const { return top_; }
    void setSize(int width, int height);
    void move(int left, int top);

    // 0 normal, 1 minimised, 2 maximised.
    int windowState() const { return windowState_; }
    void setWindowState(int s);

    // A BMP file shown as the window's background, one screen pixel per image
    // pixel from the top-left corner (the picture window).
    const std::string& picture() const { return picture_; }
    int pictureWidth() const { return pictureWidth_; }
    int pictureHeight() const { return pictureHeight_; }
    bool loadPicture(const std::string& bmpPath);

    // Missing-value text every window holds.
    std::string missvalue = "null";

    // Controls by name, in the order they were declared.
    Control* control(const std::string& name) const;
    // The control of that name as a T, or null.
    template <typename T>
    T* controlAs(const std::string& name) const {
        return dynamic_cast<T*>(control(name));
    }
    const std::vector<Control*>& controls() const { return controls_; }
    // Disables every control the user acts on (buttons, boxes, lists, options,
    // check boxes, pictures) except `keep`: a window that could not load
    // leaves only its way out.
    void disableInputsExcept(const Control& keep);
    // The window's file lists show their folders as they are now
    // (FileListBox::update; `always`: read every folder again).
    void refreshFileLists(bool always = false);
    // The window's one step of the event loop, outside any run: lets pending
    // events through (repaints, file lists, input of a serial device, the
    // user's next press) before the handler goes on. The window may have been
    // closed when it returns. A run yields through its Feedback instead.
    void letEventsThrough();

    // Shows the window (loading it first if needed); brings an open window
    // forward unchanged.
    void show();
    // Unloads the window: runs Form_Unload, then drops it. While one of the
    // window's handlers runs the unload takes effect when that handler returns.
    void unload();

    // Events.
    virtual void Form_Load() {}
    // Set cancel to non-zero to keep the window open.
    virtual void Form_Unload(int& cancel) { (void)cancel; }
    virtual void Form_Activate() {}

    // A read or run of this window in progress. A second press of a read or
    // run button during it does nothing: handlers start with
    //   auto run = beginRun(); if (!run) return;
    class RunToken {
    public:
        RunToken() = default;
        explicit RunToken(Form* f) : form_(f) {}
        RunToken(RunToken&& o) noexcept : form_(o.form_) { o.form_ = nullptr; }
        RunToken& operator=(RunToken&&) = delete;
        ~RunToken();
        explicit operator bool() const { return form_ != nullptr; }

    private:
        Form* form_ = nullptr;
    };
    [[nodiscard]] RunToken beginRun();
    bool running() const { return running_; }

    // The files this window's reads took in, as named (NoteFileTaken in
    // core/file_common.h): a result or log the window writes may name none of
    // them. Kept while the window is loaded.
    void noteFileTaken(const std::string& path);
    const std::vector<std::string>& filesTaken() const { return filesTaken_; }

    FormObserver* observer() const { return observer_; }
    void setObserver(FormObserver* o) { observer_ = o; }

    // Used by controls and the application.
    void registerControl(Control* c);
    void unregisterControl(Control* c);
    void clearOptionGroup(OptionButton* except);
    int busy = 0;  // handlers of this window on the stack
    bool unloadPending = false;

private:
    void notify(Prop what);

    std::string className_;
    std::string caption_;
    int width_ = 6000, height_ = 4500, left_ = 0, top_ = 0;
    int windowState_ = 0;
    std::string picture_;
    int pictureWidth_ = 0, pictureHeight_ = 0;
    std::vector<Control*> controls_;
    std::unordered_map<std::string, Control*> byName_;
    bool running_ = false;
    std::vector<std::string> filesTaken_;
    FormObserver* observer_ = nullptr;
};

}  // namespace tv
