// The Qt window of one shown form: its caption, size, picture and one widget
// per control (control_view.h and the views of each kind).
#pragma once

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gui/picture_scroll.h"
#include "platform/form.h"

class QTimer;

namespace tv {

class QtMirror;
class ControlView;

// Client area = the form's size less the borders and title bar that its
// width and height include (twips).

class FormWindow : public QWidget, public FormObserver {
public:
    FormWindow(Form& form, QtMirror& mirror);
    ~FormWindow() override;

    Form* form() const { return form_; }
    QtMirror& mirror() { return mirror_; }
    // The form is gone: forget it and every control.
    void detach();

    QWidget* widgetOf(const Control& c) const;
    // Runs an event of this window's controls through the application.
    void fire(const std::function<void()>& handler);
    // Routes focus, key and mouse events of a widget to its control's view.
    void watch(QObject* o, ControlView* v);
    void touchPictures();
    void showAsModel();
    // A window that opens gives the focus to its first control in tab order
    // that can take it.
    void focusFirst();
    // A control that has the focus is being disabled (a run's busy button):
    // the window holds the focus instead of passing it down the tab order.
    void parkFocus(QWidget* w);
    // Whether w, enabled again, takes back the focus it gave to the window:
    // nothing else took it meanwhile.
    bool takeParkedFocus(QWidget* w);
    // A control moved: the tab order is made again once the moves are done.
    void reorderFocusLater();

    // The window with its frame: the frame the desktop reports, or the one
    // the forms assume (Screen::frameTwipsX/Y) while it reports none.
    QRect frameOnScreen() const;

    void formChanged(Form& f, Prop what) override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    ControlView* ensureView(Control* c);
    // Tab visits the controls in reading order, whatever order they were declared in.
    void orderFocus();
    void applyGeometry();
    // The room the desktop gives windows: the available part of the window's
    // screen, no larger than the screen the windows size themselves to.
    QRect room() const;
    // Moves the window up and left as far as its frame passes the bottom or
    // the right of the room, never past the room's top or left; true when
    // it moved.
    bool keepOnScreen();
    void loadPicture();
    // A picture larger than the window scrolls inside it.
    void placePictureBars();
    void pollSerialPorts();

    Form* form_;
    QtMirror& mirror_;
    std::vector<std::unique_ptr<ControlView>> views_;
    std::unordered_map<const Control*, ControlView*> byControl_;
    QHash<QObject*, ControlView*> byObject_;
    std::vector<QWidget*> tabStops_;
    QPointer<QWidget> parked_;
    bool reorderQueued_ = false;
    QImage picture_;
    QTimer* serialPoll_ = nullptr;
    PictureScroll scroll_{*this};
    bool syncing_ = false;
    // From the window's showing to its first paint: where the desktop puts
    // the window as it opens is kept on the screen.
    bool placing_ = false;
};

}  // namespace tv
