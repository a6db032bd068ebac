// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ToolManager.h"

#include <utility>

#include "editor/QuelmoDocument.h"
#include "tools/EyedropperTool.h"
#include "tools/FillTool.h"
#include "tools/GivePaletteTool.h"
#include "tools/LineTool.h"
#include "tools/ModifierTable.h"
#include "tools/PencilTool.h"
#include "tools/PickBlockTool.h"
#include "tools/PickTileTool.h"
#include "tools/PlaceText.h"
#include "tools/PutBlockTool.h"
#include "tools/PutTileTool.h"
#include "tools/RectangleShapeTool.h"
#include "tools/SelectTilesTool.h"
#include "tools/TileRectangleTool.h"

namespace quelmo {

namespace {

// Each view's tool until another is chosen, by ToolView.
constexpr std::array<ToolKind, std::size(kToolViews)> kDefaultTools = {
    ToolKind::Pick, ToolKind::Put, ToolKind::Pick, ToolKind::Pick, ToolKind::Put};

} // namespace

// Builds the tools once and keeps them for the manager's life. Their order in tools_ matters: Find
// returns the first one that fits. The tools hold functions rather than values, so a colour, shape
// setting or selection changed later is what they read at their next call.
ToolManager::ToolManager(QuelmoDocument& document, QObject* parent)
    : QObject(parent), document_(document), chosen_(kDefaultTools), cursor_(document) {
    tools_.push_back(std::make_unique<PutTileTool>(document));
    tools_.push_back(std::make_unique<PickTileTool>(document));
    tools_.push_back(std::make_unique<TileRectangleTool>(document));
    tools_.push_back(std::make_unique<GivePaletteTool>(document));
    // The pointer must be taken before the move into tools_, which leaves `select` empty.
    // TileSelection, SelectTiles and Overlay use it without a null check, so this tool has to stay
    // in the list.
    auto select = std::make_unique<SelectTilesTool>(
        document, [this] { emit OverlayChanged(ToolView::Tiles); });
    tileSelection_ = select.get();
    tools_.push_back(std::move(select));
    // The tools that number strokes share one counter, so a stroke of one never gets the number of
    // another's. It is raised before it is returned: the first stroke is 1.
    tools_.push_back(std::make_unique<PutBlockTool>(document, [this] { return ++lastStroke_; }));
    tools_.push_back(std::make_unique<PickBlockTool>(document));
    for (const auto& [kind, view] :
         {std::pair(ToolKind::Put, ToolView::Tiles), std::pair(ToolKind::Draw, ToolView::Block)})
        tools_.push_back(std::make_unique<PencilTool>(
            document, kind, view, [this] { return ++lastStroke_; },
            [this] { return drawingColour_; }));
    tools_.push_back(std::make_unique<LineTool>(
        document, [this] { return ++lastStroke_; }, [this] { return drawingColour_; }));
    tools_.push_back(std::make_unique<RectangleShapeTool>(
        document, [this] { return ++lastStroke_; }, [this] { return drawingColour_; },
        [this] { return filledShapes_; }));
    tools_.push_back(std::make_unique<FillTool>(
        document, [this] { return drawingColour_; }, [this] { return TileSelection(); }));
    // Goes through SetDrawingColour, so that a picked colour is masked and announced like one
    // chosen by hand.
    tools_.push_back(std::make_unique<EyedropperTool>(
        document, [this](int colour) { SetDrawingColour(colour); }));
}

ToolManager::~ToolManager() = default;

void ToolManager::SetDrawingColour(int colour) {
    // Masked before the comparison: 5 becomes 1, and is no change if 1 is already the colour; -1
    // becomes 3.
    colour &= 3;
    if (colour == drawingColour_)
        return;
    drawingColour_ = colour;
    emit DrawingColourChanged(colour);
}

// The tool returned stays owned by tools_; null means that none fits. With `ready` false, a tool
// that cannot work now counts as well.
Tool* ToolManager::Find(ToolView view, ToolKind kind, bool ready, bool quick) const {
    const auto fits = [&](const Tool& tool) {
        return tool.Kind() == kind && tool.Serves(view) && (!ready || tool.Ready());
    };
    // This pass only gives the modifier-only tools precedence. If none fits, the search goes on
    // below, so an ordinary tool of the kind can serve as the quick one too.
    if (quick)
        for (const auto& tool : tools_)
            if (tool->QuickOnly() && fits(*tool))
                return tool.get();
    for (const auto& tool : tools_)
        if (!tool->QuickOnly() && fits(*tool))
            return tool.get();
    return nullptr;
}

std::optional<QRect> ToolManager::TileSelection() const {
    return tileSelection_->Selection();
}

void ToolManager::SelectTiles(std::optional<QRect> cells) {
    tileSelection_->Select(cells);
}

// Modifier-only tools do not count here, as `quick` is left false: a kind that only they offer
// cannot be chosen.
bool ToolManager::Has(ToolView view, ToolKind kind) const {
    return Find(view, kind, false) != nullptr;
}

void ToolManager::Choose(ToolKind kind) {
    bool changed = false;
    for (const ToolView view : kToolViews)
        if (Has(view, kind) && chosen_[Index(view)] != kind) {
            chosen_[Index(view)] = kind;
            changed = true;
        }
    // Signalled once, after the loop, so that listeners find every view's choice already up to
    // date.
    if (changed)
        emit ChosenChanged();
}

void ToolManager::Choose(ToolView view, ToolKind kind) {
    if (!Has(view, kind) || chosen_[Index(view)] == kind)
        return;
    chosen_[Index(view)] = kind;
    emit ChosenChanged();
}

// Tries the holder of a drag in this view, then the modifiers' tool, the chosen one and the view's
// default. A quick tool that is not ready is passed over, so the chosen one acts as if no modifier
// were held.
Tool* ToolManager::InCharge(ToolView view, Qt::KeyboardModifiers modifiers) const {
    if (holder_ && holderView_ == view)
        return holder_;
    if (const auto quick = QuickToolOf(modifiers))
        if (Tool* tool = Find(view, *quick, true, true))
            return tool;
    if (Tool* tool = Find(view, Chosen(view), true))
        return tool;
    // The chosen tool cannot work now (a palette without attribute bytes):
    // the view's first one does.
    return Find(view, kDefaultTools[Index(view)], true);
}

ToolKind ToolManager::KindInCharge(ToolView view, Qt::KeyboardModifiers modifiers) const {
    const Tool* tool = InCharge(view, modifiers);
    return tool ? tool->Kind() : Chosen(view);
}

void ToolManager::Enter(ToolView view) {
    if (view == lastView_)
        return;
    lastView_ = view;
    emit InChargeChanged();
}

void ToolManager::Press(const ToolEvent& event) {
    Enter(event.view);
    Tool* tool = InCharge(event.view, event.modifiers);
    if (!tool)
        return;
    // The holder is set only after Press returns: if the document step throws, the holder stays as
    // it was. A press that returns false also ends an earlier hold.
    const bool holds = tool->Press(event);
    holder_ = holds ? tool : nullptr;
    holderView_ = event.view;
}

void ToolManager::Move(const ToolEvent& event) {
    Enter(event.view);
    if (holder_ && holderView_ == event.view)
        holder_->Move(event);
}

// Needs no holder: a tool whose Press returned false still gets the release, found by the
// modifiers held now.
void ToolManager::Release(const ToolEvent& event) {
    Enter(event.view);
    Tool* tool = InCharge(event.view, event.modifiers);
    if (!tool)
        return;
    if (event.view == ToolView::Block) {
        cursor_.Follow(event); // the keys go on from here
        emit OverlayChanged(ToolView::Block);
    }
    // Let go before the tool acts, so that a throwing document step does not leave the pointer
    // held. Holding() then gives it back if the drag goes on.
    if (tool == holder_)
        holder_ = nullptr;
    tool->Release(event);
    if (tool->Holding())
        holder_ = tool;
}

void ToolManager::Cancel(ToolView view) {
    if (!holder_ || holderView_ != view)
        return;
    // The holder is cleared first, so that a call back into the manager from Cancel finds no drag
    // under way.
    std::exchange(holder_, nullptr)->Cancel();
}

// Tells every tool of the view, not just the one in charge: the modifiers may have changed since
// another one showed something.
void ToolManager::Leave(ToolView view) {
    for (const auto& tool : tools_)
        if (tool->Serves(view))
            tool->Leave();
}

bool ToolManager::Key(ToolView view, const ToolKey& key) {
    if (view != ToolView::Block)
        return false;
    const QPoint before = cursor_.Cell();
    const bool taken = cursor_.Key(key);
    // A key can be taken without moving the cursor, so the frame's signal and the result are
    // decided separately.
    if (cursor_.Cell() != before)
        emit OverlayChanged(ToolView::Block);
    return taken;
}

// Only a tool holding the pointer is asked for its own text. If it has none, a pixel tool over the
// block gives the tile's use, and otherwise the place is described.
std::optional<QString> ToolManager::HoverText(const ToolEvent& event) const {
    if (holder_ && holderView_ == event.view)
        if (auto text = holder_->HoverText(event))
            return text;
    if (event.view == ToolView::Block)
        if (const Tool* tool = InCharge(event.view, event.modifiers); tool && tool->DrawsPixels())
            return TileUseText(document_, event);
    return PlaceText(document_, event);
}

ToolOverlay ToolManager::Overlay(ToolView view) const {
    switch (view) {
    case ToolView::Block:
        return ToolOverlay{cursor_.Frame()};
    case ToolView::PatternTable: {
        // The table has 16 tiles to a row: tile 53 is at column 5, row 3.
        const int tile = document_.SelectedTile();
        return ToolOverlay{
            QRect(tile % 16, tile / 16, document_.SelectionColumns(), document_.SelectionRows())};
    }
    case ToolView::Tiles:
        return ToolOverlay{tileSelection_->Frame()};
    case ToolView::Sheet:
    case ToolView::Room:
        break;
    }
    return {};
}

} // namespace quelmo
