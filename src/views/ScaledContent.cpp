// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/ScaledContent.h"

#include <algorithm>
#include <cmath>

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace quelmo {

// Works out scrolling, zooming and painting for a scroll area whose content is drawn at a whole
// scale: a screen pixel is the content pixel times the scale, less the scroll bar's value.
// ZoomSteps turns a wheel event into steps for the caller to apply; the new scale then goes
// through SetScrollRanges before KeepAnchor, which clamps to the ranges the bars have by then.
// PaintExposed runs the mapping backwards, from exposed screen pixels to the content region it
// asks its draw function for. The functions keep no state of their own: the wheel remainder lives
// in the caller's `carry`.
QPoint ViewPixel(const QMouseEvent* event) {
    const QPointF pos = event->position();
    return QPoint(int(std::floor(pos.x())), int(std::floor(pos.y())));
}

QPoint ViewPixelOf(const QWheelEvent* event) {
    const QPointF pos = event->position();
    return QPoint(int(std::floor(pos.x())), int(std::floor(pos.y())));
}

int ZoomSteps(const QWheelEvent* event, int& carry) {
    if (!(event->modifiers() & Qt::ControlModifier))
        return 0;
    constexpr int kNotch = 120; // eighths of a degree
    // Three events of 50 bring the carry to 50, 100 and 150; the third returns one step and leaves
    // 30. Division truncates towards zero, so turning back mirrors this: -150 gives -1 and leaves
    // -30.
    carry += event->angleDelta().y();
    const int steps = carry / kNotch;
    carry -= steps * kNotch;
    return steps;
}

void KeepAnchor(QAbstractScrollArea& area, int oldScale, int newScale, QPoint anchor) {
    QScrollBar* bars[2] = {area.horizontalScrollBar(), area.verticalScrollBar()};
    const int at[2] = {anchor.x(), anchor.y()};
    for (int k = 0; k < 2; ++k) {
        // The content pixel under the anchor, and how far into it.
        const std::int64_t screen = std::int64_t(bars[k]->value()) + at[k];
        const std::int64_t content = screen / oldScale;
        // From scale 2 to 3, with the bar at 101 and the anchor at 10: screen 111 is content pixel
        // 55, 1 in. That becomes 55 * 3 + 1 - 10 = 156.
        const std::int64_t within = (screen % oldScale) * newScale / oldScale;
        bars[k]->setValue(int(std::clamp<std::int64_t>(content * newScale + within - at[k],
                                                       bars[k]->minimum(), bars[k]->maximum())));
    }
}

void SetScrollRanges(QAbstractScrollArea& area, std::int64_t width, std::int64_t height, int scale,
                     QSize step) {
    const QSize shown = area.viewport()->size();
    QScrollBar* horizontal = area.horizontalScrollBar();
    QScrollBar* vertical = area.verticalScrollBar();
    // Content smaller than the viewport gets the range 0 to 0, so it cannot scroll.
    horizontal->setRange(0, int(std::max<std::int64_t>(0, width * scale - shown.width())));
    horizontal->setPageStep(shown.width());
    horizontal->setSingleStep(std::max(1, step.width() * scale));
    vertical->setRange(0, int(std::max<std::int64_t>(0, height * scale - shown.height())));
    vertical->setPageStep(shown.height());
    vertical->setSingleStep(std::max(1, step.height() * scale));
}

void ScrollPlaceIntoView(QAbstractScrollArea& area, QRect place) {
    QScrollBar* bars[2] = {area.horizontalScrollBar(), area.verticalScrollBar()};
    const int starts[2] = {place.left(), place.top()};
    const int sizes[2] = {place.width(), place.height()};
    const int shown[2] = {area.viewport()->width(), area.viewport()->height()};
    for (int k = 0; k < 2; ++k) {
        // `place` is relative to the viewport, so adding its start to the bar's value brings that
        // edge to 0. A place too big to fit is lined up by its start as well.
        if (starts[k] < 0 || sizes[k] > shown[k])
            bars[k]->setValue(bars[k]->value() + starts[k]);
        else if (starts[k] + sizes[k] > shown[k])
            bars[k]->setValue(bars[k]->value() + starts[k] + sizes[k] - shown[k]);
    }
}

void PaintExposed(QAbstractScrollArea& area, QPaintEvent* event, std::int64_t width,
                  std::int64_t height, int scale, QImage::Format format,
                  const std::function<Bitmap32(const SheetRegion&)>& draw) {
    QPainter painter(area.viewport());
    painter.fillRect(event->rect(), area.palette().color(QPalette::Window));
    if (width <= 0 || height <= 0 || !draw)
        return;
    const QRect exposed = event->rect();
    const int left = area.horizontalScrollBar()->value();
    const int top = area.verticalScrollBar()->value();
    // The start rounds down and the end up, so partly exposed content pixels are drawn whole.
    // QRect::right() is the last pixel inside, hence the + 1. At scale 3, scrolled by 4, exposed 0
    // to 9 gives x0 = 1 and x1 = 5.
    const std::int64_t x0 = (std::int64_t(exposed.left()) + left) / scale;
    const std::int64_t y0 = (std::int64_t(exposed.top()) + top) / scale;
    const std::int64_t x1 =
        std::min(width, (std::int64_t(exposed.right()) + 1 + left + scale - 1) / scale);
    const std::int64_t y1 =
        std::min(height, (std::int64_t(exposed.bottom()) + 1 + top + scale - 1) / scale);
    if (x1 <= x0 || y1 <= y0)
        return;
    const Bitmap32 part = draw(SheetRegion{x0, y0, int(x1 - x0), int(y1 - y0)});
    // The QImage borrows the bitmap's pixels without copying them, so `part` must live until
    // drawImage is done.
    const QImage image(reinterpret_cast<const uchar*>(part.Bits()), part.Width(), part.Height(),
                       qsizetype(part.Width()) * 4, format);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(int(x0 * scale - left), int(y0 * scale - top), part.Width() * scale,
                            part.Height() * scale),
                      image);
}

} // namespace quelmo
