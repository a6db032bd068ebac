// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/TileView.h"

#include <utility>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/QuelmoDocument.h"
#include "editor/TileUse.h"
#include "nes/PatternStrip.h"
#include "render/SheetRegion.h"
#include "rom/Attributes.h"
#include "views/ScaledContent.h"

namespace quelmo {

namespace {

// Shows the pattern table's 256 tiles as a zoomable sheet, inside a dock with colour swatches and
// switches. Document changes reach the dock, which asks the view for the redraws they need, and
// the view reads the document's tile strip afresh at each paint. Mouse and key events leave as
// signals carrying tile pixels and colour numbers; nothing here edits the document. Painting and
// hit testing share one scroll origin and scale, so a change to either has to suit both. The
// dock's widgets are null until its content is made.
constexpr int kTilesToARow = 16;
constexpr int kSide = kTilesToARow * 8; // content pixels, both ways

} // namespace

std::array<TColor32, 4> CurrentTileColours(const QuelmoDocument& document) {
    const TSADataFileStr& definition = document.TSADataFile();
    const auto position = BackgroundPalettePosition(definition, document.CurrentLevel());
    // Without a position the colours come from the table's definition; with one, from the palettes
    // read out of the ROM, by the current palette's number.
    if (!position)
        return TileColours(definition, document.NESPalette());
    return GamePaletteColours(ReadBackgroundPalettes(document.RomData(), *position),
                              document.CurrentPalette(), document.NESPalette());
}

// --- The view ------------------------------------------------------------------

TileView::TileView(QuelmoDocument& document, QWidget* parent)
    : ZoomedScrollArea(parent), document_(document) {
    setFocusPolicy(Qt::StrongFocus); // keys 1 to 4
    viewport()->setMouseTracking(true);
    SetZoom(kFirstZoom);
    // SetZoom returns early if the zoom is already the one asked for, so the scale and scroll
    // ranges are also settled directly.
    TakeScale();
    UpdateScrollBars();
}

void TileView::SetPixelGrid(bool on) {
    if (on == grid_)
        return;
    grid_ = on;
    RedrawAll();
}

QPoint TileView::Origin() const {
    // A scroll bar at 40 puts the content's left edge at view x -40.
    return {-horizontalScrollBar()->value(), -verticalScrollBar()->value()};
}

std::optional<TilePixelPlace> TileView::PixelAt(QPoint viewPixel) const {
    const QPoint at = viewPixel - Origin();
    // Division rounds toward zero, so a point just left of the tiles would count as column 0;
    // negatives are turned away first.
    if (at.x() < 0 || at.y() < 0)
        return std::nullopt;
    const int x = at.x() / Scale();
    const int y = at.y() / Scale();
    if (x >= kSide || y >= kSide)
        return std::nullopt;
    // At scale 8, unscrolled, view point (150, 70) is content pixel (18, 8): tile 1 * 16 + 2 = 18,
    // pixel (2, 0) in it.
    return TilePixelPlace{(y / 8) * kTilesToARow + x / 8, x % 8, y % 8};
}

QRect TileView::TileRect(int tile) const {
    const int side = 8 * Scale();
    // At scale 8 tile 18 is in column 2, row 1, so its 64 pixel square starts at (128, 64) from
    // the origin.
    return {Origin() + QPoint(tile % kTilesToARow * side, tile / kTilesToARow * side),
            QSize(side, side)};
}

void TileView::RedrawAll() {
    viewport()->update();
}

void TileView::RedrawTiles(const std::bitset<256>& tiles) {
    QRegion region;
    for (int tile = 0; tile < 256; ++tile)
        if (tiles.test(std::size_t(tile)))
            region += TileRect(tile);
    viewport()->update(region);
}

void TileView::SetUnused(const std::bitset<256>& unused) {
    if (unused == unused_)
        return;
    // The XOR leaves just the tiles whose mark flips. The update only queues a paint, so the new
    // set can be stored after it.
    RedrawTiles(unused ^ unused_);
    unused_ = unused;
}

QSize TileView::sizeHint() const {
    const int frame = 2 * frameWidth();
    const int side = kSide * Scale();
    // At scale 4 the sheet's 512 pixels fit exactly; at the first zoom of 8 its 1024 are capped to
    // 512 and the rest is scrolled to.
    return {std::min(side, 512) + frame + verticalScrollBar()->sizeHint().width(),
            std::min(side, 512) + frame};
}

void TileView::UpdateScrollBars() {
    SetScrollRanges(*this, kSide, kSide, Scale(), QSize(8, 8));
}

void TileView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // Filled before any return, so the area around the tiles, or all of it when nothing is being
    // edited, gets the window colour.
    painter.fillRect(event->rect(), palette().window());
    const Bitmap32* strip = document_.PatternStrip();
    if (!document_.IsEditing() || !strip)
        return;
    const int scale = Scale();
    const QPoint origin = Origin();
    // The selection's frame goes over the tiles and the grid, however the
    // drawing below ends.
    const auto frame = qScopeGuard([&] {
        // The guard is declared after the painter, so it runs while the painter still exists. The
        // return above comes before it, so without a strip no frame is drawn.
        if (!selection_)
            return;
        // The selection counts tiles: at scale 8 one at (2, 1), 3 by 2 tiles, starts (128, 64)
        // from the origin and measures 192 by 128.
        const QRect cells(origin + selection_->topLeft() * 8 * scale,
                          selection_->size() * 8 * scale);
        painter.setPen(QPen(Qt::white, 1));
        // An outline drawn with a one pixel pen reaches one pixel past the rectangle's size, hence
        // the -1. Black dashes over white show on light and dark tiles alike.
        painter.drawRect(cells.adjusted(0, 0, -1, -1));
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.drawRect(cells.adjusted(0, 0, -1, -1));
    });
    // Only the tiles the exposed part shows are drawn, each as one block of
    // the strip enlarged without smoothing.
    const QRect content(origin, QSize(kSide * scale, kSide * scale));
    // Clipping to the content keeps the rows and columns below within 0 to 15, so the tile number
    // stays within 0 to 255.
    const QRect exposed = event->rect() & content;
    if (exposed.isEmpty())
        return;
    const int side = 8 * scale;
    // QRect's right() and bottom() are the last pixels inside, so the last column and row are
    // inclusive: at scale 8, unscrolled, x 60 to 130 covers columns 0 to 2.
    const int firstColumn = (exposed.left() - origin.x()) / side;
    const int lastColumn = (exposed.right() - origin.x()) / side;
    const int firstRow = (exposed.top() - origin.y()) / side;
    const int lastRow = (exposed.bottom() - origin.y()) / side;
    Bitmap32 pixels(8, 8);
    QImage tile(8, 8, QImage::Format_ARGB32);
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int number = row * kTilesToARow + column;
            // The strip holds the tiles side by side in one row, so tile 18 starts at x 144.
            // Working on a copy keeps the unused mark out of the document's strip.
            pixels.CopyRect(0, 0, *strip, number * 8, 0, 8, 8);
            if (unused_.test(std::size_t(number)))
                DrawUnusedMark(pixels, 0, 0, 8, 8);
            for (int y = 0; y < 8; ++y) {
                auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
                for (int x = 0; x < 8; ++x)
                    line[x] = QRgb(pixels.Pixel(x, y));
            }
            painter.drawImage(TileRect(number), tile);
        }
    if (!grid_ || scale < 2)
        return;
    // Light lines between pixels, darker ones between tiles.
    const QColor pixelLine(128, 128, 128, 96);
    const QColor tileLine(64, 64, 64, 200);
    // Here i counts content pixels, so multiples of 8 are tile edges. The bound is inclusive to
    // give the last tile its far edge; Qt clips what falls outside the exposed region.
    for (int i = firstColumn * 8; i <= (lastColumn + 1) * 8; ++i) {
        const int x = origin.x() + i * scale;
        painter.setPen(i % 8 == 0 ? tileLine : pixelLine);
        painter.drawLine(x, exposed.top(), x, exposed.bottom());
    }
    for (int i = firstRow * 8; i <= (lastRow + 1) * 8; ++i) {
        const int y = origin.y() + i * scale;
        painter.setPen(i % 8 == 0 ? tileLine : pixelLine);
        painter.drawLine(exposed.left(), y, exposed.right(), y);
    }
}

