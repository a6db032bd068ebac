// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>

#include <QAction>
#include <QStatusBar>

#include "app/FindBytesDialog.h"
#include "app/Quelmo.h"
#include "app/QuelmoGuarded.h"
#include "render/HoverText.h"
#include "tools/ToolManager.h"
#include "views/BytesView.h"
#include "views/RoomView.h"
#include "views/SheetDock.h"

// The window's handlers of the room view and the room commands.

namespace quelmo {

namespace {

// Turns the room view's pointer signals into events for the tools, and runs the commands that step
// through rooms, drop a block and find uses or bytes. Presses, drags and releases go through
// RoomEvent, which maps a cell's place in the view to a room of the document. Drops and room
// changes go straight to the document. Find Uses remembers its last result in shownUse_, so that
// running it again moves on from there.
constexpr int kStatusShownMs = 15000;

} // namespace

void TfrmQuelmo::actRoomsExecute() {
    dckSheets->ShowRoomsTab();
}

// The pointer's cell counts rooms as the view shows them, and RoomShownAt gives the document's
// number. With no cell under the pointer, room, row and column keep the defaults of ToolEvent,
// while button and modifiers are still passed on.
ToolEvent TfrmQuelmo::RoomEvent(const RoomViewPointer& pointer) const {
    ToolEvent event;
    event.view = ToolView::Room;
    if (pointer.cell) {
        event.room = dckSheets->RoomShownAt(pointer.cell->room);
        event.row = pointer.cell->row;
        event.column = pointer.cell->column;
    }
    event.button = pointer.button;
    event.buttons = pointer.buttons;
    event.modifiers = pointer.modifiers;
    return event;
}

void TfrmQuelmo::roomCellsMouseDown(const RoomViewPointer& pointer) {
    Guarded([&] { tools_->Press(RoomEvent(pointer)); });
}

void TfrmQuelmo::roomCellsMouseUp(const RoomViewPointer& pointer) {
    Guarded([&] { tools_->Release(RoomEvent(pointer)); });
}

void TfrmQuelmo::roomCellsMouseDrag(const RoomViewPointer& pointer) {
    Guarded([&] { tools_->Move(RoomEvent(pointer)); });
}

// There is no pointer position to build an event from, so the tool is cancelled rather than given
// a release.
void TfrmQuelmo::roomCellsPointerLost() {
    tools_->Cancel(ToolView::Room);
}

void TfrmQuelmo::roomCellsMouseMove(int shown, int row, int column) {
    // Keeps the place in the view, not the room's number. Here and in RoomViewCell below, shown
    // goes last, though the signal passes it first.
    hover_ = Hover{Hover::View::Room, row, column, shown};
    RoomViewPointer pointer;
    pointer.cell = RoomViewCell{row, column, shown};
    ShowHoverText(RoomEvent(pointer));
}

void TfrmQuelmo::roomCellsDrop(std::int32_t block, int shown, int row, int column) {
    Guarded([&] {
        // The block's number comes from the drop, so it is checked against the table: with 256
        // blocks, 255 is taken and 256 ignored.
        if (!document_->HasRooms() || block < 0 || block >= document_->BlockCount())
            return;
        const std::int32_t room = dckSheets->RoomShownAt(shown);
        // Selected first, because PutBlockInRoom is told only the cell and not which block to put
        // there.
        document_->SelectBlock(block);
        document_->PutBlockInRoom(room, row, column);
    });
}

void TfrmQuelmo::cmdNextRoomClick() {
    Guarded([this] {
        // A count of 0 stands for no rooms and makes the click do nothing. Otherwise the step
        // wraps: with 3 rooms, room 2 is followed by room 0.
        const std::int32_t count = document_->HasRooms() ? document_->RoomCount() : 0;
        if (count > 0)
            document_->SelectRoom(
                document_->CurrentRoom() + 1 < count ? document_->CurrentRoom() + 1 : 0);
    });
}

void TfrmQuelmo::cmdPreviousRoomClick() {
    Guarded([this] {
        // The same wrap the other way: with 3 rooms, room 0 is followed by room 2.
        const std::int32_t count = document_->HasRooms() ? document_->RoomCount() : 0;
        if (count > 0)
            document_->SelectRoom(document_->CurrentRoom() > 0 ? document_->CurrentRoom() - 1
                                                               : count - 1);
    });
}

void TfrmQuelmo::cbRoomChange(int index) {
    Guarded([this, index] {
        // A combo box uses -1 for no entry, so both ends of the range are checked.
        if (document_->HasRooms() && index >= 0 && index < document_->RoomCount())
            document_->SelectRoom(index); // entry r is room r
    });
}

void TfrmQuelmo::actFindUsesExecute() {
    Guarded([this] {
        if (!document_->IsEditing() || !document_->HasRooms())
            return;
        const std::int32_t block = document_->CurrentBlock();
        // On after the use shown last, found again even when edits moved it;
        // a new block starts at its first use.
        std::optional<BlockUse> after;
        if (shownUse_ && shownUse_->block == block)
            after = shownUse_->use;
        const std::optional<FoundUse> found = document_->NextUse(block, after);
        if (!found) {
            // With no use left to go on from, the next search starts afresh; the rooms panel is
            // not brought up.
            shownUse_.reset();
            StatusBar->showMessage(BlockUseText(block, 0, 0, 0, 0, 0), kStatusShownMs);
            return;
        }
        // Refers into found, a local copy of the result, so it still holds after GoToUse.
        const RoomCellPlace& place = found->use.place;
        const bool levels = document_->UsageLevels().size() > 1;
        document_->GoToUse(block, found->use); // a level switch forgets the use shown
        // Set only after GoToUse, or a level switch would clear it and the next search would start
        // at the first use again.
        shownUse_ = ShownUse{block, found->use};
        dckSheets->ShowRoomsTab();
        dckSheets->MarkRoomCell(place.room, place.row, place.column);
        // The level is named only when there is more than one to tell apart.
        StatusBar->showMessage(
            BlockUseText(block, found->number, found->count, place.room, place.row, place.column,
                         levels ? std::optional(found->use.level) : std::nullopt),
            kStatusShownMs);
    });
}

} // namespace quelmo

namespace quelmo {

void TfrmQuelmo::actFindBytesExecute() {
    // The search runs over the ROM's bytes as they are now, edits in RomData included; a cancelled
    // dialog leaves the bytes panel as it was.
    const auto chosen = dialogs_->FindBytes(this, SearchBytesIn(document_->RomData()));
    if (!chosen)
        return;
    dckBytes->ShowPosition(*chosen);
}

} // namespace quelmo
