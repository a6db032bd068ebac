// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the tiles' panel: it is tabbed with the block
// sheet's, its zoom is kept between runs, and its swatches and keys choose
// the tools' drawing colour; the commands on the tiles selected in it.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>

#include "app/Quelmo.h"
#include "app/QuelmoGuarded.h"
#include "app/WidgetHelpers.h"
#include "editor/TileUse.h"
#include "export/TileClipboard.h"
#include "nes/TileTransforms.h"
#include "render/Captions.h"
#include "tools/ToolManager.h"
#include "views/SheetDock.h"
#include "views/TileView.h"

namespace quelmo {

namespace {

const char* const kTilesZoomKey = "Zoom/Tiles";
// The clipboard's own form of tiles: the columns and the rows of the
// selection, a byte each, then each tile's 16 bytes, row by row.
const char* const kTilesMime = "application/x-quelmo-tiles";
const char* const kPngMime = "image/png";
constexpr int kTableSide = 16;

// The tiles at `cells` of the table, in rows.
PixelGrid SelectedPixels(const QuelmoDocument& doc, const QRect& cells) {
    PixelGrid grid(cells.width() * kTileSide, cells.height() * kTileSide);
    for (int row = 0; row < cells.height(); ++row)
        for (int column = 0; column < cells.width(); ++column) {
            const int tile = (cells.top() + row) * kTableSide + cells.left() + column;
            for (int y = 0; y < kTileSide; ++y)
                for (int x = 0; x < kTileSide; ++x)
                    grid.At(column * kTileSide + x, row * kTileSide + y) =
                        std::uint8_t(doc.TilePixelAt(tile, x, y).value_or(0));
        }
    return grid;
}

// Gives the tiles from `corner` on, `columns` to a row, their pixels as one
// undo step named `text`; tiles beyond the table's edge are left out.
bool WriteTiles(QuelmoDocument& doc, QPoint corner, int columns,
                const std::vector<TileIndices>& tiles, const QString& text) {
    std::vector<TilePixelValue> pixels;
    pixels.reserve(tiles.size() * kPixelsPerTile);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const int column = corner.x() + int(i) % columns;
        const int row = corner.y() + int(i) / columns;
        if (column >= kTableSide || row >= kTableSide)
            continue;
        for (int y = 0; y < kTileSide; ++y)
            for (int x = 0; x < kTileSide; ++x)
                pixels.push_back(
                    {row * kTableSide + column, x, y, tiles[i][std::size_t(y * kTileSide + x)]});
    }
    return doc.DrawTilePixels(pixels, 0, text);
}

// The tiles the clipboard holds, in its most faithful form: its own, a PNG,
// then hex text (laid out `columns` to a row). Nothing when it holds none;
// a PNG or a text that is not tiles raises, saying why.
std::optional<TileSheet> ClipboardTiles(const QMimeData& data, int columns,
                                        const TileColourSet& colours) {
    const QByteArray own = data.data(Text(kTilesMime));
    if (own.size() >= 2) {
        const int ownColumns = std::uint8_t(own[0]);
        const int ownRows = std::uint8_t(own[1]);
        if (ownColumns > 0 && ownRows > 0 &&
            own.size() == 2 + qsizetype(ownColumns) * ownRows * kBytesPerTile) {
            TileSheet sheet{ownColumns, ownRows, {}};
            sheet.tiles.resize(std::size_t(ownColumns * ownRows));
            for (std::size_t i = 0; i < sheet.tiles.size(); ++i)
                std::copy_n(own.constData() + 2 + i * kBytesPerTile, kBytesPerTile,
                            reinterpret_cast<char*>(sheet.tiles[i].data()));
            return sheet;
        }
    }
    if (data.hasFormat(Text(kPngMime)))
        return TilesFromPng(data.data(Text(kPngMime)), colours);
    if (!data.hasText())
        return std::nullopt;
    TileSheet sheet;
    sheet.tiles = TilesFromHexText(data.text().toStdString());
    if (sheet.tiles.empty())
        return std::nullopt;
    sheet.columns = std::min(columns, int(sheet.tiles.size()));
    sheet.rows = (int(sheet.tiles.size()) + sheet.columns - 1) / sheet.columns;
    return sheet;
}

ToolEvent TileEvent(const TileViewPointer& pointer) {
    ToolEvent event;
    event.view = ToolView::Tiles;
    if (pointer.pixel) {
        event.tile = pointer.pixel->tile;
        event.pixel = QPoint(pointer.pixel->x, pointer.pixel->y);
    }
    event.button = pointer.button;
    event.buttons = pointer.buttons;
    event.modifiers = pointer.modifiers;
    return event;
}

} // namespace

