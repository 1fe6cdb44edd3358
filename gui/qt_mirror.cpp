/*
 * Joins the App to Qt. install makes this object the App's observer, message service, and yield
 * and idle hooks, and uninstall (also run by the destructor) removes them. Each shown form gets
 * one FormWindow, kept in windows_ until the form is unloaded; then it is detached, hidden,
 * deleted later and tracked in dying_. fire, the yield pass and the idle wait all bring the App's
 * clock up to the time since construction and repaint pictures after their work.
 */
#include "gui/qt_mirror.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "gui/form_window.h"

namespace tv {

// ------------------------------------------------------------------ services

namespace {

QMessageBox::Icon boxIcon(int icon) {
    switch (icon) {
        case 16: return QMessageBox::Critical;
        case 32: return QMessageBox::Question;
        case 48: return QMessageBox::Warning;
        case 64: return QMessageBox::Information;
        // Any other code shows no icon.
        default: return QMessageBox::NoIcon;
    }
}

}  // namespace

void QtMessages::message(const std::string& text, const std::string& title, int icon) {
    QMessageBox box(boxIcon(icon), QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    // Text is shown as it stands, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtMessages::question(const std::string& text, const std::string& title) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::Ok | QMessageBox::Cancel, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    // Only Ok gives true; Cancel or closing the box gives false.
    return box.exec() == QMessageBox::Ok;
}

void YieldThrottle::operator()() {
    auto now = std::chrono::steady_clock::now();
    // At most one pass per every_. With every_ at 50 ms, a routine yielding a thousand times in
    // 200 ms gets about four passes.
    if (now - last_ < every_) return;
    ++passes_;
    if (beforePass) beforePass();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Counted from the end of the pass: a slow repaint does not eat the
    // routine's own time.
    last_ = std::chrono::steady_clock::now();
}

QString UseJapaneseFont(double points) {
    const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
    static const char* preferred[] = {"IPAGothic",    "IPAPGothic", "Noto Sans CJK JP", "Noto Sans JP",
                                      "TakaoPGothic", "VL PGothic", "IPAexGothic"};
    QString chosen;
    for (const char* p : preferred) {
        if (families.contains(QLatin1String(p))) {
            chosen = QLatin1String(p);
            break;
        }
    }
    // If no preferred family is present, the first Japanese family is used. With none at all, an
    // empty name returns and the application font is unchanged.
    if (chosen.isEmpty() && !families.isEmpty()) chosen = families.first();
    if (chosen.isEmpty()) return chosen;
    QFont f(chosen);
    f.setPointSizeF(points);
    QApplication::setFont(f);
    return chosen;
}

// ------------------------------------------------------------------ mirror

namespace {

void bringForward(QWidget* w) {
    // The offscreen platform (tests) stacks no windows.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->raise();
    w->activateWindow();
}

}  // namespace

QtMirror::QtMirror() : start_(std::chrono::steady_clock::now()) {
    yield_.beforePass = [this] {
        // Before each pass the clock and pictures are brought up to date, so the events see
        // current time.
        syncClock();
        touchPictures();
    };
}

QtMirror::~QtMirror() {
    uninstall();
    // Each window is detached before it is deleted.
    for (auto& [form, w] : windows_) {
        w->detach();
        delete w;
    }
    windows_.clear();
    // Windows Qt has already deleted show as null pointers, and deleting null does nothing.
    for (auto& w : dying_) delete w.data();
    dying_.clear();
}

void QtMirror::install(App& app) {
    app_ = &app;
    ended_ = false;
    app.setObserver(this);
    app.setMessageService(&messages_);
    app.setYieldHook([this] { yield_(); });
    // A wait on a device sleeps until the next event (a received byte
    // polled, the window's timer), woken at least every 50 ms.
    app.setIdleHook([this](long long maxMs) {
        syncClock();
        QTimer wake;
        wake.setSingleShot(true);
        // maxMs 0 waits 1 ms and 300 waits 50 ms, so processEvents returns at least every 50 ms.
        wake.start(static_cast<int>(std::clamp<long long>(maxMs, 1, 50)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        syncClock();
        touchPictures();
        // The wait ends with false once programEnded has run.
        return !ended_;
    });
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        // The room the desktop leaves to windows: a panel's strip is not
        // theirs.
        QRect g = s->availableGeometry();
        if (g.width() > 0 && g.height() > 0) {
            // Pixels become twips at the screen's twips per pixel.
            app.screen.width = g.width() * app.screen.twipsPerPixelX;
            app.screen.height = g.height() * app.screen.twipsPerPixelY;
        }
    }
    // Closing the last window does not end Qt; programEnded does.
    QApplication::setQuitOnLastWindowClosed(false);
}

void QtMirror::uninstall() {
    if (!app_) return;
    app_->setObserver(nullptr);
    app_->setMessageService(nullptr);
    app_->setYieldHook(nullptr);
    app_->setIdleHook(nullptr);
    app_ = nullptr;
}

void QtMirror::formShown(Form& f) {
    auto it = windows_.find(&f);
    // A form shown again is only raised, never given a second window.
    if (it != windows_.end()) {
        formRaised(f);
        return;
    }
    auto* w = new FormWindow(f, *this);
    // Recorded before it is shown, so events raised by showing find it.
    windows_[&f] = w;
    w->showAsModel();
    bringForward(w);
    w->focusFirst();
}

void QtMirror::formRaised(Form& f) {
    auto it = windows_.find(&f);
    if (it == windows_.end()) return;
    FormWindow* w = it->second;
    if (w->isMinimized()) w->showNormal();
    else w->show();
    bringForward(w);
}

void QtMirror::formUnloaded(Form& f) {
    auto it = windows_.find(&f);
    if (it == windows_.end()) return;
    FormWindow* w = it->second;
    windows_.erase(it);
    // The widgets may still be on the stack (a button that closed its own
    // window): they go when the event loop gets back.
    w->detach();
    w->hide();
    w->deleteLater();
    dying_.emplace_back(w);
    // Drops entries whose windows Qt has already deleted.
    std::erase_if(dying_, [](const QPointer<FormWindow>& p) { return p.isNull(); });
}

void QtMirror::programEnded() {
    ended_ = true;
    // ended_ is set first, so a running idle wait returns false.
    QCoreApplication::quit();
}

QWidget* QtMirror::window(const Form& f) const {
    auto it = windows_.find(&f);
    return it == windows_.end() ? nullptr : it->second;
}

QWidget* QtMirror::widget(const Control& c) const {
    auto it = windows_.find(&c.form());
    return it == windows_.end() ? nullptr : it->second->widgetOf(c);
}

void QtMirror::fire(Form* f, const std::function<void()>& handler) {
    if (!f || !app_) return;
    syncClock();
    app_->dispatch(f, handler);
    touchPictures();
}

void QtMirror::syncClock() {
    if (!app_) return;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    // The clock only moves forward, by the gap between wall time and the App's clock.
    if (ms > app_->clockMs()) app_->advanceClock(ms - app_->clockMs());
}

void QtMirror::touchPictures() {
    for (auto& [form, w] : windows_) w->touchPictures();
}

}  // namespace tv
