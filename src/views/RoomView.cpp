// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/RoomView.h"
#include "views/ScaledContent.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace quelmo {

namespace {

// Shows a grid of rooms, enlarged by a whole factor and scrolled, and turns viewport pixels back
// into room, row and column. SetRoom() stores the layout and the draw function; painting, scroll
// ranges and hit tests work from that layout together with Scale(), so a change of either has to
// reach the scroll bars and the viewport. Layout sizes are unscaled pixels. Mouse and drag
// handlers look up their cell with CellAtViewportPixel() and report by signals, leaving any change
// of a room to the receivers.
constexpr int kHintWidth = 256;
constexpr int kHintHeight = 240;

// The largest whole scale at which the room fits `room` screen pixels, at
// least 1 to 1.
int ScaleFor(const RoomViewLayout& layout, QSize room) {
    if (layout.IsEmpty())
        return 1;
    // The tighter side decides: a 256 x 240 layout in 1000 x 700 pixels gives min(3, 2) = 2. A
    // space smaller than the layout divides to 0, which is raised to 1, and the view scrolls
    // instead.
    return int(std::max<std::int64_t>(
        1, std::min(room.width() / layout.Width(), room.height() / layout.Height())));
}

} // namespace

RoomView::RoomView(QWidget* parent) : ZoomedScrollArea(parent) {
    viewport()->setMouseTracking(true); // hover reports need moves without a button
    // Page Up and Page Down stay the level keys.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAcceptDrops(true); // a block from the sheet
}

void RoomView::SetRoom(const RoomViewLayout& layout, DrawRegion draw) {
    // Compared before layout_ is overwritten. A redraw with an equal layout keeps the scroll
    // position; a new shape starts at the top left.
    const bool sameShape = layout == layout_;
    layout_ = layout;
    draw_ = std::move(draw);
    // The scale is settled before the scroll bars, whose ranges are computed from Scale().
    TakeScale();
    UpdateScrollBars();
    if (!sameShape) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
        updateGeometry();
    }
    viewport()->update();
}

int RoomView::FitScale() const {
    // maximumViewportSize() is the viewport as if no scroll bars showed, so a bar that appears or
    // goes cannot change the fitting scale and set off another change.
    return ScaleFor(layout_, maximumViewportSize());
}

void RoomView::wheelEvent(QWheelEvent* event) {
    if (!ZoomByWheel(event)) {
        // Rooms in one row scroll across with the wheel that would scroll down.
        const QPoint delta = event->angleDelta();
        // Only when nothing can scroll down and the turn is mainly vertical: a delta of (0, -120)
        // is sent to the horizontal bar as (-120, 0). The bar's answer is copied back, so an
        // unused turn can still go on to the parent.
        if (layout_.rooms > 1 && verticalScrollBar()->maximum() == 0 &&
            std::abs(delta.y()) > std::abs(delta.x())) {
            QWheelEvent across(event->position(), event->globalPosition(),
                               event->pixelDelta().transposed(), delta.transposed(),
                               event->buttons(), event->modifiers(), event->phase(),
                               event->inverted(), event->source());
            QApplication::sendEvent(horizontalScrollBar(), &across);
            event->setAccepted(across.isAccepted());
            return;
        }
        QAbstractScrollArea::wheelEvent(event);
    }
}

void RoomView::Clear() {
    SetRoom(RoomViewLayout{}, DrawRegion());
}

void RoomView::RedrawAll() {
    viewport()->update();
}

QRect RoomView::ViewportPlace(std::int64_t left, std::int64_t top, std::int64_t width,
                              std::int64_t height) const {
    // Takes unscaled layout pixels. The sums are done in 64 bits and narrowed after the scroll
    // offset is taken off: left 256 at scale 2, scrolled by 100, lands at 412. Places scrolled
    // past come out negative.
    return QRect(int(left * Scale() - horizontalScrollBar()->value()),
                 int(top * Scale() - verticalScrollBar()->value()), int(width * Scale()),
                 int(height * Scale()));
}

