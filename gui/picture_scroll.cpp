/*
 * Shows a horizontal bar along the host's bottom edge and a vertical one along its right edge when
 * a picture does not fit. Each bar is made on first need and then kept, hidden whenever it is not
 * needed. place must run again after any change to the host's size or the picture's size. offset
 * turns the bars' values into where the picture is drawn, and moving a bar repaints the host.
 */
#include "gui/picture_scroll.h"

#include <QScrollBar>
#include <QWidget>

namespace tv {

QScrollBar* PictureScroll::bar(QScrollBar*& b, Qt::Orientation o) {
    // Each bar is made once and then reused, so made() stays true from then on.
    if (!b) {
        b = new QScrollBar(o, &host_);
        QObject::connect(b, &QScrollBar::valueChanged, &host_, [this] { host_.update(); });
    }
    return b;
}

void PictureScroll::place(QSize picture) {
    const int width = host_.width(), height = host_.height();
    const bool any = !picture.isEmpty();
    // A bar across takes height from the view, which may make a bar down
    // needed, and the other way round.
    const bool wide0 = any && picture.width() > width;
    // Host 200x150 and picture 210x140: wide0 is true, and since 140 > 150 - 16, tall is true as
    // well.
    const bool tall = any && (picture.height() > height || (wide0 && picture.height() > height - 16));
    const bool wide = any && (wide0 || (tall && picture.width() > width - 16));
    const int across = wide ? bar(h_, Qt::Horizontal)->sizeHint().height() : 0;
    const int down = tall ? bar(v_, Qt::Vertical)->sizeHint().width() : 0;
    if (h_) {
        h_->setVisible(wide);
        if (wide) {
            h_->setGeometry(0, height - across, width - down, across);
            // With a 400-pixel picture, a 200-pixel host and a 15-pixel bar down, the range is
            // 0..215.
            h_->setRange(0, picture.width() - (width - down));
            h_->setPageStep(width - down);
        } else {
            // A hidden bar goes back to 0, so offset and the next showing start from the corner.
            h_->setValue(0);
        }
    }
    if (v_) {
        v_->setVisible(tall);
        if (tall) {
            v_->setGeometry(width - down, 0, down, height - across);
            v_->setRange(0, picture.height() - (height - across));
            v_->setPageStep(height - across);
        } else {
            v_->setValue(0);
        }
    }
    if (wide && tall && !corner_) {
        corner_ = new QWidget(&host_);
        corner_->setAutoFillBackground(true);
    }
    if (corner_) {
        corner_->setVisible(wide && tall);
        if (wide && tall) {
            corner_->setGeometry(width - down, height - across, down, across);
            corner_->raise();
        }
    }
}

QPoint PictureScroll::offset() const {
    // A hidden bar gives 0 even if it still holds a value.
    return {h_ && h_->isVisible() ? -h_->value() : 0, v_ && v_->isVisible() ? -v_->value() : 0};
}

}  // namespace tv
