// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/BlockSheetView.h"
#include "views/RoomView.h"
#include "views/ScaledContent.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QDrag>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>

namespace quelmo {

namespace {

// Shows a block sheet enlarged in a scroll area and turns mouse events into clicks, hover reports
// and drags of a block. SetSheet supplies the layout and the drawing function; painting then asks
// that function for exposed parts, while the Redraw methods merely mark areas for a later paint.
// Scale() and the two scroll bars tie sheet pixels to viewport pixels: ViewportPlace goes one way
// and BlockAtViewportPixel the other, so both must use them alike. A left press is remembered
// until it becomes a drag or is released as a click.
constexpr int kWidestRow = 512; // screen pixels the blocks of a row fill at most
constexpr int kHintHeight = 240;

// Whole steps only: a sheet 200 pixels wide gets 512 / 200 = 2, and one 600 wide would get 0,
// which is raised to 1. An empty layout gives 1 without dividing by its width.
int ScaleFor(const SheetLayout& layout) {
    const std::int64_t width = layout.Width();
    return width <= 0 ? 1 : int(std::max<std::int64_t>(1, kWidestRow / width));
}

} // namespace

BlockSheetView::BlockSheetView(QWidget* parent) : ZoomedScrollArea(parent) {
    viewport()->setMouseTracking(true); // hover reports need moves without a button
    // Page Up and Page Down stay the level keys: the view scrolls by wheel
    // and scroll bars, and never takes the keyboard.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void BlockSheetView::SetSheet(const SheetLayout& layout, DrawRegion draw) {
    // Stored first, because FitScale and UpdateScrollBars work from layout_.
    layout_ = layout;
    draw_ = std::move(draw);
    TakeScale();
    // Set directly, not through SetCurrentBlock: the old number means nothing in the new layout,
    // and the whole viewport is drawn again anyway.
    current_ = -1;
    UpdateScrollBars();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    updateGeometry(); // the sheet's width may differ
    viewport()->update();
}

int BlockSheetView::FitScale() const {
    return ScaleFor(layout_);
}

void BlockSheetView::wheelEvent(QWheelEvent* event) {
    if (!ZoomByWheel(event))
        QAbstractScrollArea::wheelEvent(event);
}

// The old block's place is marked before scrolling and the new one's after it, since ViewportPlace
// depends on the scroll bars. A block of -1 just removes the frame: the helpers ignore numbers
// outside the sheet.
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

void BlockSheetView::RedrawBlocks(const std::function<bool(std::int32_t)>& changed) {
    if (layout_.IsEmpty())
        return;
    // Only the blocks the viewport shows are asked: a sheet holds thousands.
    const std::int64_t w = std::int64_t(layout_.blockWidth) * Scale();
    const std::int64_t h = std::int64_t(layout_.blockHeight) * Scale();
    const std::int64_t left = horizontalScrollBar()->value();
    const std::int64_t top = verticalScrollBar()->value();
    // Rounded up, so that a row showing only its top edge is included. With blocks 32 screen
    // pixels high, top 40 and a viewport of 100, the rows run from 40 / 32 = 1 up to, but not
    // including, (140 + 31) / 32 = 5.
    const std::int64_t endRow = std::min(layout_.Rows(), (top + viewport()->height() + h - 1) / h);
    const std::int64_t endColumn =
        std::min<std::int64_t>(layout_.columns, (left + viewport()->width() + w - 1) / w);
    QRegion region;
    for (std::int64_t row = std::max<std::int64_t>(0, top / h); row < endRow; ++row)
        for (std::int64_t column = std::max<std::int64_t>(0, left / w); column < endColumn;
             ++column) {
            const std::int64_t block = row * layout_.columns + column;
            // The last row may be partly filled; the numbers after this one in the row are past
            // the end too.
            if (block >= layout_.blocks)
                break;
            if (changed(std::int32_t(block)))
                region += ViewportPlace(std::int32_t(block));
        }
    if (!region.isEmpty())
        viewport()->update(region);
}

void BlockSheetView::RedrawAll() {
    viewport()->update();
}

// The result may lie partly or wholly outside the viewport. At scale 2, a block 32 sheet pixels
// from the left with the bar at 50 starts at 64 - 50 = 14.
QRect BlockSheetView::ViewportPlace(std::int32_t block) const {
    const SheetRegion place = BlockPlace(layout_, block);
    return QRect(int(place.left * Scale() - horizontalScrollBar()->value()),
                 int(place.top * Scale() - verticalScrollBar()->value()), place.width * Scale(),
                 place.height * Scale());
}

std::optional<std::int32_t> BlockSheetView::BlockAtViewportPixel(QPoint pixel) const {
    // While a button is held, Qt sends moves from outside the viewport as well; without this test
    // they could hit blocks that are scrolled out of sight.
    if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= viewport()->width() ||
        pixel.y() >= viewport()->height())
        return std::nullopt;
    // The scroll offset is in screen pixels, so it is added before dividing by the scale.
    return BlockAtSheetPixel(layout_,
                             (std::int64_t(pixel.x()) + horizontalScrollBar()->value()) / Scale(),
                             (std::int64_t(pixel.y()) + verticalScrollBar()->value()) / Scale());
}