void RoomView::ScrollToCell(RoomViewCell cell) {
    if (layout_.IsEmpty() || cell.row < 0 || cell.row >= layout_.rows || cell.column < 0 ||
        cell.column >= layout_.columns || cell.room < 0 || cell.room >= layout_.rooms)
        return;
    // Rooms run left to right, then down: with 4 rooms per row, room 5 is in column 1 of row 1. If
    // rooms are 256 wide and cells 16, its cell column 3 starts at 256 + 48 = 304.
    ScrollPlaceIntoView(*this,
                        ViewportPlace((cell.room % layout_.roomsPerRow) * layout_.RoomWidth() +
                                          std::int64_t(cell.column) * layout_.cellWidth,
                                      (cell.room / layout_.roomsPerRow) * layout_.RoomHeight() +
                                          std::int64_t(cell.row) * layout_.cellHeight,
                                      layout_.cellWidth, layout_.cellHeight));
}

void RoomView::ScrollToRoom(int room) {
    if (layout_.IsEmpty() || room < 0 || room >= layout_.rooms)
        return;
    ScrollPlaceIntoView(*this, ViewportPlace((room % layout_.roomsPerRow) * layout_.RoomWidth(),
                                             (room / layout_.roomsPerRow) * layout_.RoomHeight(),
                                             layout_.RoomWidth(), layout_.RoomHeight()));
}

std::optional<int> RoomView::RoomAtMiddle() const {
    // The middle of what the rooms cover, not of the viewport: 512 pixels of rooms in an 800-pixel
    // viewport give x = 256, where 400 could miss a lone narrow room. An unfilled place after the
    // last room still gives nothing.
    const QPoint middle(std::min<std::int64_t>(viewport()->width(), layout_.Width() * Scale()) / 2,
                        std::min<std::int64_t>(viewport()->height(), layout_.Height() * Scale()) /
                            2);
    if (const auto cell = CellAtViewportPixel(middle))
        return cell->room;
    return std::nullopt;
}

std::optional<RoomViewCell> RoomView::CellAtViewportPixel(QPoint pixel) const {
    if (layout_.IsEmpty() || pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= viewport()->width() ||
        pixel.y() >= viewport()->height())
        return std::nullopt;
    // Undoes ViewportPlace(): pixel 100 scrolled by 60 at scale 2 is layout pixel 80.
    const std::int64_t x = (std::int64_t(pixel.x()) + horizontalScrollBar()->value()) / Scale();
    const std::int64_t y = (std::int64_t(pixel.y()) + verticalScrollBar()->value()) / Scale();
    if (x >= layout_.Width() || y >= layout_.Height())
        return std::nullopt;
    // With 256 x 240 rooms, 4 per row, the point 300,250 is in room 1 * 4 + 1 = 5.
    const std::int64_t room =
        (y / layout_.RoomHeight()) * layout_.roomsPerRow + x / layout_.RoomWidth();
    if (room >= layout_.rooms) // the places after the last room
        return std::nullopt;
    // The remainders are the place within the room: 300,250 leaves 44,10, which with 16 x 16 cells
    // is row 0, column 2.
    return RoomViewCell{int(y % layout_.RoomHeight() / layout_.cellHeight),
                        int(x % layout_.RoomWidth() / layout_.cellWidth), int(room)};
}

void RoomView::UpdateScrollBars() {
    SetScrollRanges(*this, layout_.Width(), layout_.Height(), Scale(),
                    QSize(layout_.cellWidth, layout_.cellHeight));
}

QSize RoomView::sizeHint() const {
    // A screen of 16 x 15 blocks of 2 x 2 tiles at 1 to 1; the panel's width
    // comes from the block sheet beside it.
    const int frame = 2 * frameWidth();
    return QSize(kHintWidth + frame, kHintHeight + frame);
}

QSize RoomView::minimumSizeHint() const {
    return QSize(64, 64);
}

