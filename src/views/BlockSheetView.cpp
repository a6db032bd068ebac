// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/BlockSheetView.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

namespace quelmo {

namespace {

constexpr int kWidestRow = 512; // screen pixels the blocks of a row fill at most
constexpr int kHintHeight = 240;

// Whole viewport pixels: floor, so a pixel just left of the view is -1, not 0.
QPoint ViewPixel(const QMouseEvent* event) {
    const QPointF pos = event->position();
    return QPoint(int(std::floor(pos.x())), int(std::floor(pos.y())));
}

int ScaleFor(const SheetLayout& layout) {
    const std::int64_t width = layout.Width();
    return width <= 0 ? 1 : int(std::max<std::int64_t>(1, kWidestRow / width));
}

} // namespace

BlockSheetView::BlockSheetView(QWidget* parent) : QAbstractScrollArea(parent) {
    viewport()->setMouseTracking(true); // hover reports need moves without a button
    // Page Up and Page Down stay the level keys: the view scrolls by wheel
    // and scroll bars, and never takes the keyboard.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void BlockSheetView::SetSheet(const SheetLayout& layout, DrawRegion draw) {
    layout_ = layout;
    draw_ = std::move(draw);
    scale_ = ScaleFor(layout);
    current_ = -1;
    UpdateScrollBars();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    updateGeometry(); // the sheet's width may differ
    viewport()->update();
}

void BlockSheetView::SetCurrentBlock(std::int32_t block) {
    if (block == current_)
        return;
    RedrawBlock(current_);
    current_ = block;
    ScrollIntoView(block);
    RedrawBlock(block);
}

void BlockSheetView::RedrawBlock(std::int32_t block) {
    if (block < 0 || block >= layout_.blocks)
        return;
    viewport()->update(ViewportPlace(block));
}

void BlockSheetView::RedrawAll() {
    viewport()->update();
}

QRect BlockSheetView::ViewportPlace(std::int32_t block) const {
    const SheetRegion place = BlockPlace(layout_, block);
    return QRect(int(place.left * scale_ - horizontalScrollBar()->value()),
                 int(place.top * scale_ - verticalScrollBar()->value()), place.width * scale_,
                 place.height * scale_);
}

std::optional<std::int32_t> BlockSheetView::BlockAtViewportPixel(QPoint pixel) const {
    if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= viewport()->width() ||
        pixel.y() >= viewport()->height())
        return std::nullopt;
    return BlockAtSheetPixel(layout_,
                             (std::int64_t(pixel.x()) + horizontalScrollBar()->value()) / scale_,
                             (std::int64_t(pixel.y()) + verticalScrollBar()->value()) / scale_);
}

void BlockSheetView::ScrollIntoView(std::int32_t block) {
    if (block < 0 || block >= layout_.blocks)
        return;
    const QRect place = ViewportPlace(block);
    QScrollBar* bars[2] = {horizontalScrollBar(), verticalScrollBar()};
    const int starts[2] = {place.left(), place.top()};
    const int sizes[2] = {place.width(), place.height()};
    const int shown[2] = {viewport()->width(), viewport()->height()};
    for (int k = 0; k < 2; ++k) {
        // The least scroll that shows the whole block, its top left first.
        if (starts[k] < 0 || sizes[k] > shown[k])
            bars[k]->setValue(bars[k]->value() + starts[k]);
        else if (starts[k] + sizes[k] > shown[k])
            bars[k]->setValue(bars[k]->value() + starts[k] + sizes[k] - shown[k]);
    }
}

void BlockSheetView::UpdateScrollBars() {
    const QSize shown = viewport()->size();
    const std::int64_t width = layout_.Width() * scale_;
    const std::int64_t height = layout_.Height() * scale_;
    horizontalScrollBar()->setRange(0, int(std::max<std::int64_t>(0, width - shown.width())));
    horizontalScrollBar()->setPageStep(shown.width());
    horizontalScrollBar()->setSingleStep(std::max(1, layout_.blockWidth * scale_));
    verticalScrollBar()->setRange(0, int(std::max<std::int64_t>(0, height - shown.height())));
    verticalScrollBar()->setPageStep(shown.height());
    verticalScrollBar()->setSingleStep(std::max(1, layout_.blockHeight * scale_));
}

QSize BlockSheetView::sizeHint() const {
    const int frame = 2 * frameWidth();
    const std::int64_t width = layout_.IsEmpty() ? kWidestRow / 2 : layout_.Width() * scale_;
    return QSize(int(std::min<std::int64_t>(width, kWidestRow)) + frame +
                     verticalScrollBar()->sizeHint().width(),
                 kHintHeight + frame);
}

QSize BlockSheetView::minimumSizeHint() const {
    return QSize(64, 64);
}

void BlockSheetView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    if (layout_.IsEmpty() || !draw_)
        return;
    // The exposed rectangle in sheet pixels, whole sheet pixels outward.
    const QRect exposed = event->rect();
    const std::int64_t x0 =
        (std::int64_t(exposed.left()) + horizontalScrollBar()->value()) / scale_;
    const std::int64_t y0 = (std::int64_t(exposed.top()) + verticalScrollBar()->value()) / scale_;
    const std::int64_t x1 = std::min(
        layout_.Width(),
        (std::int64_t(exposed.right()) + 1 + horizontalScrollBar()->value() + scale_ - 1) / scale_);
    const std::int64_t y1 = std::min(
        layout_.Height(),
        (std::int64_t(exposed.bottom()) + 1 + verticalScrollBar()->value() + scale_ - 1) / scale_);
    if (x1 <= x0 || y1 <= y0)
        return;
    const Bitmap32 part = draw_(SheetRegion{x0, y0, int(x1 - x0), int(y1 - y0)},
                                current_ >= 0 ? std::optional(current_) : std::nullopt);
    // Places after the last block are transparent: the background shows there.
    const QImage image(reinterpret_cast<const uchar*>(part.Bits()), part.Width(), part.Height(),
                       qsizetype(part.Width()) * 4, QImage::Format_ARGB32);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(int(x0 * scale_ - horizontalScrollBar()->value()),
                            int(y0 * scale_ - verticalScrollBar()->value()), part.Width() * scale_,
                            part.Height() * scale_),
                      image);
}

void BlockSheetView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void BlockSheetView::scrollContentsBy(int, int) {
    viewport()->update();
}

void BlockSheetView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        if (const auto block = BlockAtViewportPixel(ViewPixel(event)))
            emit BlockClicked(*block);
    event->accept();
}

void BlockSheetView::mouseMoveEvent(QMouseEvent* event) {
    if (const auto block = BlockAtViewportPixel(ViewPixel(event)))
        emit BlockHovered(*block);
    else
        emit HoverLeft();
    QAbstractScrollArea::mouseMoveEvent(event);
}

bool BlockSheetView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave)
        emit HoverLeft();
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace quelmo
