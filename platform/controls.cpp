/*
 * Implements the toolkit-free controls. Each constructor registers the control with its form and
 * the destructor unregisters it. Setters store the value, report what changed to the observer
 * through notify with a Prop and an optional index, and then fire the control's events. List
 * controls keep items_ and selected_ as parallel vectors that every mutator resizes together, and
 * they shift listIndex_ when entries are inserted or removed. The drive, folder and file lists
 * fill those vectors from /proc/mounts and directory_iterator through the helpers in the anonymous
 * namespace.
 */
#include "platform/controls.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/app.h"
#include "platform/form.h"

namespace tv {

namespace fs = std::filesystem;

Control::Control(Form* form, std::string name, ControlKind kind, Control* container)
    : form_(form), name_(std::move(name)), kind_(kind), container_(container) {
    // A null form skips both registration here and unregistration in the destructor.
    if (form_) form_->registerControl(this);
}

Control::~Control() {
    if (form_) form_->unregisterControl(this);
}

void Control::notify(Prop what, int index) {
    // With no observer attached (headless), a change is only stored.
    if (observer_) observer_->changed(*this, what, index);
}

// Notifies Geometry even when nothing changed, unlike the flag and caption setters below.
void Control::move(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    notify(Prop::Geometry);
}

void Control::move(int left, int top) { move(left, top, width_, height_); }

void Control::setEnabled(bool on) {
    // The early return keeps a repeated setting from reaching the observer.
    if (enabled_ == on) return;
    enabled_ = on;
    notify(Prop::Enabled);
}

void Control::setVisible(bool on) {
    if (visible_ == on) return;
    visible_ = on;
    notify(Prop::Visible);
}

bool Control::canTakeFocus() const {
    switch (kind_) {
        case ControlKind::Label:
        case ControlKind::Frame:
        case ControlKind::Line:
        case ControlKind::Timer:
        case ControlKind::SerialPort: return false;
        default: break;
    }
    // Walks up the container chain, so a hidden or disabled frame blocks every control inside it
    // at any depth. For example, a text box in a frame in a disabled picture box cannot take the
    // focus.
    for (const Control* c = this; c; c = c->container())
        if (!c->enabled() || !c->visible()) return false;
    return true;
}

bool Control::setFocus() { return App::instance().focus(*this); }

void Control::setCaption(const std::string& text) {
    if (caption_ == text) return;
    caption_ = text;
    notify(Prop::Caption);
}

// The style setters always notify, even when the value is unchanged.
void Control::setFont(double points, bool bold) {
    fontSize_ = points;
    fontBold_ = bold;
    notify(Prop::Style);
}

void Control::setForeColor(std::uint32_t bgr) {
    foreColor_ = bgr;
    notify(Prop::Style);
}

void Control::setBackColor(std::uint32_t bgr) {
    backColor_ = bgr;
    notify(Prop::Style);
}

CommandButton::CommandButton(Form* form, std::string name, Control* container)
    : Control(form, std::move(name), ControlKind::CommandButton, container) {}

// Fires Click directly; if no handler is bound, nothing happens.
void CommandButton::press() { Click(); }

Label::Label(Form* form, std::string name, Control* container)
    : Control(form, std::move(name), ControlKind::Label, container) {
    // Labels start at 1200 by 255 twips instead of the Control default of 1200 by 375.
    move(0, 0, 1200, 255);
}

void Label::setAlignment(int a) {
    alignment_ = a;
    notify(Prop::Style);
}

TextBox::TextBox(Form* form, std::string name, Control* container)
    : Control(form, std::move(name), ControlKind::TextBox, container) {
    move(0, 0, 1200, 270);
}

void TextBox::setText(const std::string& t) {
    if (text_ == t) return;
    text_ = t;
    // The observer is told before Change runs, so a Change handler already sees the viewer
    // updated.
    notify(Prop::Text);
    Change();
}

CheckBox::CheckBox(Form* form, std::string name, Control* container)
    : Control(form, std::move(name), ControlKind::CheckBox, container) {}

void CheckBox::setValue(int v) {
    // Out-of-range values count as 0: setValue(5) on a box holding 0 does nothing, and on a box
    // holding 1 it unticks and raises Click.
    if (v < 0 || v > 2) v = 0;
    if (value_ == v) return;
    value_ = v;
    notify(Prop::Value);
    Click();
}

OptionButton::OptionButton(Form* form, std::string name, Control* container)
    : Control(form, std::move(name), ControlKind::OptionButton, container) {}

void OptionButton::setValue(bool v) {
    // Setting false only clears this button and never raises Click.
    if (!v) {
        if (value_) {
            value_ = false;
            notify(Prop::Value);
        }
        return;
    }
    // The form clears the group's other buttons first. Click is raised even when this button was
    // already set.
    form().clearOptionGroup(this);
    if (!value_) {
        value_ = true;
        notify(Prop::Value);
    }
    Click();
}

// Used by the form when another button of the group is set. It raises no Click.
void OptionButton::clearSilently() {
    if (!value_) return;
    value_ = false;
    notify(Prop::Value);
}

Frame::Frame(Form* form, std::string name, Control* container)
    : Control(form, std::move(name), ControlKind::Frame, container) {}

// ---------------------------------------------------------------- lists

ListBox::ListBox(Form* form, std::string name, Control* container, ControlKind kind)
    : Control(form, std::move(name), kind, container) {
    move(0, 0, 1800, 1500);
}

namespace {
// Lets list() return a reference for an index out of range.
const std::string kEmpty;
}

const std::string& ListBox::list(int i) const {
    if (i < 0 || i >= listCount()) return kEmpty;
    return items_[static_cast<std::size_t>(i)];
}

void ListBox::setList(int i, const std::string& text) {
    if (i < 0 || i >= listCount()) return;
    items_[static_cast<std::size_t>(i)] = text;
    // Reports Items rather than an index, so the viewer treats the whole list as changed.
    notify(Prop::Items);
}

void ListBox::addItem(const std::string& text) {
    items_.push_back(text);
    // A 0 flag is pushed with every entry so selected_ stays as long as items_. The index passed
    // on is the new last entry.
    selected_.push_back(0);
    notify(Prop::ItemAdded, listCount() - 1);
}

void ListBox::addItem(const std::string& text, int index) {
    // An index of listCount() or beyond, or a negative one, appends.
    if (index < 0 || index >= listCount()) {
        addItem(text);
        return;
    }
    items_.insert(items_.begin() + index, text);
    selected_.insert(selected_.begin() + index, 0);
    // Keeps the same entry current. With listIndex_ 3, inserting at 2 or at 3 makes it 4.
    if (listIndex_ >= index) ++listIndex_;
    notify(Prop::ItemAdded, index);
}

void ListBox::removeItem(int i) {
    if (i < 0 || i >= listCount()) return;
    items_.erase(items_.begin() + i);
    selected_.erase(selected_.begin() + i);
    // Removing the current entry leaves none current. With listIndex_ 5, removing entry 2 makes it
    // 4. No Click is raised.
    if (listIndex_ == i) listIndex_ = -1;
    else if (listIndex_ > i) --listIndex_;
    notify(Prop::ItemRemoved, i);
}

void ListBox::clear() {
    items_.clear();
    selected_.clear();
    listIndex_ = -1;
    // Clearing also scrolls back to the top.
    topIndex_ = 0;
    notify(Prop::Items);
}

int ListBox::find(const std::string& text) const {
    // Linear search returning the first exact match.
    auto it = std::find(items_.begin(), items_.end(), text);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void ListBox::setListIndex(int i) {
    // Any index below -1 or past the end becomes -1.
    if (i < -1 || i >= listCount()) i = -1;
    // Only single-selection lists move the flag from the old current entry to the new one.
    // Multiple-selection flags are left as they are.
    if (multiSelect_ == 0) {
        if (listIndex_ >= 0 && listIndex_ < listCount()) selected_[static_cast<std::size_t>(listIndex_)] = 0;
        if (i >= 0) selected_[static_cast<std::size_t>(i)] = 1;
    }
    bool changed = listIndex_ != i;
    listIndex_ = i;
    if (changed) notify(Prop::Selection, i);
    // Click also fires when the same valid entry is chosen again. Choosing -1 while none is
    // current raises nothing.
    if (changed || i >= 0) Click();
}

void ListBox::setTopIndex(int i) {
    // Clamps to the list. An empty list gives -1, which the next line raises to 0.
    if (i > listCount() - 1) i = listCount() - 1;
    if (i < 0) i = 0;
    topIndex_ = i;
    notify(Prop::TopIndex, i);
}

bool ListBox::selected(int i) const {
    if (i < 0 || i >= listCount()) return false;
    return selected_[static_cast<std::size_t>(i)] != 0;
}

void ListBox::setSelected(int i, bool on) {
    if (i < 0 || i >= listCount()) return;
    // Single selection routes through setListIndex, which is virtual, so a ComboBox also updates
    // its text here.
    if (multiSelect_ == 0) {
        if (on) setListIndex(i);
        else if (listIndex_ == i) setListIndex(-1);
        return;
    }
    // In multiple selection the entry becomes current, and the observer and Click are told even if
    // its flag did not change.
    selected_[static_cast<std::size_t>(i)] = on ? 1 : 0;
    listIndex_ = i;
    notify(Prop::Selection, i);
    Click();
}

// Counts flags equal to 1. The setters here store only 0 or 1.
int ListBox::selCount() const { return static_cast<int>(std::count(selected_.begin(), selected_.end(), 1)); }

// An empty string when no entry is current.
const std::string& ListBox::currentText() const { return list(listIndex_); }

ComboBox::ComboBox(Form* form, std::string name, Control* container)
    : ListBox(form, std::move(name), container, ControlKind::ComboBox) {
    move(0, 0, 1800, 300);
}

void ComboBox::setText(const std::string& t) {
    if (text_ == t) return;
    text_ = t;
    notify(Prop::Text);
    Change();
}

void ComboBox::setListIndex(int i) {
    // Copies the entry's text without raising Change. Text is therefore reported before the base
    // class reports Selection and raises Click.
    if (i >= 0 && i < listCount() && text_ != list(i)) {
        text_ = list(i);
        notify(Prop::Text);
    }
    ListBox::setListIndex(i);
}

// ---------------------------------------------------------------- files

namespace {

std::string currentDir() {
    std::error_code ec;
    auto p = fs::current_path(ec);
    // Falls back to "/" when the current directory cannot be read.
    return ec ? std::string("/") : p.string();
}

// Mounts of these types are left out of the drive list.
bool isPseudoFs(const std::string& type) {
    static const char* pseudo[] = {"proc",    "sysfs",     "devpts",     "cgroup",      "cgroup2",  "mqueue",
                                   "debugfs", "tracefs",   "securityfs", "pstore",      "bpf",      "configfs",
                                   "fusectl", "hugetlbfs", "autofs",     "binfmt_misc", "devtmpfs", "rpc_pipefs",
                                   "nsfs",    "efivarfs",  "ramfs",      "overlay",     "squashfs", "tmpfs"};
    for (auto* p : pseudo)
        if (type == p) return true;
    return false;
}

std::vector<std::string> mountedRoots() {
    // "/" always comes first. /proc/mounts lists device, mount point and type, and getline drops
    // the rest of the line.
    std::vector<std::string> roots{"/"};
    std::ifstream in("/proc/mounts");
    std::string dev, dir, type, rest;
    while (in >> dev >> dir >> type && std::getline(in, rest)) {
        if (isPseudoFs(type) || dir == "/") continue;
        // Mount points escape blanks as \040.
        std::string d;
        // Decodes three octal digits after a backslash. For example, "/mnt/my\040disk" becomes
        // "/mnt/my disk", since octal 40 is 32, a blank.
        for (std::size_t i = 0; i < dir.size(); ++i) {
            if (dir[i] == '\\' && i + 3 < dir.size()) {
                d += static_cast<char>(std::stoi(dir.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else {
                d += dir[i];
            }
        }
        if (d.rfind("/proc", 0) == 0 || d.rfind("/sys", 0) == 0 || d.rfind("/dev", 0) == 0) continue;
        // A mount point listed twice appears only once.
        if (std::find(roots.begin(), roots.end(), d) == roots.end()) roots.push_back(d);
    }
    return roots;
}

// The mount point that holds the path (longest prefix), "/" at least.
std::string driveOf(const std::string& path, const std::vector<std::string>& roots) {
    // The required "/" after the root keeps "/mntx" off "/mnt". With roots "/mnt" and "/mnt/data",
    // the path "/mnt/data/x" gives "/mnt/data".
    std::string best = "/";
    for (const auto& r : roots) {
        if (r == "/") continue;
        if ((path == r || path.rfind(r + "/", 0) == 0) && r.size() > best.size()) best = r;
    }
    return best;
}

// Backtracking match: star remembers the last '*' and resume the text position it began at. On a
// mismatch, the '*' takes one more character and matching restarts. "*.txt" against "a.b.txt"
// fails at the first dot, then succeeds from the second.
bool wildMatch(const char* pat, const char* s) {
    // Case-insensitive '*' and '?' match.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*s) {
        if (*pat == '?' ||
            (*pat && *pat != '*' &&
             std::tolower(static_cast<unsigned char>(*pat)) == std::tolower(static_cast<unsigned char>(*s)))) {
            ++pat;
            ++s;
        } else if (*pat == '*') {
            star = pat++;
            resume = s;
        } else if (star) {
            pat = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    while (*pat == '*') ++pat;
    // Trailing '*'s match an empty rest.
    return *pat == 0;
}

bool matchesPattern(const std::string& name, const std::string& patterns) {
    // An empty pattern string lists every file, while an empty piece such as the middle of
    // "*.txt;;*.doc" matches nothing.
    if (patterns.empty()) return true;
    std::size_t start = 0;
    // The <= lets the last piece after the final ';' be read. start then becomes size + 1 and the
    // loop ends. "*.bas; *.FRM" matches "a.frm".
    while (start <= patterns.size()) {
        auto end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        std::string p = patterns.substr(start, end - start);
        while (!p.empty() && p.front() == ' ') p.erase(p.begin());
        while (!p.empty() && p.back() == ' ') p.pop_back();
        // "*.*" matches every name, with or without a dot.
        if (p == "*.*" || p == "*" || (!p.empty() && wildMatch(p.c_str(), name.c_str()))) return true;
        start = end + 1;
    }
    return false;
}

std::string absolutePath(const std::string& p) {
    if (p.empty()) return currentDir();
    std::error_code ec;
    // lexically_normal folds "a/../b" without looking at the disk. If absolute fails, the path is
    // empty and becomes "/" below.
    fs::path a = fs::path(p).is_absolute() ? fs::path(p) : fs::absolute(p, ec);
    std::string s = a.lexically_normal().string();
    // Drops a trailing slash except on the root: "/home/u/" gives "/home/u".
    if (s.size() > 1 && s.back() == '/') s.pop_back();
    return s.empty() ? std::string("/") : s;
}

}  // namespace

DriveListBox::DriveListBox(Form* form, std::string name, Control* container)
    : ListBox(form, std::move(name), container, ControlKind::DriveListBox) {
    move(0, 0, 1800, 300);
    // refresh runs while drive_ is still empty, so the index is looked up again once drive_ is
    // set. No event is raised while constructing.
    refresh();
    auto roots = mountedRoots();
    drive_ = driveOf(currentDir(), roots);
    listIndex_ = find(drive_);
}

void DriveListBox::refresh() {
    items_ = mountedRoots();
    selected_.assign(items_.size(), 0);
    // A drive that is no longer mounted keeps drive_ but leaves no entry current.
    listIndex_ = find(drive_);
    notify(Prop::Items);
}

void DriveListBox::setDrive(const std::string& d) {
    // An empty drive becomes "/" and "/mnt/" becomes "/mnt", so both compare equal to the stored
    // drive.
    std::string nd = d.empty() ? std::string("/") : d;
    if (nd.size() > 1 && nd.back() == '/') nd.pop_back();
    if (nd == drive_) return;
    drive_ = nd;
    // A drive that is not in the list is appended, so listIndex_ always finds it.
    if (find(drive_) < 0) {
        items_.push_back(drive_);
        selected_.push_back(0);
    }
    listIndex_ = find(drive_);
    // Reports Value and raises Change, not Selection and Click.
    notify(Prop::Value);
    Change();
}

std::string DriveListBox::currentFolder() const {
    std::string cwd = currentDir();
    if (drive_ == "/") {
        // For drive "/mnt/usb", a cwd of "/mnt/usb/docs" is returned but "/home" gives "/mnt/usb".
        // For "/", the cwd is returned only when no other mount holds it.
        if (driveOf(cwd, mountedRoots()) == "/") return cwd;
        return "/";
    }
    if (cwd == drive_ || cwd.rfind(drive_ + "/", 0) == 0) return cwd;
    return drive_;
}

DirListBox::DirListBox(Form* form, std::string name, Control* container)
    : ListBox(form, std::move(name), container, ControlKind::DirListBox) {
    path_ = currentDir();
    refresh();
}

void DirListBox::refresh() {
    items_.clear();
    std::error_code ec;
    // An unreadable folder sets ec before the first step and leaves the list empty. A per-entry
    // error in ec2 counts as not a folder.
    for (fs::directory_iterator it(path_, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code ec2;
        if (it->is_directory(ec2)) items_.push_back(it->path().filename().string());
    }
    std::sort(items_.begin(), items_.end());
    selected_.assign(items_.size(), 0);
    listIndex_ = -1;
    notify(Prop::Items);
}

void DirListBox::setPath(const std::string& p) {
    std::string np = absolutePath(p);
    if (np == path_) return;
    // previous_ is updated only on a real change, and refresh runs before Path and Change so
    // handlers see the new entries.
    previous_ = std::move(path_);
    path_ = np;
    refresh();
    notify(Prop::Path);
    Change();
}

FileListBox::FileListBox(Form* form, std::string name, Control* container)
    : ListBox(form, std::move(name), container, ControlKind::FileListBox) {
    path_ = currentDir();
    refresh();
}

std::vector<std::string> FileListBox::readFolder() {
    std::vector<std::string> names;
    std::error_code ec;
    // Stamped before the folder is read, in file-clock ticks, so a file written during the read
    // leaves a folder time near the stamp and update reads again.
    seen_ = fs::file_time_type::clock::now().time_since_epoch().count();
    for (fs::directory_iterator it(path_, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code ec2;
        // An entry whose type cannot be read counts as a file and is matched against the pattern.
        if (it->is_directory(ec2)) continue;
        std::string n = it->path().filename().string();
        if (matchesPattern(n, pattern_)) names.push_back(n);
    }
    // A stamp of 0 makes the next update read again.
    if (ec) seen_ = 0;
    std::sort(names.begin(), names.end());
    return names;
}

void FileListBox::refresh() {
    items_ = readFolder();
    selected_.assign(items_.size(), 0);
    listIndex_ = -1;
    notify(Prop::Items);
}

void FileListBox::update(bool always) {
    if (!always && seen_ != 0) {
        // The folder's time tells of a change only when it lies well before
        // the read: a coarse file clock (two seconds on FAT, a second on many
        // shares) keeps it for a file written in the same tick, even just
        // after the read. And the folders of some shares keep their time for
        // files written from elsewhere, so a read is made again at the latest
        // once it is that old.
        constexpr std::chrono::seconds kCoarseFileClock{2};
        std::error_code ec;
        const fs::file_time_type changed = fs::last_write_time(path_, ec);
        const fs::file_time_type read{fs::file_time_type::duration(seen_)};
        // Read at t=100 with the folder changed at t=97: the read is skipped until t=102. With the
        // change at t=99.5, the folder is read again at once.
        if (!ec && changed + kCoarseFileClock <= read && fs::file_time_type::clock::now() < read + kCoarseFileClock)
            return;
    }
    std::vector<std::string> now = readFolder();
    // The list is left as it is, with no notification, when the names are unchanged.
    if (now == items_) return;
    const std::vector<std::string> before = std::move(items_);
    const std::vector<char> marks = selected_;
    const std::string chosen = listIndex_ >= 0 && listIndex_ < static_cast<int>(before.size())
                                   ? before[static_cast<std::size_t>(listIndex_)]
                                   : "";
    items_ = std::move(now);
    // Uses lower_bound, which relies on readFolder's sorted order.
    auto at = [this](const std::string& n) {
        auto it = std::lower_bound(items_.begin(), items_.end(), n);
        return it != items_.end() && *it == n ? static_cast<int>(it - items_.begin()) : -1;
    };
    selected_.assign(items_.size(), 0);
    for (std::size_t i = 0; i < before.size() && i < marks.size(); ++i)
        if (int k = marks[i] ? at(before[i]) : -1; k >= 0) selected_[static_cast<std::size_t>(k)] = 1;
    listIndex_ = chosen.empty() ? -1 : at(chosen);
    // Keeps the first shown entry inside a shorter list, with 0 for an empty one.
    if (topIndex_ >= listCount()) topIndex_ = listCount() > 0 ? listCount() - 1 : 0;
    notify(Prop::Items);
}

void FileListBox::setPath(const std::string& p) {
    std::string np = absolutePath(p);
    bool changed = np != path_;
    path_ = np;
    // Unlike DirListBox, the folder is read again even when the path is the same. Only a new path
    // raises PathChange.
    refresh();
    if (changed) {
        notify(Prop::Path);
        PathChange();
    }
}

void FileListBox::setPattern(const std::string& p) {
    pattern_ = p;
    // Always reads the folder again and raises no event.
    refresh();
}

std::string FileListBox::fileName() const { return currentText(); }

Line::Line(Form* form, std::string name, Control* container)
    : Control(form, std::move(name), ControlKind::Line, container) {}

void Line::setEnds(int ax1, int ay1, int ax2, int ay2) {
    x1 = ax1;
    y1 = ay1;
    x2 = ax2;
    y2 = ay2;
    // The ends are kept apart from the move geometry but reported the same way.
    notify(Prop::Geometry);
}

Timer::Timer(Form* form, std::string name, Control* container)
    : Control(form, std::move(name), ControlKind::Timer, container) {
    // A timer starts hidden. timerEnabled reads enabled, not visible.
    setVisible(false);
}

void Timer::setInterval(int ms) {
    // A negative interval becomes 0, and the observer is told even if the interval is unchanged.
    interval_ = ms < 0 ? 0 : ms;
    notify(Prop::Interval);
}

}  // namespace tv
