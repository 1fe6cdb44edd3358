/*
 * The Qt window of one form keeps the window and its Form in step both ways. The constructor
 * builds one ControlView per control through ensureView, which builds a control's container first
 * so children land in its child area. Model changes arrive in formChanged, and user moves, resizes
 * and state changes go back into the form in twips. syncing_ marks changes the window makes
 * itself, so the echo of each is not applied back. Control events reach the application through
 * fire and the mirror, and placing_ keeps a window that opens on the screen until its first paint.
 */
#include "gui/form_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "gui/control_view.h"
#include "gui/qt_mirror.h"
#include "platform/app.h"
#include "platform/picture.h"

namespace tv {

namespace {

// A kind missing from the switch falls through to nullptr, and ensureView then builds no widget
// for that control.
std::unique_ptr<ControlView> makeView(FormWindow& w, Control& c) {
    switch (c.kind()) {
        case ControlKind::CommandButton:
        case ControlKind::Label:
        case ControlKind::TextBox:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
        case ControlKind::Frame: return makeSimpleView(w, c);
        case ControlKind::ListBox:
        case ControlKind::FileListBox:
        case ControlKind::ComboBox:
        case ControlKind::DriveListBox:
        case ControlKind::DirListBox: return makeListView(w, c);
        case ControlKind::PictureBox:
        case ControlKind::Line: return makePictureView(w, c);
        case ControlKind::Timer:
        case ControlKind::SerialPort: return makeBackgroundView(w, c);
    }
    return nullptr;
}

}  // namespace

// ------------------------------------------------------------------ window

FormWindow::FormWindow(Form& form, QtMirror& mirror) : QWidget(nullptr), form_(&form), mirror_(mirror) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(qs(form.caption()));
    // syncing_ keeps the resize and move events raised here from being written back into the form.
    syncing_ = true;
    applyGeometry();
    syncing_ = false;
    loadPicture();
    bool serial = false;
    for (Control* c : form.controls()) {
        ensureView(c);
        if (c->kind() == ControlKind::SerialPort) serial = true;
    }
    orderFocus();
    // The 20 ms polling timer exists only on windows with a serial port control.
    if (serial) {
        serialPoll_ = new QTimer(this);
        QObject::connect(serialPoll_, &QTimer::timeout, this, [this] { pollSerialPorts(); });
        serialPoll_->start(20);
    }
    // The window observes the form only after every view is built.
    form.setObserver(this);
}

FormWindow::~FormWindow() {
    detach();
    // The widgets go before the views whose callbacks they hold.
    const QObjectList kids = children();
    // kids is a copy of the child list, taken before any deletion changes it.
    for (QObject* k : kids)
        if (k->isWidgetType()) delete k;
}

ControlView* FormWindow::ensureView(Control* c) {
    auto it = byControl_.find(c);
    if (it != byControl_.end()) return it->second;
    QWidget* parent = this;
    if (Control* box = c->container()) {
        // A container declared on the form is built first; its children go inside.
        if (box != c && form_->control(box->name()) == box) {
            ControlView* bv = ensureView(box);
            if (bv && bv->childArea()) parent = bv->childArea();
        }
    }
    auto view = makeView(*this, *c);
    // A kind without a view is not recorded, so nothing maps to it.
    if (!view) return nullptr;
    ControlView* raw = view.get();
    byControl_[c] = raw;
    // views_ owns the view; byControl_ and byObject_ hold only raw pointers to it.
    views_.push_back(std::move(view));
    raw->build(parent);
    return raw;
}

void FormWindow::detach() {
    if (serialPoll_) serialPoll_->stop();
    // Views drop their controls, but stay alive with their widgets until the destructor.
    for (auto& v : views_) v->detach();
    byControl_.clear();
    if (form_) form_->setObserver(nullptr);
    form_ = nullptr;
}

QWidget* FormWindow::widgetOf(const Control& c) const {
    auto it = byControl_.find(&c);
    return it == byControl_.end() ? nullptr : it->second->widget();
}

void FormWindow::fire(const std::function<void()>& handler) {
    // After detach the handler is dropped, not run.
    if (form_) mirror_.fire(form_, handler);
}

