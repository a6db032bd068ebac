// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the tiles' panel: it is tabbed with the block
// sheet's, its zoom is kept between runs, and its swatches and keys choose
// the tools' drawing colour.
#include <algorithm>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>

#include "app/Quelmo.h"
#include "app/QuelmoGuarded.h"
#include "app/WidgetHelpers.h"
#include "editor/TileUse.h"
#include "render/Captions.h"
#include "tools/ToolManager.h"
#include "views/SheetDock.h"
#include "views/TileView.h"

namespace quelmo {

namespace {

const char* const kTilesZoomKey = "Zoom/Tiles";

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
        Guarded([&] { tools_->Move(event); });
        if (pointer.buttons == Qt::NoButton)
            ShowHoverText(event);
    });
    connect(view, &TileView::Released, this, [this](const TileViewPointer& pointer) {
        Guarded([&] { tools_->Release(TileEvent(pointer)); });
    });
    connect(view, &TileView::HoverLeft, this, [this] { HoverLeft(ToolView::Tiles); });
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

} // namespace quelmo
