// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>

#include "tools/CellCursor.h"
#include "tools/Tool.h"
#include "tools/ToolEvent.h"

namespace quelmo {

class QuelmoDocument;
class SelectTilesTool;

// The tools of every view, the one chosen in each, and the one in charge of
// an event: the quick tool of the held modifiers (kQuickTools) where the view
// has it, else the chosen one. A tool that takes the pointer on a press keeps
// it, whatever the modifiers do, until its release. The views and the window
// forward their events here and ask it what the status bar says and what the
// views frame.
//
// Each view starts with its own tool: Pick in the pattern table, the sheet
// and the rooms, Put in the block view.
// Document steps throw QuelmoError through these calls; the caller shows it.
class ToolManager : public QObject {
    Q_OBJECT
  public:
    explicit ToolManager(QuelmoDocument& document, QObject* parent = nullptr);
    ~ToolManager() override;

    ToolKind Chosen(ToolView view) const { return chosen_[Index(view)]; }
    // Chooses `kind` in every view that has such a tool; the others keep
    // theirs.
    void Choose(ToolKind kind);
    // Chooses `kind` in `view` alone; nothing if the view has no such tool.
    void Choose(ToolView view, ToolKind kind);
    // Whether `view` has a tool of `kind` (ready or not).
    bool Has(ToolView view, ToolKind kind) const;

    // The tool in charge of an event in `view` with `modifiers` held, and its
    // kind; the tool that holds the pointer, during a drag.
    Tool* InCharge(ToolView view, Qt::KeyboardModifiers modifiers) const;
    ToolKind KindInCharge(ToolView view, Qt::KeyboardModifiers modifiers) const;
    // The view the pointer was over last (the block view at first).
    ToolView LastView() const { return lastView_; }

    void Press(const ToolEvent& event);
    void Move(const ToolEvent& event);
    void Release(const ToolEvent& event);
    // The view lost the pointer mid-drag.
    void Cancel(ToolView view);
    // The pointer left the view, or is over nothing of it (Tool::Leave).
    void Leave(ToolView view);
    // A key in the block view (CellCursor::Key).
    bool Key(ToolView view, const ToolKey& key);

    // What the status bar says of the pointer at `event`: nothing leaves it
    // as it is, an empty text clears it.
    std::optional<QString> HoverText(const ToolEvent& event) const;
    // What `view` frames.
    ToolOverlay Overlay(ToolView view) const;
    const CellCursor& Cursor() const { return cursor_; }

    // The pixel value 0..3 the pixel tools draw with (the swatch chosen).
    int DrawingColour() const { return drawingColour_; }
    // Values outside 0..3 are taken & 3.
    void SetDrawingColour(int colour);
    // Whether the rectangle of the tile view is drawn filled, or its outline.
    bool FilledShapes() const { return filledShapes_; }
    void SetFilledShapes(bool filled) { filledShapes_ = filled; }
    // The rectangle of whole tiles selected in the tile view (Shift+drag),
    // in tiles of the 16 x 16 table; nothing when none is. Select clips it
    // to the table, and an empty one clears it.
    std::optional<QRect> TileSelection() const;
    void SelectTiles(std::optional<QRect> cells);

  signals:
    void ChosenChanged();
    // The tool in charge may differ: the pointer went to another view.
    void InChargeChanged();
    // What `view` frames may differ.
    void OverlayChanged(ToolView view);
    void DrawingColourChanged(int colour);

  private:
    static constexpr std::size_t Index(ToolView view) { return std::size_t(view); }
    // `quick`: the modifier's tool, the tools only a modifier puts in
    // charge first; else those are left out.
    Tool* Find(ToolView view, ToolKind kind, bool ready, bool quick = false) const;
    void Enter(ToolView view);

    QuelmoDocument& document_;
    std::vector<std::unique_ptr<Tool>> tools_;
    std::array<ToolKind, std::size(kToolViews)> chosen_;
    CellCursor cursor_;
    Tool* holder_ = nullptr; // the tool that holds the pointer
    ToolView holderView_ = ToolView::Block;
    ToolView lastView_ = ToolView::Block;
    std::uint64_t lastStroke_ = 0;
    int drawingColour_ = 0;
    bool filledShapes_ = false;
    SelectTilesTool* tileSelection_ = nullptr; // one of tools_
};

} // namespace quelmo
