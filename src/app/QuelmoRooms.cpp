// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <tuple>

#include <QAction>
#include <QStatusBar>

#include "app/Quelmo.h"
#include "app/QuelmoGuarded.h"
#include "render/HoverText.h"
#include "views/SheetDock.h"

// The window's handlers of the room view and the room commands.

namespace quelmo {

namespace {

constexpr int kStatusShownMs = 15000;

} // namespace

void TfrmQuelmo::ShowRoomsMenu() {
    const bool shown = document_->IsEditing() && DefinitionHasRooms(document_->TSADataFile());
    const bool rooms = shown && document_->HasRooms();
    for (QAction* action : {actRooms, actNextRoom, actPreviousRoom, mnuRoomsSeparator, actFindUses,
                            actPutBlockInRooms}) {
        action->setVisible(shown);
        action->setEnabled(rooms);
    }
    actRooms->setEnabled(shown); // the tab tells when a level has no rooms
    if (!shown)
        actPutBlockInRooms->setChecked(false);
}

void TfrmQuelmo::actRoomsExecute() {
    dckSheets->ShowRoomsTab();
}

void TfrmQuelmo::roomCellsClick(int row, int column) {
    Guarded([&] {
        if (!document_->HasRooms())
            return;
        // A cell outside the file, or naming no block of the table, selects nothing.
        const int block = document_->RoomCellBlock(document_->CurrentRoom(), row, column);
        if (block >= 0 && block < document_->BlockCount())
            document_->SelectBlock(block);
    });
}

void TfrmQuelmo::roomCellsMouseMove(int row, int column) {
    hover_ = Hover{Hover::View::Room, row, column};
    if (!document_->IsEditing() || !document_->HasRooms())
        return;
    const std::int32_t room = document_->CurrentRoom();
    StatusBar->showMessage(RoomCellHoverText(room, row, column,
                                             document_->RoomCellBlock(room, row, column),
                                             document_->RoomCellPosition(room, row, column),
                                             document_->RomData(), document_->BlockCount()));
}

void TfrmQuelmo::roomCellsPutStart() {
    Guarded([this] { document_->BeginRoomStroke(); });
}

void TfrmQuelmo::roomCellsPutAt(int row, int column) {
    Guarded([&] {
        if (document_->HasRooms())
            document_->PutBlockInRoom(document_->CurrentRoom(), row, column);
    });
}

void TfrmQuelmo::roomCellsPutEnd() {
    Guarded([this] { document_->EndRoomStroke(); });
}

void TfrmQuelmo::cmdNextRoomClick() {
    Guarded([this] {
        const std::int32_t count = document_->HasRooms() ? document_->RoomCount() : 0;
        if (count > 0)
            document_->SelectRoom(
                document_->CurrentRoom() + 1 < count ? document_->CurrentRoom() + 1 : 0);
    });
}

void TfrmQuelmo::cmdPreviousRoomClick() {
    Guarded([this] {
        const std::int32_t count = document_->HasRooms() ? document_->RoomCount() : 0;
        if (count > 0)
            document_->SelectRoom(document_->CurrentRoom() > 0 ? document_->CurrentRoom() - 1
                                                               : count - 1);
    });
}

void TfrmQuelmo::cbRoomChange(int index) {
    Guarded([this, index] {
        if (document_->HasRooms() && index >= 0 && index < document_->RoomCount())
            document_->SelectRoom(index); // entry r is room r
    });
}

void TfrmQuelmo::actFindUsesExecute() {
    Guarded([this] {
        if (!document_->IsEditing() || !document_->HasRooms())
            return;
        const std::int32_t block = document_->CurrentBlock();
        const std::vector<RoomCellPlace> uses = document_->FindUses(block);
        if (uses.empty()) {
            shownUse_.reset();
            StatusBar->showMessage(BlockUseText(block, 0, 0, 0, 0, 0), kStatusShownMs);
            return;
        }
        // On after the use shown last, found again even when edits moved it
        // in the list; a new block starts at its first use.
        std::size_t next = 0;
        if (shownUse_ && shownUse_->block == block) {
            const auto key = [](std::int32_t room, int row, int column) {
                return std::make_tuple(room, row, column);
            };
            const auto after = std::find_if(uses.begin(), uses.end(), [&](const RoomCellPlace& u) {
                return key(u.room, u.row, u.column) >
                       key(shownUse_->room, shownUse_->row, shownUse_->column);
            });
            next = after == uses.end() ? 0 : std::size_t(after - uses.begin());
        }
        const RoomCellPlace& use = uses[next];
        shownUse_ = ShownUse{block, use.room, use.row, use.column};
        document_->SelectRoom(use.room);
        dckSheets->ShowRoomsTab();
        dckSheets->MarkRoomCell(use.room, use.row, use.column);
        StatusBar->showMessage(
            BlockUseText(block, next + 1, uses.size(), use.room, use.row, use.column),
            kStatusShownMs);
    });
}

} // namespace quelmo
