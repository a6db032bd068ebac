// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class QMimeData;

#include "nes/Bitmap32.h"
#include "render/SheetRegion.h"
#include "views/ScaledContent.h"
#include "views/ZoomedScrollArea.h"

namespace quelmo {

// A scrolling view of a block sheet that draws only what shows: each paint
// asks for the part of the sheet it exposes, enlarged by Scale() with
// nearest-neighbour scaling. It tells which block a click or the pointer is
// on; what the blocks look like comes from the drawing function it is given.
// A drag that starts on a block carries its number (kBlockNumberMimeType) to
// where it is dropped.
class BlockSheetView : public ZoomedScrollArea {
    Q_OBJECT
  public:
    // Draws a part of the sheet, in sheet pixels, with the `framed` block's
    // frame (ComposeSheetRegion).
    using DrawRegion =
        std::function<Bitmap32(const SheetRegion& region, std::optional<std::int32_t> framed)>;

    explicit BlockSheetView(QWidget* parent = nullptr);

    // A new sheet: shown from its top left.
    void SetSheet(const SheetLayout& layout, DrawRegion draw);
    const SheetLayout& Layout() const { return layout_; }
    // The current block: its frame moves, and it is scrolled into view.
    void SetCurrentBlock(std::int32_t block);
    std::int32_t CurrentBlock() const { return current_; }
    // Block `block` looks different: its place is drawn again.
    void RedrawBlock(std::int32_t block);
    // The shown blocks for which `changed` says so look different.
    void RedrawBlocks(const std::function<bool(std::int32_t)>& changed);
    // Everything looks different.
    void RedrawAll();

    // The block under a viewport pixel, or nothing.
    std::optional<std::int32_t> BlockAtViewportPixel(QPoint pixel) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void BlockClicked(std::int32_t block);
    // The pointer is over a block, and over no block (or left the view).
    void BlockHovered(std::int32_t block);
    void HoverLeft();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void UpdateScrollBars() override;
    void ScrollIntoView(std::int32_t block);
    // The place of a block on the viewport, in its pixels.
    QRect ViewportPlace(std::int32_t block) const;

    SheetLayout layout_;
    DrawRegion draw_;
    // Scale(), without a zoom: as many screen pixels to a sheet pixel as let
    // the 16 blocks of a row fill up to 512 screen pixels, at least 1 to 1.
    int FitScale() const override;

    std::int32_t current_ = -1;
    std::optional<std::int32_t> pressed_; // the block a left press went down on
    QPoint pressedAt_;
};

// What a drag of `block` carries.
[[nodiscard]] QMimeData* BlockDragData(std::int32_t block);

} // namespace quelmo