void TileView::SetSelection(const std::optional<QRect>& cells) {
    if (cells == selection_)
        return;
    selection_ = cells;
    viewport()->update();
}

void TileView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TileView::scrollContentsBy(int, int) {
    // Painting takes its origin from the scroll bars, so a repaint is all that a scroll needs.
    viewport()->update();
}

void TileView::wheelEvent(QWheelEvent* event) {
    // Without Ctrl the wheel is not taken for zooming and scrolls as usual.
    if (!ZoomByWheel(event))
        QAbstractScrollArea::wheelEvent(event);
}

TileViewPointer TileView::PointerOf(const QMouseEvent* event) const {
    // Off the tiles the pixel is empty but the event is still reported. For a move, button() is
    // NoButton and buttons() tells what is held.
    return {PixelAt(ViewPixel(event)), event->button(), event->buttons(), event->modifiers()};
}

void TileView::mousePressEvent(QMouseEvent* event) {
    // Set before the signal, so that if a slot takes the focus away, LosePointer already knows of
    // the press.
    pressed_ = true;
    emit Pressed(PointerOf(event));
}

void TileView::mouseMoveEvent(QMouseEvent* event) {
    emit Moved(PointerOf(event));
}

void TileView::mouseReleaseEvent(QMouseEvent* event) {
    // On release buttons() holds those still down, so letting go of one of two keeps the press
    // alive.
    pressed_ = event->buttons() != Qt::NoButton;
    emit Released(PointerOf(event));
}

