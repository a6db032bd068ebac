// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <bitset>
#include <optional>

#include <QDockWidget>
#include <QPoint>
#include <QRect>

#include "nes/Bitmap32.h"
#include "views/ZoomedScrollArea.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;

namespace quelmo {

class QuelmoDocument;
struct DocumentChange;

// A pixel of a tile of the pattern table: the tile (0..255) and x, y in it.
struct TilePixelPlace {
    int tile = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TilePixelPlace&) const = default;
};

// A pointer event of the tile view: the pixel under it (nothing outside the
// tiles), the buttons and the modifiers.
struct TileViewPointer {
    std::optional<TilePixelPlace> pixel;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
};

// The 256 tiles of the current pattern table, 16 to a row, in the current
// palette, enlarged to a whole zoom of 2x to 32x (8x at first), with a grid
// over their pixels that can be switched on. It tells which pixel a press, a
// drag or the pointer is on, and the keys 1 to 4 that choose a colour.
class TileView : public ZoomedScrollArea {
    Q_OBJECT
  public:
    static constexpr int kFirstZoom = 8;
    static constexpr int kLeastZoom = 2;
    static constexpr int kMostZoom = 32;

    explicit TileView(QuelmoDocument& document, QWidget* parent = nullptr);

    void SetPixelGrid(bool on);
    bool PixelGrid() const { return grid_; }
    // The pixel under a viewport pixel, or nothing outside the tiles.
    std::optional<TilePixelPlace> PixelAt(QPoint viewPixel) const;
    // Where tile `tile` shows, in viewport pixels.
    QRect TileRect(int tile) const;
    void RedrawAll();
    // Frames the selected tiles, columns and rows of the table; nothing
    // frames none.
    void SetSelection(const std::optional<QRect>& cells);
    const std::optional<QRect>& Selection() const { return selection_; }
    void RedrawTiles(const std::bitset<256>& tiles);
    // The tiles no block of the current table uses: each is marked, as the
    // block sheet marks unused blocks, by a corner cut off in magenta.
    void SetUnused(const std::bitset<256>& unused);
    const std::bitset<256>& Unused() const { return unused_; }

    QSize sizeHint() const override;

  signals:
    void Pressed(const TileViewPointer& pointer);
    void Moved(const TileViewPointer& pointer);
    void Released(const TileViewPointer& pointer);
    void HoverLeft();
    // A drag was cut short: the view lost the mouse, the keyboard or the
    // window's activation with a button down. Once a press.
    void PointerLost();
    // Key 1..4: colour 0..3 is to be the drawing colour.
    void ColourKey(int colour);

  protected:
    int FitScale() const override { return kFirstZoom; }
    int LeastZoom() const override { return kLeastZoom; }
    int MostZoom() const override { return kMostZoom; }
    void UpdateScrollBars() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void LosePointer();
    TileViewPointer PointerOf(const QMouseEvent* event) const;
    QPoint Origin() const; // the viewport pixel of the tiles' top left

    QuelmoDocument& document_;
    bool grid_ = false;
    bool pressed_ = false; // a button is down: the pointer is the view's
    std::bitset<256> unused_;
    std::optional<QRect> selection_;
};

// The four colours of the current palette, to click one as the drawing
// colour; the one chosen is shown pressed.
class TileSwatches : public QWidget {
    Q_OBJECT
  public:
    explicit TileSwatches(QWidget* parent = nullptr);
    void SetColours(const std::array<TColor32, 4>& colours);
    void SetChosen(int colour);
    int Chosen() const;
    QAbstractButton* Swatch(int colour) const;

  signals:
    void Clicked(int colour);

  private:
    QButtonGroup* group_;
};

// The tiles' panel, "dckTiles", tabbed with the block sheet and the rooms:
// the swatches, the grid switch and the tile view, made as it first shows
// and fed by the document's Changed signal.
class TileDock : public QDockWidget {
    Q_OBJECT
  public:
    explicit TileDock(QuelmoDocument& document, QWidget* parent = nullptr);

    void setVisible(bool visible) override;
    void MakeContent();
    bool HasContent() const { return view_ != nullptr; }
    // The panel shows, in front of its tab group.
    bool InSight() const;

    TileView* View() { return Made(view_); }
    TileSwatches* Swatches() { return Made(swatches_); }
    QCheckBox* chkPixelGrid() { return Made(grid_); }
    // The rectangle tool draws filled rectangles, or outlines.
    QCheckBox* chkFilled() { return Made(filled_); }

  signals:
    void ContentMade();

  private:
    template <typename Part> Part* Made(Part* const& part) {
        MakeContent();
        return part;
    }
    void Follow(const DocumentChange& change);
    void ShowColours();
    void ShowUse(); // marks the tiles no block uses

    QuelmoDocument& document_;
    TileView* view_ = nullptr;
    TileSwatches* swatches_ = nullptr;
    QCheckBox* grid_ = nullptr;
    QCheckBox* filled_ = nullptr;
};

// The colours pixel values 0..3 show in the pattern table now: the current
// palette's, or the palette boxes' without game palettes.
std::array<TColor32, 4> CurrentTileColours(const QuelmoDocument& document);

} // namespace quelmo