void FormWindow::watch(QObject* o, ControlView* v) {
    byObject_.insert(o, v);
    o->installEventFilter(this);
}

bool FormWindow::eventFilter(QObject* o, QEvent* e) {
    auto it = byObject_.find(o);
    // Events of unwatched objects, or any event after detach, pass through unfiltered.
    if (it == byObject_.end() || !form_) return false;
    return it.value()->filter(o, e);
}

void FormWindow::touchPictures() {
    for (auto& v : views_) v->touch();
}

void FormWindow::pollSerialPorts() {
    for (auto& v : views_) {
        // A poll may end the form, which clears form_; the loop stops there.
        if (!form_) return;
        v->poll();
    }
}

void FormWindow::applyGeometry() {
    if (!form_) return;
    const Screen& s = App::instance().screen;
    // With width 4800, frameTwipsX 240 and 15 twips per pixel: (4800 - 240) / 15 = 304 pixels.
    int w = pxX(std::max(0, form_->width() - s.frameTwipsX));
    int h = pxY(std::max(0, form_->height() - s.frameTwipsY));
    if (!form_->picture().empty())
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // The picture window fits the screen, and as every window a
            // screen of 1366 x 740; a larger picture scrolls.
            const QRect room = screen->availableGeometry();
            w = std::min({w, room.width() - pxX(s.frameTwipsX), 1366 - pxX(s.frameTwipsX)});
            h = std::min({h, room.height() - pxY(s.frameTwipsY), 740 - pxY(s.frameTwipsY)});
        }
    resize(std::max(1, w), std::max(1, h));
    // A form at 0,0 is left where the desktop places it.
    if (form_->left() != 0 || form_->top() != 0) move(pxX(form_->left()), pxY(form_->top()));
    placePictureBars();
    // A window that grows, or is placed, where it would pass the screen's
    // edge moves back onto it.
    keepOnScreen();
}

QRect FormWindow::room() const {
    QScreen* screen = this->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    QRect r = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 740);
    const Screen& s = App::instance().screen;
    // The room is also capped by the size the forms assume for the screen.
    r.setWidth(std::min(r.width(), pxX(s.width)));
    r.setHeight(std::min(r.height(), pxY(s.height)));
    return r;
}

QRect FormWindow::frameOnScreen() const {
    const QRect frame = frameGeometry(), client = geometry();
    // Before the desktop reports a frame, one is estimated: frameTwipsX 120 and frameTwipsY 450 at
    // 15 give side 4 and top max(4, 30 - 4) = 26.
    if (frame != client) return frame;
    const Screen& s = App::instance().screen;
    const int side = pxX(s.frameTwipsX) / 2;
    const int top = std::max(side, pxY(s.frameTwipsY) - side);
    return client.adjusted(-side, -top, side, side);
}

bool FormWindow::keepOnScreen() {
    if (!form_ || !isVisible() || isMinimized() || isMaximized() || isFullScreen()) return false;
    const QRect frame = frameOnScreen(), r = room();
    // QRect's right() and bottom() are the last pixel inside.
    int dx = 0, dy = 0;
    // The shift is the overshoot, but no more than the gap at the left: frame right 1400, room
    // right 1365, frame left 100 gives dx = -35; a frame already at the room's left gets 0.
    if (frame.right() > r.right()) dx = -std::min(frame.right() - r.right(), std::max(0, frame.left() - r.left()));
    if (frame.bottom() > r.bottom()) dy = -std::min(frame.bottom() - r.bottom(), std::max(0, frame.top() - r.top()));
    if (dx == 0 && dy == 0) return false;
    const bool was = syncing_;
    syncing_ = true;
    move(pos() + QPoint(dx, dy));
    const Screen& s = App::instance().screen;
    // The new position goes back to the form in twips; the earlier syncing_ is restored, since
    // formChanged and the event handlers call this while it is already set.
    form_->move(x() * s.twipsPerPixelX, y() * s.twipsPerPixelY);
    syncing_ = was;
    return true;
}

void FormWindow::placePictureBars() { scroll_.place(picture_.isNull() ? QSize() : picture_.size()); }