void BlockSheetView::ScrollIntoView(std::int32_t block) {
    if (block < 0 || block >= layout_.blocks)
        return;
    ScrollPlaceIntoView(*this, ViewportPlace(block));
}

void BlockSheetView::UpdateScrollBars() {
    SetScrollRanges(*this, layout_.Width(), layout_.Height(), Scale(),
                    QSize(layout_.blockWidth, layout_.blockHeight));
}

QSize BlockSheetView::sizeHint() const {
    const int frame = 2 * frameWidth();
    // The width is capped at kWidestRow even when zoomed further in. The vertical bar is always
    // on, so its width is added to keep it from covering blocks.
    const std::int64_t width = layout_.IsEmpty() ? kWidestRow / 2 : layout_.Width() * Scale();
    return QSize(int(std::min<std::int64_t>(width, kWidestRow)) + frame +
                     verticalScrollBar()->sizeHint().width(),
                 kHintHeight + frame);
}

QSize BlockSheetView::minimumSizeHint() const {
    return QSize(64, 64);
}

// Until there is a drawing function the width passed is 0, as calling an empty std::function would
// throw.
void BlockSheetView::paintEvent(QPaintEvent* event) {
    // Places after the last block are transparent: the background shows there.
    PaintExposed(*this, event, draw_ ? layout_.Width() : 0, layout_.Height(), Scale(),
                 QImage::Format_ARGB32, [&](const SheetRegion& region) {
                     return draw_(region, current_ >= 0 ? std::optional(current_) : std::nullopt);
                 });
}

void BlockSheetView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// The picture is placed by the scroll bars' values at each paint, so a scroll asks for a new paint
// instead of shifting pixels.
void BlockSheetView::scrollContentsBy(int, int) {
    viewport()->update();
}

// The number travels as decimal text, so block 300 is the three characters 300. The caller owns
// the result; a QDrag takes it over in setMimeData.
QMimeData* BlockDragData(std::int32_t block) {
    auto* data = new QMimeData;
    data->setData(QLatin1String(kBlockNumberMimeType), QByteArray::number(block));
    return data;
}

void BlockSheetView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Empty when the press is on no block, and then no drag can start from it.
        pressed_ = BlockAtViewportPixel(ViewPixel(event));
        pressedAt_ = ViewPixel(event);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

// The click names the block under the release, which can differ from the pressed one if the
// pointer crossed an edge within the drag distance.
void BlockSheetView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_.reset();
        if (const auto block = BlockAtViewportPixel(ViewPixel(event)))
            emit BlockClicked(*block);
    }
    event->accept();
}

void BlockSheetView::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_ && (event->buttons() & Qt::LeftButton) &&
        (ViewPixel(event) - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
        const std::int32_t block = *pressed_;
        // Cleared before exec, which runs its own event loop and does not pass the release on
        // here: a later move must not start a second drag.
        pressed_.reset();
        auto* drag = new QDrag(this);
        drag->setMimeData(BlockDragData(block));
        // The block as it shows, under the pointer.
        const QRect place = ViewportPlace(block);
        if (draw_) {
            const Bitmap32 picture = draw_(BlockPlace(layout_, block), std::nullopt);
            // QImage only wraps the bitmap's memory, at 4 bytes to a pixel, so `picture` has to
            // outlive it.
            const QImage image(reinterpret_cast<const uchar*>(picture.Bits()), picture.Width(),
                               picture.Height(), qsizetype(picture.Width()) * 4,
                               QImage::Format_ARGB32);
            drag->setPixmap(QPixmap::fromImage(image.scaled(place.size())));
            // The pressed point within the block: a press at (70, 40) on a block placed at (64,
            // 32) gives (6, 8), so the picture does not jump under the pointer.
            drag->setHotSpot(pressedAt_ - place.topLeft());
        }
        drag->exec(Qt::CopyAction);
        return; // the drag took the release
    }
    if (const auto block = BlockAtViewportPixel(ViewPixel(event)))
        emit BlockHovered(*block);
    else
        emit HoverLeft();
    QAbstractScrollArea::mouseMoveEvent(event);
}

// The pointer's leaving is reported to the viewport, not to the scroll area itself, so it is
// caught here.
bool BlockSheetView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave)
        emit HoverLeft();
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace quelmo
