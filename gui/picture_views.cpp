// Views of the drawn controls: picture boxes (the control's RGB surface and
// its mouse events) and lines.

#include "gui/control_view.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include "gui/picture_scroll.h"
#include "platform/picture.h"

namespace tv {

namespace {

// Picture box surface: the control's RGB surface drawn from the top-left
// corner, mouse events in its pixels; a picture file larger than the box
// scrolls inside it.
class PictureWidget : public QWidget {
public:
    // With tracking on, moves arrive with no button held too, so MouseMove also fires without a
    // button down.
    explicit PictureWidget(QWidget* parent) : QWidget(parent), scroll(*this) { setMouseTracking(true); }
    PictureScroll scroll;
    std::function<void(QPainter&)> onPaint;
    std::function<void()> onResize;
    // kind: 0 down, 1 move, 2 up, 3 double click
    std::function<void(int kind, QMouseEvent*)> onMouse;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (onPaint) onPaint(p);
    }
    void resizeEvent(QResizeEvent*) override {
        if (onResize) onResize();
    }
    void mousePressEvent(QMouseEvent* e) override { send(0, e); }
    void mouseMoveEvent(QMouseEvent* e) override { send(1, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { send(2, e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { send(3, e); }

private:
    void send(int kind, QMouseEvent* e) {
        if (onMouse) onMouse(kind, e);
    }
};

class LineWidget : public QWidget {
public:
    explicit LineWidget(QWidget* parent) : QWidget(parent) {
        // The line takes no mouse input, so controls under its rectangle still get clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    QPoint from, to;
    QColor color = Qt::black;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(color, 1));
        p.drawLine(from, to);
    }
};

class PictureView : public ControlView {
public:
    using ControlView::ControlView;
    void touch() override {
        // Repaints from the control's surface as it is now.
        if (widget_) widget_->update();
    }

protected:
    PictureBox& pic() const { return *static_cast<PictureBox*>(c_); }

    void create(QWidget* parent) override {
        auto* w = new PictureWidget(parent);
        widget_ = w;
        view_ = w;
        w->onPaint = [this](QPainter& p) {
            if (!c_) return;
            const RgbSurface& s = pic().surface();
            // The background is filled first, so anything outside the picture shows the back
            // colour.
            p.fillRect(widget_->rect(), qcolor(c_->backColor()));
            // Draws only when there are at least width * height * 3 bytes. A 4x2 surface needs 24.
            if (s.width > 0 && s.height > 0 &&
                s.pixels.size() >= static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height) * 3) {
                // Wraps the bytes in place, with rows exactly width * 3 bytes long and no padding.
                QImage img(s.pixels.data(), s.width, s.height, s.width * 3, QImage::Format_RGB888);
                p.drawImage(view_->scroll.offset(), img);
            }
        };
        w->onResize = [this] { placeBars(); };
        w->onMouse = [this](int kind, QMouseEvent* e) { mouse(kind, e); };
    }

    bool fieldColours() const override { return true; }

    void update(Prop what, int) override {
        // A new picture can change its size, so the bars are placed again.
        if (what == Prop::Picture) placeBars();
        if (what == Prop::Picture || what == Prop::Style) widget_->update();
    }

    // A picture file scrolls when it is larger than the box; what the
    // window draws on the box itself stays within the box and does not scroll.
    void placeBars() {
        if (!c_) return;
        const RgbSurface& s = pic().surface();
        // Without a picture path the size is empty, so the bars hide and go back to 0, and the
        // drawing is not offset.
        view_->scroll.place(pic().picturePath().empty() ? QSize() : QSize(s.width, s.height));
    }

    void mouse(int kind, QMouseEvent* e) {
        if (!c_) return;
        PictureBox* p = &pic();
        // In the picture's pixels, wherever it has been scrolled to.
        const QPoint at = view_->scroll.offset();
        // Scrolled 30 pixels right, a press at x 10 gives x 40.
        double x = e->position().x() - at.x(), y = e->position().y() - at.y();
        int shift = ShiftCode(e->modifiers());
        switch (kind) {
            case 0: {
                int b = ButtonCode(e->button());
                // A new press ends any double click, so the next release can click again.
                afterDouble_ = false;
                // MouseDown and MouseMove fire only when a handler is set; MouseUp is always
                // fired.
                if (static_cast<bool>(p->MouseDown)) fire([p, b, shift, x, y] { p->MouseDown(b, shift, x, y); });
                break;
            }
            case 1: {
                int b = ButtonStateCode(e->buttons());
                if (static_cast<bool>(p->MouseMove)) fire([p, b, shift, x, y] { p->MouseMove(b, shift, x, y); });
                break;
            }
            case 2: {
                int b = ButtonCode(e->button());
                // Click needs button code 1, a release inside the box and a release that is not
                // the one after a double click.
                bool click = b == 1 && !afterDouble_ && widget_->rect().contains(e->position().toPoint());
                afterDouble_ = false;
                fire([p, b, shift, x, y, click] {
                    p->MouseUp(b, shift, x, y);
                    if (click) p->Click();
                });
                break;
            }
            case 3:
                if (e->button() == Qt::LeftButton) {
                    // Qt sends press, release, double click, release, so this flag keeps the last
                    // release from clicking.
                    afterDouble_ = true;
                    fire([p] { p->DblClick(); });
                }
                break;
            default: break;
        }
    }

private:
    PictureWidget* view_ = nullptr;
    bool afterDouble_ = false;
};

class LineView : public ControlView {
public:
    using ControlView::ControlView;

protected:
    void create(QWidget* parent) override {
        line_ = new LineWidget(parent);
        widget_ = line_;
    }
    void applyGeometry() override {
        auto* l = static_cast<Line*>(c_);
        // (10,50)-(40,20) gives left 10 and top 20, a 31x31 widget, and a line from (0,30) to
        // (30,0).
        int x1 = pxX(l->x1), y1 = pxY(l->y1), x2 = pxX(l->x2), y2 = pxY(l->y2);
        int left = std::min(x1, x2), top = std::min(y1, y2);
        // The extra pixel each way keeps a flat line, such as 0 pixels tall, at least one pixel
        // thick.
        line_->setGeometry(left, top, std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
        line_->from = QPoint(x1 - left, y1 - top);
        line_->to = QPoint(x2 - left, y2 - top);
        line_->color = qcolor(c_->foreColor());
        line_->update();
    }
    void update(Prop what, int) override {
        // Other properties leave the line as it is.
        if (what == Prop::Style) applyGeometry();
    }

private:
    LineWidget* line_ = nullptr;
};

}  // namespace

std::unique_ptr<ControlView> makePictureView(FormWindow& w, Control& c) {
    switch (c.kind()) {
        case ControlKind::PictureBox: return std::make_unique<PictureView>(w, c);
        case ControlKind::Line: return std::make_unique<LineView>(w, c);
        // Any other kind gets no view here.
        default: return nullptr;
    }
}

}  // namespace tv
