// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QUndoStack>

#include "app/Quelmo.h"
#include "app/WidgetHelpers.h"
#include "tools/ToolManager.h"
#include "views/BytesView.h"
#include "views/SheetDock.h"
#include "views/TileView.h"

// The window's commands, each declared once: its action, keys, menu and
// place there, handler, and when it is enabled, shown and ticked.

namespace quelmo {

namespace {

using Kind = ActionRow::Kind;

// Describes the window's commands as data and works out the state they depend on. ActionTable
// builds the rows, whose small functions take the window to run a command, or an ActionState to
// tell whether it is enabled, shown or ticked. CurrentActionState gathers that state from the
// document, the tools and the keyboard focus, and UpdateActions passes it to actions_, which holds
// the actions and menus. The state functions read nothing but the ActionState, so a new condition
// needs a field there, filled in CurrentActionState. A change in what those fields reflect reaches
// the actions through a call of UpdateActions.
bool Editing(const ActionState& s) {
    return s.editing;
}
// Asks about the definition, not the current table: a room command given this for visible and
// HasRooms for enabled stays in the menu, greyed, on a level without rooms, instead of coming and
// going as levels change.
bool RoomsShown(const ActionState& s) {
    return s.roomsInDefinition;
}
// Implies RoomsShown, since CurrentActionState sets hasRooms only when roomsInDefinition holds.
bool HasRooms(const ActionState& s) {
    return s.hasRooms;
}
// Takes the state it ignores because the visible field calls for a function of ActionState, not a
// plain bool.
bool Never(const ActionState&) {
    return false;
}
// The tiles' commands have keys of their own, and work only while the
// tiles' panel has the keyboard, so that elsewhere the keys are free (H, V
// and R in a text box) and Ctrl+C and Ctrl+V copy and paste blocks.
bool WithTileSelection(const ActionState& s) {
    // CopyTiles and ChangeTiles test for editing and a selection again, but not for the focus, so
    // the rule that the panel must have the keyboard rests on this condition.
    return s.editing && s.tilesFocus && s.tileSelection;
}
// Paste asks for no selection: without one, PasteTiles starts at the tile under the pointer, or at
// tile 0 when the pointer is over none.
bool InTilesPanel(const ActionState& s) {
    return s.editing && s.tilesFocus;
}

} // namespace

// Builds a fresh table on each call. No row captures this or holds a local by reference: handlers
// get the window as their argument, and the row makers capture their number or TileChange by
// value, so the rows stay valid after the return. The source functions do reach into dckSheets,
// dckTiles, dckBytes and the document's undo stack, so those must exist by the time the functions
// are called, though not yet while the table is built.
std::vector<ActionRow> TfrmQuelmo::ActionTable() {
    // Edit > Palette > Palette k (Alt+k): ticked while current.
    auto paletteRow = [](int k) -> ActionRow {
        // The three arrays run in step and k indexes them unchecked, so it must be 0 to 3. They
        // are static, so the texts outlive the call. With k = 2 the row is actPalette2, "Palette
        // 2", on Alt+2, and runs actPaletteExecute(2).
        static const char* const kNames[4] = {"actPalette0", "actPalette1", "actPalette2",
                                              "actPalette3"};
        static const char* const kTexts[4] = {"Palette 0", "Palette 1", "Palette 2", "Palette 3"};
        static const char* const kKeys[4] = {"Alt+0", "Alt+1", "Alt+2", "Alt+3"};
        return {.name = kNames[k],
                .text = kTexts[k],
                .keys = kKeys[k],
                .menu = "mnuPalette",
                .checkable = true,
                .overBoxes = OverBoxes::WhileEnabled,
                .execute = [k](TfrmQuelmo& w) { w.actPaletteExecute(k); },
                .enabled = [](const ActionState& s) { return s.gamePalettes; },
                .checked = [k](const ActionState& s) -> std::optional<bool> {
                    // Answers false, not an empty optional, without game palettes, so that no
                    // palette stays ticked then. With them, exactly the row whose k equals the
                    // current palette answers true: at palette 2, rows 0, 1 and 3 answer false.
                    return s.gamePalettes && s.currentPalette == k;
                }};
    };

    // Edit > Palette > Give ... Quarter the Current Palette (Ctrl+Alt+1..4):
    // where attributes go by quarter, and the block has the quarter (a block of
    // two rows or columns has no bottom or right ones).
    // Edit > Tiles: a change to the selected tiles, one undo step each.
    using TileChange = TfrmQuelmo::TileChange;
    // Makes the rows that differ only in names, keys and the kind of change. The callers pass
    // literals, which outlive the table, so the row may keep the pointers as they are.
    auto tileRow = [](const char* name, const char* text, const char* keys,
                      TileChange change) -> ActionRow {
        // Names no overBoxes, unlike the palette rows, as these keys are plain letters and Shift
        // with arrows, which a text box needs for itself. Each row goes to the one ChangeTiles,
        // which picks the transform and the undo text from the captured value.
        return {.name = name,
                .text = text,
                .keys = keys,
                .menu = "mnuEditTiles",
                .execute = [change](TfrmQuelmo& w) { w.ChangeTiles(change); },
                .enabled = WithTileSelection};
    };

    // Quarters are numbered by rows: q / 2 is 0 for the top and 1 for the bottom, q % 2 is 0 for
    // the left and 1 for the right. The texts, the condition below and the number given to the
    // handler all rest on this order, so changing one means changing the others.
    auto quarterRow = [](int q) -> ActionRow {
        static const char* const kNames[4] = {"actGiveQuarterPalette0", "actGiveQuarterPalette1",
                                              "actGiveQuarterPalette2", "actGiveQuarterPalette3"};
        static const char* const kTexts[4] = {"Give Top Left Quarter the Current Palette",
                                              "Give Top Right Quarter the Current Palette",
                                              "Give Bottom Left Quarter the Current Palette",
                                              "Give Bottom Right Quarter the Current Palette"};
        // The keys count from 1 while q counts from 0: quarter 0, the top left, is on Ctrl+Alt+1,
        // and quarter 3 on Ctrl+Alt+4. The palette rows differ here, with k itself in the key.
        static const char* const kKeys[4] = {"Ctrl+Alt+1", "Ctrl+Alt+2", "Ctrl+Alt+3",
                                             "Ctrl+Alt+4"};
        return {.name = kNames[q],
                .text = kTexts[q],
                .keys = kKeys[q],
                .menu = "mnuPalette",
                .overBoxes = OverBoxes::WhileEnabled,
                .execute = [q](TfrmQuelmo& w) { w.actGiveQuarterPaletteExecute(q); },
                .enabled =
                    [q](const ActionState& s) {
                        // A half starts at row or column 0 or 2, and the block has it if that
                        // start lies inside. With 4 rows and 2 columns, q = 2 gives 2 < 4 and 0 <
                        // 2, so the bottom left is enabled; q = 1 gives 0 < 4 but 2 < 2, so the
                        // top right is not. Such a quarter is greyed, not hidden, because visible
                        // looks at quadrants alone.
                        return s.quadrants && 2 * (q / 2) < s.blockRows &&
                               2 * (q % 2) < s.blockColumns;
                    },
                .visible = [](const ActionState& s) { return s.quadrants; }};
    };

    // A row names its parent in menu, a menu row without one is at the top level, and each menu
    // row here stands before the rows that name it. C++ wants the designators in the order
    // ActionRow declares its fields, so a field added to a row must go in its proper place among
    // the others. An execute entry is a member function where no argument is needed, and a lambda
    // where one must be bound, as in CopyTiles(false) for copy and CopyTiles(true) for cut.
    std::vector<ActionRow> rows = {
        // --- File ---------------------------------------------------------
        {.kind = Kind::Menu, .name = "mnuFile", .text = "File"},
        {.name = "actOpenTSADefFiles",
         .text = "Open TSA Definition File",
         .keys = "Ctrl+T",
         .menu = "mnuFile",
         .item = "mnuOpenTSADefinitionFile",
         .overBoxes = OverBoxes::WhileEnabled,
         .execute = &TfrmQuelmo::actOpenTSADefFilesExecute},
        {.name = "actOpenROM",
         .text = "Open ROM",
         .keys = "Ctrl+O",
         .menu = "mnuFile",
         .item = "mnuOpenROM",
         .overBoxes = OverBoxes::WhileEnabled,
         .execute = &TfrmQuelmo::actOpenROMExecute},
        {.name = "actNewDefinition",
         .text = "New Definition...",
         .menu = "mnuFile",
         .item = "mnuNewDefinition",
         .execute = &TfrmQuelmo::actNewDefinitionExecute,
         .enabled = [](const ActionState& s) { return s.romOpen; }},
        {.name = "actEditDefinition",
         .text = "Edit Definition...",
         .menu = "mnuFile",
         .item = "mnuEditDefinition",
         .execute = &TfrmQuelmo::actEditDefinitionExecute,
         .enabled = [](const ActionState& s) { return s.editing; }},
        {.kind = Kind::Menu, .name = "mnuOpenRecent", .text = "Open Recent", .menu = "mnuFile"},
        {.name = "actSaveROM",
         .text = "Save ROM",
         .keys = "Ctrl+S",
         .menu = "mnuFile",
         .item = "mnuSaveROM",
         .overBoxes = OverBoxes::WhileEnabled,
         .execute = &TfrmQuelmo::actSaveROMExecute,
         .enabled = Editing},
        {.name = "actTestInEmulator",
         .text = "Test in Emulator",
         .keys = "F5",
         .menu = "mnuFile",
         .item = "mnuTestInEmulator",
         .execute = &TfrmQuelmo::actTestInEmulatorExecute,
         .enabled = Editing},
        {.kind = Kind::Separator, .name = "N1", .menu = "mnuFile"},
        // With game palettes the boxes edit the game's colours in the ROM,
        // which Save ROM writes; the palette keys of the definition colour
        // nothing then.
        {.name = "mnuSaveCurrentPaletteConfig",
         .text = "Save Current Palette Config",
         .keys = "Ctrl+Alt+S",
         .menu = "mnuFile",
         .tip = "The game's palettes colour the blocks: the boxes edit its colours in the ROM, "
                "and Save ROM writes them",
         .overBoxes = OverBoxes::WhileEnabled,
         .execute = &TfrmQuelmo::mnuSaveCurrentPaletteConfigClick,
         .enabled = [](const ActionState& s) { return s.editing && !s.gamePalettes; },
         .tipShown = [](const ActionState& s) { return s.gamePalettes; }},
        {.kind = Kind::Separator, .name = "N2", .menu = "mnuFile"},
        {.name = "actCheckDefinition",
         .text = "Check Definition...",
         .keys = "Ctrl+K",
         .menu = "mnuFile",
         .item = "mnuCheckDefinition",
         .overBoxes = OverBoxes::WhileEnabled,
         .execute = &TfrmQuelmo::actCheckDefinitionExecute,
         .enabled = [](const ActionState& s) { return s.editing || s.unloadedDefinition; }},
        {.name = "actExportPatternTable",
         .text = "Export Pattern Table...",
         .menu = "mnuFile",
         .item = "mnuExportPatternTable",
         .execute = &TfrmQuelmo::actExportPatternTableExecute,
         .enabled = Editing},
        {.name = "actExportBlocks",
         .text = "Export Blocks...",
         .menu = "mnuFile",
         .item = "mnuExportBlocks",
         .execute = &TfrmQuelmo::actExportBlocksExecute,
         .enabled = Editing},
        {.name = "actExportPatch",
         .text = "Export Patch...",
         .menu = "mnuFile",
         .item = "mnuExportPatch",
         .execute = &TfrmQuelmo::actExportPatchExecute,
         .enabled = Editing},
        {.name = "actApplyPatch",
         .text = "Apply Patch...",
         .menu = "mnuFile",
         .item = "mnuApplyPatch",
         .execute = &TfrmQuelmo::actApplyPatchExecute,
         .enabled = Editing},
        {.name = "actExportTiledMap",
         .text = "Export Rooms as Tiled Map...",
         .menu = "mnuFile",
         .item = "mnuExportTiledMap",
         .execute = &TfrmQuelmo::actExportTiledMapExecute,
         .enabled = HasRooms},
        {.name = "actApplyTiledMap",
         .text = "Apply Tiled Map...",
         .menu = "mnuFile",
         .item = "mnuApplyTiledMap",
         .execute = &TfrmQuelmo::actApplyTiledMapExecute,
         .enabled = HasRooms},
        {.kind = Kind::Separator, .name = "N3", .menu = "mnuFile"},
        {.name = "mnuExit",
         .text = "Exit",
         .keys = "Ctrl+X",
         .menu = "mnuFile",
         .overBoxes = OverBoxes::WhileEnabled,
         .execute = &TfrmQuelmo::mnuExitClick},

        // --- Edit ---------------------------------------------------------
        {.kind = Kind::Menu, .name = "mnuEdit", .text = "Edit"},
        // The stack keeps their texts ("Undo Put Tile $16") and enabled
        // states. They are the window's keys even with nothing to undo, so
        // that a palette box never runs its own text undo.
        {.name = "actUndo",
         .keys = "Ctrl+Z",
         .menu = "mnuEdit",
         .item = "mnuUndo",
         .overBoxes = OverBoxes::Always,
         .source = [](TfrmQuelmo& w) { return w.UndoStackAction(true); },
         .execute = &TfrmQuelmo::actUndoExecute},
        {.name = "actRedo",
         .keys = "Ctrl+Shift+Z; Ctrl+Y",
         .menu = "mnuEdit",
         .item = "mnuRedo",
         .overBoxes = OverBoxes::Always,
         .source = [](TfrmQuelmo& w) { return w.UndoStackAction(false); },
         .execute = &TfrmQuelmo::actRedoExecute},
        // Whole blocks. Ctrl+X stays Exit: there is no Cut. Copy and Paste
        // win over a palette box, which drops a pasted text anyway.
        {.kind = Kind::Separator, .menu = "mnuEdit"},
        {.name = "actCopyBlock",
         .text = "Copy Block",
         .keys = "Ctrl+C",
         .menu = "mnuEdit",
         .overBoxes = OverBoxes::WhileEnabled,
         .execute = &TfrmQuelmo::actCopyBlockExecute,
         .enabled = Editing},
        {.name = "actPasteBlock",
         .text = "Paste Block",
         .keys = "Ctrl+V",
         .menu = "mnuEdit",
         .overBoxes = OverBoxes::WhileEnabled,
         .execute = &TfrmQuelmo::actPasteBlockExecute,
         .enabled = Editing},
        {.name = "actFillBlock",
         .text = "Fill Block with Tile",
         .keys = "Ctrl+L",
         .menu = "mnuEdit",
         .overBoxes = OverBoxes::WhileEnabled,
         .execute = &TfrmQuelmo::actFillBlockExecute,
         .enabled = Editing},
        {.kind = Kind::Menu, .name = "mnuEditTiles", .text = "&Tiles", .menu = "mnuEdit"},
        {.name = "actCopyTiles",
         .text = "Copy Tiles",
         .keys = "Ctrl+Shift+C",
         .menu = "mnuEditTiles",
         .execute = [](TfrmQuelmo& w) { w.CopyTiles(false); },
         .enabled = WithTileSelection},
        {.name = "actCutTiles",
         .text = "Cut Tiles",
         .keys = "Ctrl+Shift+X",
         .menu = "mnuEditTiles",
         .execute = [](TfrmQuelmo& w) { w.CopyTiles(true); },
         .enabled = WithTileSelection},
        {.name = "actPasteTiles",
         .text = "Paste Tiles",
         .keys = "Ctrl+Shift+V",
         .menu = "mnuEditTiles",
         .execute = &TfrmQuelmo::PasteTiles,
         .enabled = InTilesPanel},
        {.kind = Kind::Separator, .menu = "mnuEditTiles"},
        tileRow("actFlipTilesHorizontally", "Flip Horizontally", "H", TileChange::FlipHorizontally),
        tileRow("actFlipTilesVertically", "Flip Vertically", "V", TileChange::FlipVertically),
        tileRow("actRotateTiles", "Rotate 90\xB0 Clockwise", "R", TileChange::Rotate),
        tileRow("actShiftTilesLeft", "Shift Left", "Shift+Left", TileChange::ShiftLeft),
        tileRow("actShiftTilesRight", "Shift Right", "Shift+Right", TileChange::ShiftRight),
        tileRow("actShiftTilesUp", "Shift Up", "Shift+Up", TileChange::ShiftUp),
        tileRow("actShiftTilesDown", "Shift Down", "Shift+Down", TileChange::ShiftDown),
        // Game palettes: choosing the current one, and giving it to the
        // current block or one of its quarters.
        {.kind = Kind::Menu,
         .name = "mnuPalette",
         .text = "&Palette",
         .menu = "mnuEdit",
         .visible = [](const ActionState& s) { return s.gamePalettes || s.attributes; }},
        paletteRow(0),
        paletteRow(1),
        paletteRow(2),
        paletteRow(3),
        {.kind = Kind::Separator, .menu = "mnuPalette"},
        {.name = "actGiveBlockPalette",
         .text = "Give Block the Current Palette",
         .keys = "Ctrl+P",
         .menu = "mnuPalette",
         .overBoxes = OverBoxes::WhileEnabled,
         .execute = &TfrmQuelmo::actGiveBlockPaletteExecute,
         .enabled = [](const ActionState& s) { return s.attributes; }},
        quarterRow(0),
        quarterRow(1),
        quarterRow(2),
        quarterRow(3),
        // The room commands show while the definition has rooms, and are
        // enabled while the current table has.
        {.kind = Kind::Separator, .menu = "mnuEdit", .enabled = HasRooms, .visible = RoomsShown},
        {.name = "actFindUses",
         .text = "Find Uses of Block",
         .keys = "Ctrl+F",
         .menu = "mnuEdit",
         .execute = &TfrmQuelmo::actFindUsesExecute,
         .enabled = HasRooms,
         .visible = RoomsShown},
        // Steps through the blocks that a drawing on the picked tile changes.
        {.name = "actFindBlocksUsingTile",
         .text = "Find Blocks Using Tile",
         .menu = "mnuEdit",
         .execute = &TfrmQuelmo::actFindBlocksUsingTileExecute,
         .enabled = Editing},
        // The tool for those who do not know the modifier; its caption names
        // it. Hidden, it is off.
        {.name = "actPutBlockInRooms",
         .text = "Put Block in Rooms (or Alt+Click)",
         .menu = "mnuEdit",
         .checkable = true,
         .tip = "Clicks and drags in the room view put the current block into its cells; "
                "Alt+click and Alt+drag do so without the tool",
         .toolTip = true,
         .enabled = HasRooms,
         .visible = RoomsShown,
         .checked = [](const ActionState& s) -> std::optional<bool> {
             // Taking the tick off here matters because the command is hidden at the same moment:
             // left ticked, the tool would stay on with no item in the menu to turn it off.
             if (!s.roomsInDefinition)
                 return false;
             // Empty, because ActionState has no field for this tick and so there is no value to
             // give. This holds on a level without rooms too, where the item is greyed but not
             // told to lose its tick.
             return std::nullopt;
         }},
        {.name = "actFindBytes",
         .text = "Find Bytes...",
         .menu = "mnuEdit",
         .execute = &TfrmQuelmo::actFindBytesExecute},
        {.kind = Kind::Separator, .menu = "mnuEdit"},
        {.name = "actPreferences",
         .text = "Preferences...",
         .menu = "mnuEdit",
         .execute = &TfrmQuelmo::actPreferencesExecute},

        // --- View ---------------------------------------------------------
        {.kind = Kind::Menu, .name = "mnuView", .text = "&View"},
        // Checked while the panel shows; shown, the sheet comes in front of
        // the rooms tabbed with it, as F3 brings the rooms.
        {.name = "actBlockSheet",
         .text = "Block Sheet",
         .keys = "F2",
         .menu = "mnuView",
         .source = [](TfrmQuelmo& w) -> QAction* { return w.dckSheets->toggleViewAction(); },
         .toggle =
             [](TfrmQuelmo& w, bool shown) {
                 // Called for hiding as well as for showing, unlike the raise after it, so that
                 // the dock hears of both.
                 w.dckSheets->FollowSheet(shown);
                 // Showing a dock that is tabbed with others does not put its tab in front; raise
                 // does. When the panel is being hidden there is nothing to bring forward.
                 if (shown)
                     w.dckSheets->raise();
             }},
        // The < and > buttons; the rooms step with Alt and the arrows, the
        // blocks with Ctrl, which they take from a palette box's word moves
        // (two characters do not need them). Page Up and Page Down stay the
        // level keys, with or without a modifier.
        {.name = "actNextBlock",
         .text = "Next Block",
         .keys = "Ctrl+Right",
         .menu = "mnuView",
         .overBoxes = OverBoxes::WhileEnabled,
         .execute = &TfrmQuelmo::cmdNextClick,
         .enabled = Editing},
        {.name = "actPreviousBlock",
         .text = "Previous Block",
         .keys = "Ctrl+Left",
         .menu = "mnuView",
         .overBoxes = OverBoxes::WhileEnabled,
         .execute = &TfrmQuelmo::cmdPreviousBlockClick,
         .enabled = Editing},
        // Enabled whenever shown: the tab tells when a level has no rooms.
        {.name = "actRooms",
         .text = "Rooms",
         .keys = "F3",
         .menu = "mnuView",
         .execute = &TfrmQuelmo::actRoomsExecute,
         .enabled = RoomsShown,
         .visible = RoomsShown},
        {.name = "actNextRoom",
         .text = "Next Room",
         .keys = "Alt+Right",
         .menu = "mnuView",
         .execute = &TfrmQuelmo::cmdNextRoomClick,
         .enabled = HasRooms,
         .visible = RoomsShown},
        {.name = "actPreviousRoom",
         .text = "Previous Room",
         .keys = "Alt+Left",
         .menu = "mnuView",
         .execute = &TfrmQuelmo::cmdPreviousRoomClick,
         .enabled = HasRooms,
         .visible = RoomsShown},
        {.name = "actRoomsSideBySide",
         .menu = "mnuView",
         .source = [](TfrmQuelmo& w) { return w.dckSheets->RoomsSideBySideAction(); },
         .enabled = HasRooms,
         .visible = RoomsShown},
        // The tiles' panel, a tab beside the sheet's and the rooms'.
        {.name = "actTiles",
         .text = "Tiles",
         .keys = "F4",
         .menu = "mnuView",
         .source = [](TfrmQuelmo& w) -> QAction* { return w.dckTiles->toggleViewAction(); },
         .toggle =
             [](TfrmQuelmo& w, bool shown) {
                 // The tiles' panel is tabbed with the rooms in MakeTilesPanel, so shown without
                 // this it could stay behind another tab.
                 if (shown)
                     w.dckTiles->raise();
             }},
        {.name = "actBytes",
         .text = "Bytes",
         .keys = "F6",
         .menu = "mnuView",
         .source = [](TfrmQuelmo& w) -> QAction* { return w.dckBytes->toggleViewAction(); },
         .toggle =
             [](TfrmQuelmo& w, bool shown) {
                 // Raised for the same reason as the tiles' panel, in case the dock shares its
                 // place with others.
                 if (shown)
                     w.dckBytes->raise();
             }},
        {.kind = Kind::Separator, .menu = "mnuView"},
        {.name = "actZoomIn",
         .text = "Zoom In",
         .keys = "Ctrl+=",
         .menu = "mnuView",
         .execute = [](TfrmQuelmo& w) { w.ZoomPanel(1); }},
        {.name = "actZoomOut",
         .text = "Zoom Out",
         .keys = "Ctrl+-",
         .menu = "mnuView",
         .execute = [](TfrmQuelmo& w) { w.ZoomPanel(-1); }},
        {.name = "actActualSize",
         .text = "Actual Size",
         .keys = "Ctrl+0",
         .menu = "mnuView",
         .execute = &TfrmQuelmo::ActualSizePanel},

        // --- Tools: kept hidden -------------------------------------------
        {.kind = Kind::Menu, .name = "mnuTools", .text = "Tools", .visible = Never},
        {.name = "mnuSetCurrentPalette",
         .text = "Set Current Palette Colours",
         .menu = "mnuTools",
         .visible = Never},
        {.name = "mnuSetPaletteFile", .text = "Set Palette File", .menu = "mnuTools"},

        // --- Help ---------------------------------------------------------
        {.kind = Kind::Menu, .name = "mnuHelp", .text = "Help"},
        {.name = "actShowAboutForm",
         .text = "About...",
         .menu = "mnuHelp",
         .item = "mnuAbout",
         .execute = &TfrmQuelmo::actShowAboutFormExecute},
    };
    return rows;
}

// Gives the undo action for true and the redo action for false. Each call creates another action,
// with the window as its parent, so this belongs in a row's source function, not in code that
// merely looks the action up; Action does that.
QAction* TfrmQuelmo::UndoStackAction(bool undo) {
    // The actions follow this stack through its signals, so they are tied to the stack the
    // document has at the time of the call.
    QUndoStack& stack = document_->UndoStack();
    QAction* action = undo ? stack.createUndoAction(this, Text("Undo"))
                           : stack.createRedoAction(this, Text("Redo"));
    // A step may raise: through the error box rather than straight to the stack.
    disconnect(action, &QAction::triggered, &stack, nullptr);
    // Only the link from the action's trigger to the stack is gone. The stack's signals to the
    // action remain and keep its text and enabled state current, which is why the two rows give no
    // text or enabled function. Running the step is left to the row's execute handler; if the link
    // were kept as well, one key press could take two steps.
    return action;
}

// Takes a snapshot and changes nothing. The fields set before the early return are those that mean
// something with no document being edited; the rest describe the loaded definition, its tables and
// the tools.
ActionState TfrmQuelmo::CurrentActionState() const {
    ActionState s;
    const QuelmoDocument& doc = *document_;
    // An open ROM is told by its file name, apart from editing: New Definition needs a ROM but no
    // definition, so it is enabled by this field and not by editing.
    s.romOpen = !doc.RomFileName().isEmpty();
    s.editing = doc.IsEditing();
    // Set before the return because Check Definition is enabled by it even while nothing is being
    // edited.
    s.unloadedDefinition = !unloadedDefinition_.isEmpty();
    // Past this point the definition and the tables are read. The fields below keep the values
    // ActionState starts with, so a new field that must hold without editing has to be set above.
    if (!s.editing)
        return s;
    const TSADataFileStr& definition = doc.TSADataFile();
    s.roomsInDefinition = DefinitionHasRooms(definition);
    // Both must hold: the definition may have rooms while the current table has none. The order
    // also means the document is asked about its rooms only when the definition has some.
    s.hasRooms = s.roomsInDefinition && doc.HasRooms();
    s.gamePalettes = doc.HasGamePalettes();
    s.attributes = doc.HasAttributes();
    // The format is looked up for the current level, and only when the block has attributes.
    // Attributes in another format leave this false, which hides the quarter commands while Give
    // Block the Current Palette stays enabled.
    s.quadrants =
        s.attributes && CurrentGamePalettes(definition, doc.CurrentLevel()).AttributeFormat ==
                            AttributeFormatKind::Quadrants;
    // These sizes decide which quarters the quarter rows enable, so a change of block size needs
    // an UpdateActions to show in the menu.
    s.blockRows = doc.TSABlocks().Rows();
    s.blockColumns = doc.TSABlocks().Columns();
    s.currentPalette = doc.CurrentPalette();
    // The focus can move without any change in the document, which is why ConnectTiles runs
    // UpdateActions on focusChanged. Without that, H, V and R would keep the state they had before
    // the keyboard came to the panel or left it.
    s.tilesFocus = TilesFocused();
    // Just whether there is a selection is kept. The commands ask the tools for the cells
    // themselves when they run, so they work on the selection of that moment and not on that of
    // the last update.
    s.tileSelection = tools_->TileSelection().has_value();
    return s;
}

// The state is gathered once and handed over whole, so that one update judges the rows by the same
// moment. ConnectTiles calls this when the overlay of the tiles' view changes and when the focus
// moves.
void TfrmQuelmo::UpdateActions() {
    actions_.Update(CurrentActionState());
}

// Looks up by the row's name, such as "actSaveROM", not by its text, so renaming a row means
// changing the callers that pass its name.
QAction* TfrmQuelmo::Action(const char* name) const {
    return actions_.Action(Text(name));
}

// Menus go by their own names too, such as "mnuPalette", the same string the rows give as their
// parent.
QMenu* TfrmQuelmo::Menu(const char* name) const {
    return actions_.Menu(Text(name));
}

// Asked of actions_ at each call and not stored here, since rows marked WhileEnabled make the
// answer depend on the latest update.
QList<QKeySequence> TfrmQuelmo::WindowShortcuts() const {
    return actions_.KeysOverBoxes();
}

} // namespace quelmo