void TfrmQuelmo::MakeTilesPanel() {
    dckTiles = new TileDock(*document_, this);
    addDockWidget(Qt::RightDockWidgetArea, dckTiles);
    tabifyDockWidget(dckSheets->RoomsDock(), dckTiles);
    // Hidden until asked for: a window state from before the panel leaves
    // the window as it was.
    dckTiles->hide();
    connect(dckTiles, &TileDock::ContentMade, this, [this] { ConnectTiles(); });
}

void TfrmQuelmo::ConnectTiles() {
    TileView* view = dckTiles->View();
    TileSwatches* swatches = dckTiles->Swatches();
    const auto choose = [this](int colour) { tools_->SetDrawingColour(colour); };
    connect(swatches, &TileSwatches::Clicked, this, choose);
    connect(view, &TileView::ColourKey, this, choose);
    connect(tools_, &ToolManager::DrawingColourChanged, swatches, &TileSwatches::SetChosen);
    swatches->SetChosen(tools_->DrawingColour());
    connect(dckTiles->chkFilled(), &QCheckBox::toggled, this,
            [this](bool filled) { tools_->SetFilledShapes(filled); });
    // The pointer goes to the tool in charge; the hover names the pixel.
    connect(view, &TileView::Pressed, this, [this](const TileViewPointer& pointer) {
        Guarded([&] { tools_->Press(TileEvent(pointer)); });
    });
    connect(view, &TileView::Moved, this, [this](const TileViewPointer& pointer) {
        const ToolEvent event = TileEvent(pointer);
        tileUnderPointer_ = event.tile;
        Guarded([&] { tools_->Move(event); });
        if (pointer.buttons == Qt::NoButton)
            ShowHoverText(event);
    });
    connect(view, &TileView::Released, this, [this](const TileViewPointer& pointer) {
        Guarded([&] { tools_->Release(TileEvent(pointer)); });
    });
    // A drag cut short ends as the room view's does.
    connect(view, &TileView::PointerLost, this,
            [this] { Guarded([&] { tools_->Cancel(ToolView::Tiles); }); });
    connect(view, &TileView::HoverLeft, this, [this] {
        tileUnderPointer_ = -1;
        HoverLeft(ToolView::Tiles);
    });
    // The selection shows in the view, and enables the commands on it, as
    // the keyboard coming to the panel or going does.
    connect(tools_, &ToolManager::OverlayChanged, this, [this, view](ToolView changed) {
        if (changed != ToolView::Tiles)
            return;
        view->SetSelection(tools_->Overlay(ToolView::Tiles).cells);
        UpdateActions();
    });
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateActions(); });
    view->SetZoom(settings_->value(Text(kTilesZoomKey)).toInt());
    // From tile 0, whatever the zoom kept in place as the view was laid out.
    view->horizontalScrollBar()->setValue(0);
    view->verticalScrollBar()->setValue(0);
}

void TfrmQuelmo::RememberTilesState(QSettings& settings) const {
    if (!dckTiles->HasContent())
        return;
    const int zoom = dckTiles->View()->Zoom();
    if (settings.value(Text(kTilesZoomKey)).toInt() != zoom)
        settings.setValue(Text(kTilesZoomKey), zoom);
}

void TfrmQuelmo::actFindBlocksUsingTileExecute() {
    Guarded([this] {
        const int tile = document_->SelectedTile();
        const QString name =
            QStringLiteral("tile $") + QString::number(tile, 16).toUpper().rightJustified(2, u'0');
        const std::vector<std::int32_t> users = BlocksUsingTile(document_->TSABlocks(), tile);
        if (users.empty()) {
            StatusBar->showMessage(QStringLiteral("No block uses ") + name);
            return;
        }
        // The next after the current block, wrapping to the first.
        const std::int32_t current = document_->CurrentBlock();
        const auto next = std::upper_bound(users.begin(), users.end(), current);
        const auto found = next == users.end() ? users.begin() : next;
        document_->SelectBlock(*found);
        StatusBar->showMessage(QStringLiteral("Block $%1 uses %2 (%3 of %4)")
                                   .arg(BlockNumberText(*found), name)
                                   .arg(found - users.begin() + 1)
                                   .arg(users.size()));
    });
}

bool TfrmQuelmo::TilesInFront() const {
    if (!dckTiles->InSight())
        return false;
    const QWidget* focus = QApplication::focusWidget();
    if (focus && dckTiles->isAncestorOf(focus))
        return true;
    // Beside the sheet or the rooms, the one with the keyboard zooms.
    return dckSheets->visibleRegion().isEmpty() && !dckSheets->OnRoomsTab();
}