void TileView::LosePointer() {
    // One loss can arrive by several routes: ungrab, focus and activation. Clearing the flag
    // before emitting makes the first of them signal and the rest do nothing, even if a slot sets
    // one off.
    if (std::exchange(pressed_, false))
        emit PointerLost();
}

bool TileView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::UngrabMouse)
        LosePointer();
    return ZoomedScrollArea::viewportEvent(event);
}

void TileView::focusOutEvent(QFocusEvent* event) {
    LosePointer();
    ZoomedScrollArea::focusOutEvent(event);
}

void TileView::changeEvent(QEvent* event) {
    // ActivationChange comes on gaining activation too; only its loss ends a drag.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        LosePointer();
    ZoomedScrollArea::changeEvent(event);
}

void TileView::leaveEvent(QEvent* event) {
    QAbstractScrollArea::leaveEvent(event);
    emit HoverLeft();
}

void TileView::keyPressEvent(QKeyEvent* event) {
    // The key codes are consecutive, so key 3 gives colour 2. Shift is let through, while Ctrl,
    // Alt and Meta combinations go to the base class.
    if (event->key() >= Qt::Key_1 && event->key() <= Qt::Key_4 &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        emit ColourKey(event->key() - Qt::Key_1);
        event->accept();
        return;
    }
    ZoomedScrollArea::keyPressEvent(event);
}

// --- The swatches --------------------------------------------------------------

TileSwatches::TileSwatches(QWidget* parent) : QWidget(parent), group_(new QButtonGroup(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int colour = 0; colour < 4; ++colour) {
        auto* swatch = new QToolButton(this);
        swatch->setObjectName(QStringLiteral("swatchColour%1").arg(colour + 1));
        swatch->setCheckable(true);
        // A click leaves the keyboard focus where it was, so the tile view can go on receiving
        // keys 1 to 4.
        swatch->setFocusPolicy(Qt::NoFocus);
        swatch->setFixedSize(28, 24);
        swatch->setToolTip(QStringLiteral("Colour %1 (key %1)").arg(colour + 1));
        // The button's id is its colour number, so the group's checkedId() and idClicked need no
        // translation.
        group_->addButton(swatch, colour);
        row->addWidget(swatch);
    }
    group_->button(0)->setChecked(true);
    // idClicked comes from clicks, not from setChecked, so SetChosen does not send Clicked back to
    // its caller.
    connect(group_, &QButtonGroup::idClicked, this, &TileSwatches::Clicked);
}

