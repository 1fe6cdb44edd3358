// The control layer: toolkit-free controls that the windows read and write.
//
// Every control belongs to a form and may sit inside a container (a frame or a
// picture box); positions and sizes are in twips relative to the container,
// as the windows are designed. A change that a viewer must see is announced to
// the control's observer (the Qt mirror in the desktop program; nothing when
// headless). Events are plain callbacks that a window binds to its handlers;
// setting a property from code raises the same events as the user's action
// on the desktop widget (see each setter).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <utility>

namespace tv {

class Form;
class Control;

enum class ControlKind {
    CommandButton,
    Label,
    TextBox,
    CheckBox,
    OptionButton,
    Frame,
    ListBox,
    ComboBox,
    DriveListBox,
    DirListBox,
    FileListBox,
    PictureBox,
    Line,
    Timer,
    SerialPort,
};

// What changed on a control, for its observer.
enum class Prop {
    Caption,
    Text,
    Value,
    Enabled,
    Visible,
    Geometry,
    Items,      // list contents replaced or cleared
    ItemAdded,  // one entry appended or inserted (index in the notification)
    ItemRemoved,
    Selection,
    Path,
    Picture,  // picture box surface or loaded picture
    Style,    // colours, fonts, alignment
    Interval,
    Focus,     // the control took the focus (the viewer moves the keyboard focus)
    TopIndex,  // a list is scrolled so that an entry stands first
};

class ControlObserver {
public:
    virtual ~ControlObserver() = default;
    virtual void changed(Control& c, Prop what, int index) = 0;
};

// A callback slot. Empty slots do nothing when fired.
template <typename... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;
    Event& operator=(Fn f) {
        fn_ = std::move(f);
        return *this;
    }
    explicit operator bool() const { return static_cast<bool>(fn_); }
    void operator()(Args... args) const {
        if (fn_) fn_(args...);
    }

private:
    Fn fn_;
};

class Control {
public:
    Control(Form* form, std::string name, ControlKind kind, Control* container);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& name() const { return name_; }
    ControlKind kind() const { return kind_; }
    Form& form() const { return *form_; }
    Control* container() const { return container_; }

    // Geometry in twips, relative to the container.
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void move(int left, int top, int width, int height);
    void move(int left, int top);

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool visible() const { return visible_; }
    void setVisible(bool on);

    // Caption of buttons, labels, check boxes, option buttons and frames.
    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& text);

    // Font size in points (0: the default), bold, colours as 0xBBGGRR.
    double fontSize() const { return fontSize_; }
    bool fontBold() const { return fontBold_; }
    void setFont(double points, bool bold = false);
    std::uint32_t foreColor() const { return foreColor_; }
    void setForeColor(std::uint32_t bgr);
    std::uint32_t backColor() const { return backColor_; }
    void setBackColor(std::uint32_t bgr);

    // Whether the control can take the focus: enabled and visible inside
    // enabled and visible containers; labels, frames, lines, timers and serial
    // ports never take it.
    bool canTakeFocus() const;
    // Moves the focus here (see App::focus); false when the control cannot
    // take it.
    bool setFocus();

    Event<> GotFocus;
    Event<> LostFocus;
    Event<int&, int> KeyDown;  // key code, shift
    Event<int&> KeyPress;      // character code

    ControlObserver* observer() const { return observer_; }
    void setObserver(ControlObserver* o) { observer_ = o; }

protected:
    friend class App;
    void notify(Prop what, int index = -1);

private:
    Form* form_;
    std::string name_;
    ControlKind kind_;
    Control* container_;
    int left_ = 0, top_ = 0, width_ = 1200, height_ = 375;
    bool enabled_ = true;
    bool visible_ = true;
    std::string caption_;
    double fontSize_ = 0;
    bool fontBold_ = false;
    std::uint32_t foreColor_ = 0x000000;
    std::uint32_t backColor_ = 0xFFFFFF;
    ControlObserver* observer_ = nullptr;
};

class CommandButton : public Control {
public:
    CommandButton(Form* form, std::string name, Control* container = nullptr);
    // Presses the button from code: raises Click as a user's press does.
    void press();
    Event<> Click;
};

class Label : public Control {
public:
    Label(Form* form, std::string name, Control* container = nullptr);
    // Alignment: 0 left, 1 right, 2 centre.
    int alignment() const { return alignment_; }
    void setAlignment(int a);
    Event<> Click;

private:
    int alignment_ = 0;
};

class TextBox : public Control {
public:
    TextBox(Form* form, std::string name, Control* container = nullptr);
    const std::string& text() const { return text_; }
    // Raises Change only when the text differs from what it held.
    void setText(const std::string& t);
    bool multiLine() const { return multiLine_; }
    void setMultiLine(bool on) { multiLine_ = on; }
    bool locked() const { return locked_; }
    void setLocked(bool on) { locked_ = on; }
    Event<> Change;
    Event<> Click;

private:
    std::string text_;
    bool multiLine_ = false;
    bool locked_ = false;
};

class CheckBox : public Control {
public:
    CheckBox(Form* form, std::string name, Control* container = nullptr);
    // 0 unticked, 1 ticked, 2 greyed.
    int value() const { return value_; }
    bool checked() const { return value_ == 1; }
    // Raises Click when the value changes.
    void setValue(int v);
    Event<> Click;

private:
    int value_ = 0;
};

