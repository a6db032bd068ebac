// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <functional>
#include <optional>

#include "nes/Bitmap32.h"
#include "render/SheetRegion.h"
#include "views/ScaledContent.h"
#include "views/ZoomedScrollArea.h"

namespace quelmo {

// Where the cells of the rooms go on the view: each room `columns` x `rows`
// cells of cellWidth x cellHeight pixels, no gaps; `rooms` rooms side by
// side, `roomsPerRow` to a row, left to right then top to bottom, as
// ComposeRoomSheet draws them.
struct RoomViewLayout {
    int columns = 0;
    int rows = 0;
    int cellWidth = 0; // pixels
    int cellHeight = 0;
    int rooms = 1;
    int roomsPerRow = 1;

    bool IsEmpty() const {
        return columns <= 0 || rows <= 0 || cellWidth <= 0 || cellHeight <= 0 || rooms <= 0 ||
               roomsPerRow <= 0;
    }
    std::int64_t RoomWidth() const { return IsEmpty() ? 0 : std::int64_t(columns) * cellWidth; }
    std::int64_t RoomHeight() const { return IsEmpty() ? 0 : std::int64_t(rows) * cellHeight; }
    int RoomRows() const { return IsEmpty() ? 0 : (rooms + roomsPerRow - 1) / roomsPerRow; }
    std::int64_t Width() const { return RoomWidth() * std::min(rooms, roomsPerRow); }
    std::int64_t Height() const { return RoomHeight() * RoomRows(); }
    bool operator==(const RoomViewLayout&) const = default;
};

// A cell of the view: `room` counts the rooms the view shows, from 0.
struct RoomViewCell {
    int row = 0;
    int column = 0;
    int room = 0;
    bool operator==(const RoomViewCell&) const = default;
};

// What a drag from the block sheet carries: the block's number (not its
// contents, as the clipboard's copy does).
inline constexpr char kBlockNumberMimeType[] = "application/x-quelmo-block-number";

// A pointer event over the room view: the cell under the pointer (nothing:
// over no cell), the button that went down or up, the buttons held and the
// modifiers.
struct RoomViewPointer {
    std::optional<RoomViewCell> cell;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
};

// A scrolling view of one room, or of rooms side by side, that draws only
// what shows: each paint asks for the part it exposes, enlarged by Scale()
// with nearest-neighbour scaling. It tells which cell a click, a drag or the
// pointer is on; what the rooms look like comes from the drawing function it
// is given.
//
// Every cell it reports names the room by its place in the view (0 when it
// shows one room). Presses, moves and releases are reported for the tools
// (Pressed, Moved, Released; PointerLost when a drag is cut short), and a
// left click on a cell as CellClicked too. A block dragged from the sheet and
// dropped on a cell reports BlockDropped.
class RoomView : public ZoomedScrollArea {
    Q_OBJECT
  public:
    // Draws a part of the room, in room pixels.
    using DrawRegion = std::function<Bitmap32(const SheetRegion& region)>;

    explicit RoomView(QWidget* parent = nullptr);

    // A room to show. A layout like the last one keeps the scroll position,
    // so stepping through the rooms of a table does not jump.
    void SetRoom(const RoomViewLayout& layout, DrawRegion draw);
    // Nothing to show.
    void Clear();
    const RoomViewLayout& Layout() const { return layout_; }
    // Everything looks different.
    void RedrawAll();
    // Scrolls the least that shows the whole cell.
    void ScrollToCell(RoomViewCell cell);
    // Scrolls the least that shows the room, its top left first.
    void ScrollToRoom(int room);
    // The room under the middle of the viewport, or nothing.
    std::optional<int> RoomAtMiddle() const;

    // The cell under a viewport pixel, or nothing.
    std::optional<RoomViewCell> CellAtViewportPixel(QPoint pixel) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void CellClicked(int room, int row, int column);
    void CellHovered(int room, int row, int column);
    void HoverLeft();
    void Pressed(const RoomViewPointer& pointer);
    void Moved(const RoomViewPointer& pointer);
    void Released(const RoomViewPointer& pointer);
    void PointerLost();
    void BlockDropped(int block, int room, int row, int column);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // The place of a rectangle of content pixels on the viewport.
    QRect ViewportPlace(std::int64_t left, std::int64_t top, std::int64_t width,
                        std::int64_t height) const;
    void UpdateScrollBars() override;
    RoomViewPointer PointerOf(const QMouseEvent* event) const;

    RoomViewLayout layout_;
    DrawRegion draw_;
    // Scale(), without a zoom: the largest whole number of screen pixels to
    // a room pixel at which the room fits the view, at least 1 to 1.
    int FitScale() const override;

    bool pressed_ = false; // a button is down: the pointer is the view's
};

} // namespace quelmo
