// The scroll bars of a widget that shows a picture from its top-left corner:
// a picture larger than the widget scrolls inside it. Used by the picture
// window (the form's own picture) and by picture boxes that show a picture
// file. Private to gui/.
#pragma once

#include <QPoint>
#include <QSize>

class QScrollBar;
class QWidget;

namespace tv {

class PictureScroll {
public:
    // The bars are children of `host` and repaint it when moved.
    explicit PictureScroll(QWidget& host) : host_(host) {}
    PictureScroll(const PictureScroll&) = delete;
    PictureScroll& operator=(const PictureScroll&) = delete;

    // Shows the bars that a picture of `picture` pixels needs in the host as
    // it is now (an empty size needs none) and keeps their ranges.
    void place(QSize picture);
    // Where the picture's top-left corner is drawn: 0, 0 or up and left of it.
    QPoint offset() const;
    // Whether bars were ever needed.
    bool made() const { return h_ || v_; }

private:
    QScrollBar* bar(QScrollBar*& b, Qt::Orientation o);

    QWidget& host_;
    QScrollBar* h_ = nullptr;
    QScrollBar* v_ = nullptr;
    // The square where the two bars meet, painted as the window's background
    // so that the picture does not show through.
    QWidget* corner_ = nullptr;
};

}  // namespace tv