void RoomView::paintEvent(QPaintEvent* event) {
    PaintExposed(*this, event, layout_.Width(), layout_.Height(), Scale(), QImage::Format_RGB32,
                 draw_);
}

void RoomView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The new size may change the scale, and only then is a full repaint asked for; the scroll
    // ranges depend on the viewport's size too, so they are renewed either way.
    if (TakeScale())
        viewport()->update();
    UpdateScrollBars();
}

void RoomView::scrollContentsBy(int, int) {
    viewport()->update();
}

RoomViewPointer RoomView::PointerOf(const QMouseEvent* event) const {
    return RoomViewPointer{CellAtViewportPixel(ViewPixel(event)), event->button(), event->buttons(),
                           event->modifiers()};
}

void RoomView::mousePressEvent(QMouseEvent* event) {
    event->accept(); // the release and the moves of a drag come here too
    pressed_ = true;
    emit Pressed(PointerOf(event));
}

void RoomView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Taken before any signal goes out, so CellClicked names the cell that was under the pointer
    // even if a Released receiver changes the layout or scrolls.
    const RoomViewPointer pointer = PointerOf(event);
    // Stays true while another button is held. It is set before the emit, so losing the mouse
    // while a receiver runs does not report PointerLost for a drag that has already ended.
    pressed_ = event->buttons() != Qt::NoButton;
    emit Released(pointer);
    if (event->button() == Qt::LeftButton && pointer.cell)
        emit CellClicked(pointer.cell->room, pointer.cell->row, pointer.cell->column);
}

void RoomView::mouseMoveEvent(QMouseEvent* event) {
    const RoomViewPointer pointer = PointerOf(event);
    emit Moved(pointer);
    if (pointer.cell)
        emit CellHovered(pointer.cell->room, pointer.cell->row, pointer.cell->column);
    else
        emit HoverLeft();
    QAbstractScrollArea::mouseMoveEvent(event);
}

// Clearing pressed_ as it is read gives at most one PointerLost per drag, and none when no button
// was down.
bool RoomView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave)
        emit HoverLeft();
    // A drag cut short (the window lost the mouse) still ends.
    if (event->type() == QEvent::UngrabMouse && std::exchange(pressed_, false))
        emit PointerLost();
    return QAbstractScrollArea::viewportEvent(event);
}

namespace {

std::optional<int> DroppedBlock(const QMimeData* data) {
    if (!data || !data->hasFormat(QLatin1String(kBlockNumberMimeType)))
        return std::nullopt;
    bool ok = false;
    // The payload is the block number as decimal text: "17" gives 17, while "-1", "12abc" or empty
    // data give nothing.
    const int block =
        QString::fromLatin1(data->data(QLatin1String(kBlockNumberMimeType))).toInt(&ok);
    return ok && block >= 0 ? std::optional(block) : std::nullopt;
}

} // namespace

void RoomView::dragEnterEvent(QDragEnterEvent* event) {
    // Only the payload is checked here, since the pointer may enter beside the rooms;
    // dragMoveEvent() judges each position. Without this acceptance Qt would send no moves or
    // drop.
    if (DroppedBlock(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void RoomView::dragMoveEvent(QDragMoveEvent* event) {
    const auto cell = CellAtViewportPixel(event->position().toPoint());
    if (!cell || !DroppedBlock(event->mimeData())) {
        event->ignore();
        // Takes back the hover reported for the last valid cell, as no mouse moves arrive during a
        // drag to do it.
        emit HoverLeft();
        return;
    }
    event->acceptProposedAction();
    emit CellHovered(cell->room, cell->row, cell->column);
}

void RoomView::dropEvent(QDropEvent* event) {
    // Cell and block are both worked out afresh from the drop itself, so nothing is carried over
    // from the last move.
    const auto cell = CellAtViewportPixel(event->position().toPoint());
    const auto block = DroppedBlock(event->mimeData());
    if (!cell || !block) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit BlockDropped(*block, cell->room, cell->row, cell->column);
}

} // namespace quelmo