void TileSwatches::SetColours(const std::array<TColor32, 4>& colours) {
    for (int colour = 0; colour < 4; ++colour) {
        const QColor fill = QColor::fromRgb(QRgb(colours[std::size_t(colour)]));
        // The chosen swatch is framed thick, as well as pressed, so that it
        // shows whatever the style; the frame is white on a dark colour and
        // black on a light one, or it would vanish on the NES's black.
        const QColor frame = fill.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
        group_->button(colour)->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border: 1px solid palette(mid); }"
                           "QToolButton:checked { border: 3px solid %2; }")
                .arg(fill.name(), frame.name()));
    }
}

void TileSwatches::SetChosen(int colour) {
    // An id the group does not have gives null, and the choice stays as it was.
    if (QAbstractButton* swatch = group_->button(colour))
        swatch->setChecked(true);
}

int TileSwatches::Chosen() const {
    return group_->checkedId();
}

QAbstractButton* TileSwatches::Swatch(int colour) const {
    return group_->button(colour);
}

// --- The panel -------------------------------------------------------------------

TileDock::TileDock(QuelmoDocument& document, QWidget* parent)
    : QDockWidget(QStringLiteral("Tiles"), parent), document_(document) {
    setObjectName(QStringLiteral("dckTiles"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    connect(&document_, &QuelmoDocument::Changed, this,
            [this](const DocumentChange& change) { Follow(change); });
}

void TileDock::setVisible(bool visible) {
    // show() and hide() both come through here, so the first showing can be caught and the content
    // made before the dock appears.
    if (visible)
        MakeContent();
    QDockWidget::setVisible(visible);
}

void TileDock::MakeContent() {
    // HasContent() looks at view_, the last of the four widgets to be made, so once it is true the
    // others exist too.
    if (HasContent())
        return;
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pageTiles"));
    swatches_ = new TileSwatches(page);
    swatches_->setObjectName(QStringLiteral("tileSwatches"));
    grid_ = new QCheckBox(QStringLiteral("Pixel grid"), page);
    grid_->setObjectName(QStringLiteral("chkPixelGrid"));
    grid_->setFocusPolicy(Qt::NoFocus);
    filled_ = new QCheckBox(QStringLiteral("Filled"), page);
    filled_->setObjectName(QStringLiteral("chkFilled"));
    filled_->setFocusPolicy(Qt::NoFocus);
    filled_->setToolTip(QStringLiteral("The rectangle tool fills the rectangle"));
    view_ = new TileView(document_, page);
    view_->setObjectName(QStringLiteral("viewTiles"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(swatches_);
    bar->addSpacing(8);
    bar->addWidget(grid_);
    bar->addWidget(filled_);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);
    setWidget(page);
    connect(grid_, &QCheckBox::toggled, view_, &TileView::SetPixelGrid);
    // Follow ignored the changes that came before the content existed, so the current state is
    // fetched here. ContentMade goes last, so its receivers find the panel filled.
    ShowColours();
    ShowUse();
    emit ContentMade();
}

bool TileDock::InSight() const {
    // A dock behind another's tab is still visible, but out of sight.
    return HasContent() && !visibleRegion().isEmpty();
}

void TileDock::ShowColours() {
    // When nothing is being edited the swatches keep their last colours.
    if (document_.IsEditing())
        swatches_->SetColours(CurrentTileColours(document_));
}

void TileDock::ShowUse() {
    view_->SetUnused(document_.IsEditing() ? UnusedTiles(document_.TSABlocks())
                                           : std::bitset<256>());
}

void TileDock::Follow(const DocumentChange& change) {
    if (!HasContent())
        return;
    using C = DocumentChange;
    // Editing blocks can change which tiles are used without changing how they look, so the marks
    // are renewed apart from the drawing below.
    if (change.Has(C::EditingStarted | C::Level | C::BlockCells))
        ShowUse();
    // A pixel edit lists its tiles, so only those are repainted.
    if (change.Has(C::TilePixels)) {
        view_->RedrawTiles(change.tiles);
        return;
    }
    if (change.Has(C::EditingStarted | C::Level | C::Palette | C::Colours | C::Tiles)) {
        ShowColours();
        view_->RedrawAll();
    }
}

} // namespace quelmo
