// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>

#include <QDockWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace quelmo {

class BlockSheetView;
class QuelmoDocument;
struct DocumentChange;
class NumberedListModel;
class RoomView;
struct TSADataFileStr;

// Whether any table of the definition has rooms: [General]'s, or one of a
// level in use.
bool DefinitionHasRooms(const TSADataFileStr& definition);

// The block sheet's panel, which owns the rooms' panel too. The block sheet
// shows every block of the current table (BlockSheetView); the rooms'
// panel, there only while the definition has rooms, shows the current room
// (RoomView) with the buttons and the list that step through the rooms and
// a switch for the cell grid. Each is a dock of its own: the window docks
// them, tabbed together at first, and keeps their places.
// Both are fed by the document's signals: the frame follows the current
// block, the room follows the current room, and every edit, level, palette
// and file shows at once. With rooms, blocks no room uses are marked in the
// sheet. The window turns clicks and hovers into document calls.
//
// The panels start hidden, so their contents are made only when it is first
// shown or one of them is asked for (MakeContent), then brought up to date
// with the document; ContentMade tells the window to connect to them.
class SheetDock : public QDockWidget {
    Q_OBJECT
  public:
    explicit SheetDock(QuelmoDocument& document, QWidget* parent = nullptr);

    void setVisible(bool visible) override;
    void MakeContent();
    bool HasContent() const { return blocks_ != nullptr; }

    // The rooms' panel, "dckRooms".
    QDockWidget* RoomsDock() const { return roomsDock_; }
    // Shows and raises the rooms' panel, when the definition has rooms.
    void ShowRoomsTab();
    bool HasRoomsTab() const { return HasContent() && hasRooms_; }
    // The rooms' panel shows, in front of its tab group, and has the focus
    // if the block sheet shows too.
    bool OnRoomsTab() const;
    // F2 after it showed or hid the sheet: the rooms tabbed with it come and
    // go with it, as one panel's tabs, while the other's rooms go their way.
    void FollowSheet(bool shown);
    // The rooms' panel is raised as it first comes, as the last run left it.
    void SetRoomsTabFirst(bool first) { roomsTabFirst_ = first; }
    // The rooms' panel hides while the definition has no rooms, and comes
    // back with them: after a restored state too.
    void FitRoomsDock();
    // View > Rooms Side by Side, there before the contents are made.
    QAction* RoomsSideBySideAction() const { return sideBySide_; }
    bool RoomsSideBySide() const;
    // The room a cell of the room view reported by its place in the view.
    std::int32_t RoomShownAt(int place) const;

    // Frames a cell of the current room (Find Uses of Block) and scrolls it
    // into view; the frame goes when another room, level or file shows.
    void MarkRoomCell(std::int32_t room, int row, int column);

    // The contents, made when first asked for.
    BlockSheetView* Blocks() { return Made(blocks_); }
    QWidget* RoomsPage() { return Made(roomsPage_); }
    QPushButton* cmdPreviousRoom() { return Made(previousRoom_); }
    QComboBox* cbRoom() { return Made(roomBox_); }
    QPushButton* cmdNextRoom() { return Made(nextRoom_); }
    QCheckBox* chkRoomGrid() { return Made(roomGrid_); }
    QSpinBox* sbRoomsPerRow() { return Made(roomsPerRow_); } // 0: All
    QLabel* lblNoRooms() { return Made(noRooms_); }          // "This level has no rooms."
    RoomView* Rooms() { return Made(rooms_); }

  signals:
    void ContentMade();

  private:
    template <typename Part> Part* Made(Part* const& part) {
        MakeContent();
        return part;
    }
    void ShowTableAndRooms(); // both, as a new file or level has them
    void ShowTable();         // the current table from its first block
    void ShowRooms();         // the tab as the definition and the current table allow
    void ShowRoom(std::int32_t room);
    bool TabbedWithRooms();
    void RedrawRoomIfItShows(std::int32_t block);
    void RedrawTiles(const std::bitset<256>& tiles);
    // Draws anew what a step of the document changed.
    void Follow(const DocumentChange& change);
    void ShowRoomsAnew(); // side by side or not, or a new count to a row
    void FollowScroll();
    // Scrolls, or lays out, without the current room following.
    template <typename Step> void ScrollQuietly(Step step);

    QuelmoDocument& document_;
    QDockWidget* roomsDock_ = nullptr;
    BlockSheetView* blocks_ = nullptr;
    QWidget* roomsPage_ = nullptr;
    QPushButton* previousRoom_ = nullptr;
    QComboBox* roomBox_ = nullptr;
    QPushButton* nextRoom_ = nullptr;
    QCheckBox* roomGrid_ = nullptr;
    QAction* sideBySide_ = nullptr;
    QSpinBox* roomsPerRow_ = nullptr;
    bool scrollingQuietly_ = false;
    bool following_ = false; // the current room changes to follow the scroll
    QLabel* noRooms_ = nullptr;
    RoomView* rooms_ = nullptr;
    NumberedListModel* roomList_ = nullptr;
    struct MarkedCell {
        std::int32_t room = 0;
        int row = 0;
        int column = 0;
    };
    std::optional<MarkedCell> marked_;
    bool roomsTabFirst_ = false;
    bool hasRooms_ = false;
    bool roomsWanted_ = false; // hidden for want of rooms, to come back with them
};

} // namespace quelmo