bool TfrmQuelmo::TilesFocused() const {
    const QWidget* focus = QApplication::focusWidget();
    return dckTiles->HasContent() && focus && dckTiles->isAncestorOf(focus);
}

void TfrmQuelmo::CopyTiles(bool cut) {
    const std::optional<QRect> cells = tools_->TileSelection();
    if (!document_->IsEditing() || !cells)
        return;
    Guarded([&] {
        const PixelGrid pixels = SelectedPixels(*document_, *cells);
        std::vector<TileBytes> tiles;
        for (const TileIndices& tile : TilesOfGrid(pixels))
            tiles.push_back(EncodeTile(tile));
        QByteArray own;
        own.append(char(cells->width()));
        own.append(char(cells->height()));
        for (const TileBytes& tile : tiles)
            own.append(reinterpret_cast<const char*>(tile.data()), kBytesPerTile);
        auto clip = std::make_unique<QMimeData>();
        clip->setData(Text(kTilesMime), own);
        clip->setData(Text(kPngMime),
                      TilesPng(tiles, cells->width(), CurrentTileColours(*document_), false));
        clip->setText(QString::fromStdString(TilesHexText(tiles)));
        QGuiApplication::clipboard()->setMimeData(clip.release());
        if (cut)
            WriteTiles(*document_, cells->topLeft(), cells->width(),
                       std::vector<TileIndices>(tiles.size(), TileIndices{}),
                       QStringLiteral("Cut Tiles"));
    });
}

void TfrmQuelmo::PasteTiles() {
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    if (!document_->IsEditing() || !clip)
        return;
    // At the selection, or else the tile under the pointer.
    const std::optional<QRect> cells = tools_->TileSelection();
    const int under = std::max(tileUnderPointer_, 0);
    const QPoint corner = cells ? cells->topLeft() : QPoint(under % kTableSide, under / kTableSide);
    std::optional<TileSheet> sheet;
    try {
        sheet = ClipboardTiles(*clip, cells ? cells->width() : kTableSide,
                               CurrentTileColours(*document_));
    } catch (const QuelmoError& e) {
        ShowRefusal(QString::fromStdString(e.what()));
        return;
    }
    if (!sheet) {
        ShowRefusal(Text("The clipboard holds no tiles"));
        return;
    }
    Guarded([&] {
        std::vector<TileIndices> tiles;
        for (const TileBytes& tile : sheet->tiles)
            tiles.push_back(DecodeTile(tile));
        if (WriteTiles(*document_, corner, sheet->columns, tiles, QStringLiteral("Paste Tiles")))
            tools_->SelectTiles(QRect(corner, QSize(sheet->columns, sheet->rows)));
    });
}

void TfrmQuelmo::ChangeTiles(TileChange change) {
    const std::optional<QRect> cells = tools_->TileSelection();
    if (!document_->IsEditing() || !cells)
        return;
    const PixelGrid pixels = SelectedPixels(*document_, *cells);
    std::optional<PixelGrid> changed;
    QString text;
    switch (change) {
    case TileChange::FlipHorizontally:
        text = QStringLiteral("Flip Tiles Horizontally");
        changed = FlippedHorizontally(pixels);
        break;
    case TileChange::FlipVertically:
        text = QStringLiteral("Flip Tiles Vertically");
        changed = FlippedVertically(pixels);
        break;
    case TileChange::Rotate:
        text = QStringLiteral("Rotate Tiles");
        changed = Rotated(pixels, true);
        break;
    case TileChange::ShiftLeft:
        text = QStringLiteral("Shift Tiles Left");
        changed = Shifted(pixels, -1, 0);
        break;
    case TileChange::ShiftRight:
        text = QStringLiteral("Shift Tiles Right");
        changed = Shifted(pixels, 1, 0);
        break;
    case TileChange::ShiftUp:
        text = QStringLiteral("Shift Tiles Up");
        changed = Shifted(pixels, 0, -1);
        break;
    case TileChange::ShiftDown:
        text = QStringLiteral("Shift Tiles Down");
        changed = Shifted(pixels, 0, 1);
        break;
    }
    if (!changed) {
        ShowRefusal(Text("Only a square selection can be rotated; this one is %1x%2 tiles")
                        .arg(cells->width())
                        .arg(cells->height()));
        return;
    }
    Guarded([&] {
        WriteTiles(*document_, cells->topLeft(), cells->width(), TilesOfGrid(*changed), text);
    });
}

} // namespace quelmo