void FormWindow::showAsModel() {
    if (!form_) return;
    // 1 and 2 match the states changeEvent writes back: minimized and maximized.
    switch (form_->windowState()) {
        case 1: showMinimized(); break;
        case 2: showMaximized(); break;
        default:
            if (isMinimized() || isMaximized()) {
                showNormal();
            } else {
                const bool opening = !isVisible();
                show();
                // Only a window that was hidden enters placing_, which lasts until its first
                // paint.
                if (opening) {
                    placing_ = true;
                    keepOnScreen();
                }
            }
    }
}

void FormWindow::loadPicture() {
    picture_ = QImage();
    if (form_ && !form_->picture().empty()) {
        RgbSurface s;
        if (ReadBmp24(form_->picture(), s))
            picture_ = QImage(s.pixels.data(), s.width, s.height, s.width * 3, QImage::Format_RGB888).copy();
    }
    placePictureBars();
    update();
}

void FormWindow::formChanged(Form& f, Prop what) {
    // Changes the window itself is writing into the form are not applied back.
    if (&f != form_ || syncing_) return;
    switch (what) {
        case Prop::Caption: setWindowTitle(qs(f.caption())); break;
        case Prop::Geometry:
            syncing_ = true;
            applyGeometry();
            syncing_ = false;
            break;
        case Prop::Value:
            syncing_ = true;
            // A hidden window stays hidden when its state changes.
            if (isVisible()) showAsModel();
            syncing_ = false;
            break;
        case Prop::Picture:
            loadPicture();
            // A picture larger than the screen holds the window within it.
            syncing_ = true;
            applyGeometry();
            syncing_ = false;
            break;
        default: break;
    }
}

void FormWindow::closeEvent(QCloseEvent* e) {
    // The title-bar close: the window goes when the form unloads.
    e->ignore();
    if (!form_) return;
    Form* f = form_;
    fire([f] { App::instance().close(*f); });
}

void FormWindow::paintEvent(QPaintEvent*) {
    // Painted: the desktop has placed the window; from now on it is the
    // user's to move.
    placing_ = false;
    if (picture_.isNull()) return;
    QPainter p(this);
    p.drawImage(scroll_.offset(), picture_);
}

void FormWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placePictureBars();
    if (placing_) keepOnScreen();
    if (syncing_ || !form_ || isMinimized()) return;
    // A picture window held within the screen keeps the form's size.
    if (!form_->picture().empty() && scroll_.made()) return;
    int w = pxX(std::max(0, form_->width() - App::instance().screen.frameTwipsX));
    int h = pxY(std::max(0, form_->height() - App::instance().screen.frameTwipsY));
    // The size already matches the form's: nothing to write back.
    if (width() == w && height() == h) return;
    // The user resized the window: the form's size follows.
    const Screen& s = App::instance().screen;
    syncing_ = true;
    // The inverse of the conversion above: 304 pixels at 15 with frameTwipsX 240 gives 4800 twips.
    form_->setSize(width() * s.twipsPerPixelX + App::instance().screen.frameTwipsX,
                   height() * s.twipsPerPixelY + App::instance().screen.frameTwipsY);
    syncing_ = false;
}

void FormWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    // Where the desktop puts a window that opens: on the screen.
    if (placing_ && !syncing_ && keepOnScreen()) return;
    if (syncing_ || !form_ || !isVisible()) return;
    // Comparing in pixels keeps a twip rounding difference from being written back as a move.
    if (pxX(form_->left()) == x() && pxY(form_->top()) == y()) return;
    const Screen& s = App::instance().screen;
    syncing_ = true;
    form_->move(x() * s.twipsPerPixelX, y() * s.twipsPerPixelY);
    syncing_ = false;
}

void FormWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && form_ && isActiveWindow()) {
        // A window that gets the focus shows its folders as they are now.
        Form* f = form_;
        fire([f] { f->refreshFileLists(true); });
        return;
    }
    if (e->type() != QEvent::WindowStateChange || syncing_ || !form_) return;
    // Normal, minimized and maximized map to 0, 1 and 2, as showAsModel reads them.
    int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    if (state == form_->windowState()) return;
    syncing_ = true;
    form_->setWindowState(state);
    syncing_ = false;
}

}  // namespace tv