class OptionButton : public Control {
public:
    OptionButton(Form* form, std::string name, Control* container = nullptr);
    bool value() const { return value_; }
    // Setting true clears the other option buttons of the same container and
    // raises Click; setting false only clears this one.
    void setValue(bool v);
    Event<> Click;

private:
    friend class Form;
    void clearSilently();
    bool value_ = false;
};

class Frame : public Control {
public:
    Frame(Form* form, std::string name, Control* container = nullptr);
};

// A list of text entries. Holds hundreds of thousands of entries: entries and
// selection flags are plain vectors and the observer is told per change.
class ListBox : public Control {
public:
    ListBox(Form* form, std::string name, Control* container = nullptr, ControlKind kind = ControlKind::ListBox);

    int listCount() const { return static_cast<int>(items_.size()); }
    const std::string& list(int i) const;
    void setList(int i, const std::string& text);
    void addItem(const std::string& text);
    void addItem(const std::string& text, int index);
    void removeItem(int i);
    void clear();
    // Index of the entry that has the exact text, or -1.
    int find(const std::string& text) const;

    // 0 single selection, 1 simple multiple, 2 extended multiple.
    int multiSelect() const { return multiSelect_; }
    void setMultiSelect(int m) { multiSelect_ = m; }

    // Current entry (-1 for none). Setting it selects that entry alone in a
    // single-selection list and raises Click.
    int listIndex() const { return listIndex_; }
    virtual void setListIndex(int i);
    bool selected(int i) const;
    // In a multiple-selection list, (un)selects one entry and raises Click;
    // in a single-selection list the same as setListIndex(i) or (-1).
    void setSelected(int i, bool on);
    int selCount() const;
    const std::string& currentText() const;

    // The entry shown first (the list is scrolled to it); 0 for an empty
    // list. Setting it keeps it within 0..listCount() - 1.
    int topIndex() const { return topIndex_; }
    void setTopIndex(int i);

    Event<> Click;
    Event<> DblClick;

    // Name boxes of the window that were given a name of this list, with the
    // name they were given (pickers.h NoteChoice, DropStaleChoices).
    std::vector<std::pair<TextBox*, std::string>> choices;

protected:
    std::vector<std::string> items_;
    std::vector<char> selected_;
    int listIndex_ = -1;
    int multiSelect_ = 0;
    int topIndex_ = 0;
};

class ComboBox : public ListBox {
public:
    ComboBox(Form* form, std::string name, Control* container = nullptr);
    const std::string& text() const { return text_; }
    // Raises Change when the text changes.
    void setText(const std::string& t);
    // Style 0 drop-down combo (editable), 2 drop-down list.
    int style() const { return style_; }
    void setStyle(int s) { style_ = s; }
    // Selecting an entry also puts its text into the box (without Change).
    void setListIndex(int i) override;
    Event<> Change;

private:
    std::string text_;
    int style_ = 0;
};

// Drive list: "/" and the mounted file systems.
class DriveListBox : public ListBox {
public:
    DriveListBox(Form* form, std::string name, Control* container = nullptr);
    const std::string& drive() const { return drive_; }
    // Raises Change when the drive changes.
    void setDrive(const std::string& d);
    // The folder that the drive stands for now: the current directory when it
    // lies on that drive, the drive's root otherwise.
    std::string currentFolder() const;
    void refresh();
    Event<> Change;

private:
    std::string drive_;
};

// Folder list: a full path and its subfolders.
class DirListBox : public ListBox {
public:
    DirListBox(Form* form, std::string name, Control* container = nullptr);
    const std::string& path() const { return path_; }
    // The path the list held before its last change (empty before the first),
    // so that a Change handler knows whether the user went up or down.
    const std::string& previousPath() const { return previous_; }
    // Raises Change when the path changes. A relative path is made absolute;
    // a folder that cannot be read leaves the list empty but usable.
    void setPath(const std::string& p);
    void refresh();
    Event<> Change;

private:
    std::string path_;
    std::string previous_;
};

// File list: the files of a folder whose names match a pattern (case-insensitive,
// "*" and "?", several patterns separated by ";"). Folders are not listed.
class FileListBox : public ListBox {
public:
    FileListBox(Form* form, std::string name, Control* container = nullptr);
    const std::string& path() const { return path_; }
    // Re-reads the folder; raises PathChange when the path changes.
    void setPath(const std::string& p);
    const std::string& pattern() const { return pattern_; }
    void setPattern(const std::string& p);
    // The selected file's name (no folder), or empty.
    std::string fileName() const;
    void refresh();
    // Re-reads the folder and, only when its files differ from the list,
    // shows them; the selected file stays selected while it is there (no
    // Click is raised). Unless `always`, the folder is not read again while
    // its modification time lies two seconds or more before the list's last
    // read and that read is less than two seconds old.
    void update(bool always = false);
    Event<> PathChange;

private:
    std::vector<std::string> readFolder();

    std::string path_;
    std::string pattern_ = "*.*";
    // When the folder was last read, in the file clock's ticks (0 when it
    // could not be read).
    std::int64_t seen_ = 0;
};

class Line : public Control {
public:
    Line(Form* form, std::string name, Control* container = nullptr);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    void setEnds(int ax1, int ay1, int ax2, int ay2);
};

class Timer : public Control {
public:
    Timer(Form* form, std::string name, Control* container = nullptr);
    int interval() const { return interval_; }
    void setInterval(int ms);
    bool timerEnabled() const { return enabled(); }
    Event<> TimerEvent;  // the control's Timer event

private:
    int interval_ = 0;
};

}  // namespace tv
