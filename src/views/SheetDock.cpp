// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/SheetDock.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include "editor/QuelmoDocument.h"
#include "render/RoomImage.h"
#include "render/SheetRegion.h"
#include "views/BlockSheetView.h"
#include "views/NumberedListModel.h"
#include "views/RoomView.h"

namespace quelmo {

// Keeps the block sheet's panel and the rooms' panel in step with the document. The widgets are
// built once by MakeContent and filled by ShowTableAndRooms; after that Follow answers each
// DocumentChange with a new layout or a redraw. The views hold draw functions that read the
// document as they paint, so an edit needs no more than a redraw. Control also runs back:
// scrolling rooms side by side selects the room under the middle, and scrollingQuietly_ and
// following_ keep that from looping. Whether the rooms' panel may show rests on
// DefinitionHasRooms, which looks at the levels in use, or at the general table when there are
// none.
bool DefinitionHasRooms(const TSADataFileStr& definition) {
    if (!LevelsInUse(definition))
        return definition.Rooms.RoomLocation.has_value();
    // Levels come in runs of equal sections: one look per run.
    const std::size_t levels =
        std::min(definition.Levels.size(), std::size_t(definition.NumberOfLevels));
    for (std::size_t level = 0; level < levels; level = definition.Levels.RunEnd(level))
        if (definition.Levels[level].Rooms.RoomLocation)
            return true;
    return false;
}

namespace {

// The rooms' panel makes the contents as it first shows, as the sheet's does.
class RoomsDockWidget : public QDockWidget {
  public:
    RoomsDockWidget(SheetDock& sheet, QWidget* parent)
        : QDockWidget(QStringLiteral("Rooms"), parent), sheet_(sheet) {}
    void setVisible(bool visible) override {
        // show() comes through this virtual too, so the contents exist before the base class shows
        // the dock. Later calls find them made and return at once.
        if (visible)
            sheet_.MakeContent();
        QDockWidget::setVisible(visible);
    }

  private:
    SheetDock& sheet_;
};

// Each panel docks on either side or under the editor, or floats; the top
// is the menus' and the editor's.
void LetDockAnywhere(QDockWidget& dock) {
    dock.setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                     QDockWidget::DockWidgetFloatable);
    dock.setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea |
                         Qt::BottomDockWidgetArea);
}

} // namespace

SheetDock::SheetDock(QuelmoDocument& document, QWidget* parent)
    : QDockWidget(QStringLiteral("Block Sheet"), parent), document_(document) {
    // QMainWindow saves and restores the places of docks by object name, so changing this one or
    // "dckRooms" loses the place kept for it.
    setObjectName(QStringLiteral("dckBlockSheet"));
    LetDockAnywhere(*this);
    // The rooms' dock is a sibling of the sheet, not its child: both have the same parent, which
    // TabbedWithRooms asks about their tab group.
    roomsDock_ = new RoomsDockWidget(*this, parent);
    roomsDock_->setObjectName(QStringLiteral("dckRooms"));
    LetDockAnywhere(*roomsDock_);

    sideBySide_ = new QAction(QStringLiteral("Rooms &Side by Side"), this);
    sideBySide_->setObjectName(QStringLiteral("actRoomsSideBySide"));
    sideBySide_->setCheckable(true);
    // The action can be toggled before the contents exist. ShowRoomsAnew then does nothing, and
    // ShowRooms reads the action's state when it first fills the panel.
    connect(sideBySide_, &QAction::toggled, this, [this] { ShowRoomsAnew(); });

    // What shows follows the document once there is something to show it in.
    connect(&document_, &QuelmoDocument::Changed, this,
            [this](const DocumentChange& change) { Follow(change); });
}

void SheetDock::Follow(const DocumentChange& change) {
    // Changes that come before the contents are made can be dropped, because MakeContent reads the
    // document's state as it stands.
    if (!HasContent())
        return;
    using C = DocumentChange;
    // A new file or level replaces the table and the rooms together, so showing both anew covers
    // the other flags of the same change.
    if (change.Has(C::EditingStarted | C::Level)) {
        ShowTableAndRooms();
        return;
    }
    if (change.Has(C::Room))
        ShowRoom(change.room);
    // A negative room redraws whatever shows. Side by side, a room other than the current one may
    // be in sight, so an edit to any of them counts.
    if (change.Has(C::RoomCells) &&
        (change.room < 0 || change.room == document_.CurrentRoom() || RoomsSideBySide()))
        rooms_->RedrawAll();
    if (change.Has(C::BlockCells)) {
        if (change.block >= 0) {
            RedrawRoomIfItShows(change.block);
            blocks_->RedrawBlock(change.block);
        } else { // any block
            blocks_->RedrawAll();
            rooms_->RedrawAll();
        }
    }
    if (change.Has(C::Block))
        blocks_->SetCurrentBlock(change.block);
    // Without TilePixels the change does not say which tiles differ, so everything is redrawn. A
    // stroke names them in change.tiles and takes the cheaper way below, unless the colours
    // changed with it.
    if (change.Has(C::Colours) || (change.Has(C::Tiles) && !change.Has(C::TilePixels))) {
        blocks_->RedrawAll();
        rooms_->RedrawAll();
    } else if (change.Has(C::TilePixels)) {
        RedrawTiles(change.tiles);
    }
    if (change.Has(C::Usage)) // which blocks are unused may have changed
        blocks_->RedrawAll();
}

void SheetDock::setVisible(bool visible) {
    if (visible)
        MakeContent();
    QDockWidget::setVisible(visible);
}

void SheetDock::MakeContent() {
    if (HasContent())
        return;
    // HasContent() tests this pointer, so from here on a nested call to MakeContent returns at
    // once instead of building a second set.
    blocks_ = new BlockSheetView(this);
    blocks_->setObjectName(QStringLiteral("sheetBlocks"));
    setWidget(blocks_);

    roomsPage_ = new QWidget(roomsDock_);
    roomsPage_->setObjectName(QStringLiteral("pageRooms"));
    roomsDock_->setWidget(roomsPage_);
    previousRoom_ = new QPushButton(QStringLiteral("<"), roomsPage_);
    previousRoom_->setObjectName(QStringLiteral("cmdPreviousRoom"));
    roomBox_ = new QComboBox(roomsPage_);
    roomBox_->setObjectName(QStringLiteral("cbRoom"));
    roomList_ = new NumberedListModel(
        [](std::int32_t room) { return QStringLiteral("Room %1").arg(room); }, roomBox_);
    // The box's own list, told that its rows are all of one height: a view
    // of our own would cost the box a second list set up.
    if (auto* roomView = qobject_cast<QListView*>(roomBox_->view()))
        roomView->setUniformItemSizes(true);
    roomBox_->setModel(roomList_);
    // The box is as wide as 12 characters need, whatever the items, so its width does not change
    // with the number of rooms.
    roomBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    roomBox_->setMinimumContentsLength(12);
    nextRoom_ = new QPushButton(QStringLiteral(">"), roomsPage_);
    nextRoom_->setObjectName(QStringLiteral("cmdNextRoom"));
    for (QPushButton* button : {previousRoom_, nextRoom_}) {
        button->setFixedWidth(33);
        button->setFocusPolicy(Qt::NoFocus); // Page Up and Page Down stay the level keys
    }
    roomGrid_ = new QCheckBox(QStringLiteral("Grid"), roomsPage_);
    roomGrid_->setObjectName(QStringLiteral("chkRoomGrid"));
    roomGrid_->setFocusPolicy(Qt::NoFocus);
    roomsPerRow_ = new QSpinBox(roomsPage_);
    roomsPerRow_->setObjectName(QStringLiteral("sbRoomsPerRow"));
    roomsPerRow_->setPrefix(QStringLiteral("To a row: "));
    // A spin box shows this text at its minimum, 0, which ShowRoom takes as all rooms in one row.
    // ShowRooms raises the maximum once the number of rooms is known.
    roomsPerRow_->setSpecialValueText(QStringLiteral("To a row: All"));
    roomsPerRow_->setRange(0, 0);
    roomsPerRow_->setFocusPolicy(Qt::ClickFocus);
    roomsPerRow_->setToolTip(QStringLiteral("Rooms to a row when they show side by side"));
    noRooms_ = new QLabel(QStringLiteral("This level has no rooms."), roomsPage_);
    noRooms_->setObjectName(QStringLiteral("lblNoRooms"));
    noRooms_->setAlignment(Qt::AlignCenter);
    noRooms_->hide();
    rooms_ = new RoomView(roomsPage_);
    rooms_->setObjectName(QStringLiteral("viewRooms"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(previousRoom_);
    bar->addWidget(roomBox_);
    bar->addWidget(nextRoom_);
    bar->addSpacing(8);
    bar->addWidget(roomGrid_);
    bar->addWidget(roomsPerRow_);
    bar->addStretch(1);
    auto* page = new QVBoxLayout(roomsPage_);
    page->setContentsMargins(4, 4, 4, 4);
    page->addLayout(bar);
    page->addWidget(noRooms_, 1);
    page->addWidget(rooms_, 1);
    // The draw functions read the grid box as they paint, so a redraw is enough here. A new count
    // to a row changes the layout and has to go through ShowRoom.
    connect(roomGrid_, &QCheckBox::toggled, rooms_, &RoomView::RedrawAll);
    connect(roomsPerRow_, &QSpinBox::valueChanged, this, [this] { ShowRoomsAnew(); });
    for (QScrollBar* scrollBar : {rooms_->horizontalScrollBar(), rooms_->verticalScrollBar()})
        connect(scrollBar, &QScrollBar::valueChanged, this, [this] { FollowScroll(); });

    // Filled before ContentMade goes out, so a listener that connects to the widgets then finds
    // them up to date and is spared the signals of the first fill.
    if (document_.IsEditing())
        ShowTableAndRooms();
    emit ContentMade();
}

void SheetDock::ShowTableAndRooms() {
    ShowTable();
    ShowRooms();
}

void SheetDock::ShowTable() {
    // The layout is copied into the draw function, while blocks, palettes and uses are read from
    // the document at each paint. Whatever changes the layout must therefore come through here
    // again.
    const SheetLayout layout = SheetLayoutOf(document_.TSABlocks());
    blocks_->SetSheet(
        layout, [this, layout](const SheetRegion& region, std::optional<std::int32_t> framed) {
            // With rooms, the blocks no room uses are marked.
            std::span<const std::uint32_t> uses;
            if (document_.HasRooms())
                uses = document_.Usage().Uses;
            return ComposeSheetRegion(
                document_.TSABlocks(), document_.BlockStrips(),
                [this](std::size_t b) { return document_.BlockPalettes(std::int32_t(b)); }, layout,
                region, framed, uses);
        });
    blocks_->SetCurrentBlock(document_.CurrentBlock());
}

bool SheetDock::OnRoomsTab() const {
    // A dock behind another's tab is still visible, but out of sight.
    if (!HasRoomsTab() || roomsDock_->visibleRegion().isEmpty())
        return false;
    // With the sheet out of sight the rooms' panel needs no focus. When both are in sight, docked
    // apart, the one being worked in is told by the focus.
    if (visibleRegion().isEmpty())
        return true;
    const QWidget* focus = QApplication::focusWidget();
    return focus && roomsDock_->isAncestorOf(focus);
}

void SheetDock::ShowRoomsTab() {
    MakeContent();
    if (!HasRoomsTab())
        return;
    // Showing the dock here meets any wish still pending, so FitRoomsDock will not show it a
    // second time.
    roomsWanted_ = false;
    // The rooms' dock is shown before TabbedWithRooms is asked, as the tab group is named only to
    // a member that shows. The raise comes last so that the rooms end in front of a sheet just
    // shown.
    roomsDock_->show();
    if (isHidden() && TabbedWithRooms())
        show();          // the sheet's tab beside the rooms', as before they were apart
    roomsDock_->raise(); // its tab, when tabbed with the sheet
}

bool SheetDock::TabbedWithRooms() {
    // A tab group names its hidden members too, but only to a member shown.
    const auto* window = qobject_cast<const QMainWindow*>(parentWidget());
    // If the parent is not a main window there are no tab groups, and the answer is false.
    return window && (window->tabifiedDockWidgets(this).contains(roomsDock_) ||
                      window->tabifiedDockWidgets(roomsDock_).contains(this));
}

void SheetDock::FollowSheet(bool shown) {
    if (!shown) {
        // The sheet is hidden by now, so it is the rooms' dock, still shown, that can name the
        // group. Rooms docked apart from the sheet stay.
        if (!roomsDock_->isHidden() && TabbedWithRooms())
            roomsDock_->hide();
        return;
    }
    if (!roomsDock_->isHidden() || !TabbedWithRooms())
        return;
    if (HasRoomsTab())
        roomsDock_->show();
    else
        roomsWanted_ = true; // with the rooms of a definition still to come
    // The sheet's tab ends in front, whether or not the rooms came with it.
    raise();
}

void SheetDock::FitRoomsDock() {
    if (!HasRoomsTab()) {
        // Only a dock that was showing is remembered as wanted, so one closed beforehand stays
        // closed when rooms come back.
        if (!roomsDock_->isHidden()) {
            roomsWanted_ = true;
            roomsDock_->hide();
        }
        return;
    }
    if (std::exchange(roomsWanted_, false))
        roomsDock_->show();
    // The exchange runs only once the dock shows, so the request to raise it waits until then and
    // is used up by the first raise.
    if (!roomsDock_->isHidden() && std::exchange(roomsTabFirst_, false))
        roomsDock_->raise();
}

void SheetDock::ShowRooms() {
    // A mark belongs to the rooms shown before; its numbers would frame an unrelated cell in the
    // new ones.
    marked_.reset();
    const bool tab = document_.IsEditing() && DefinitionHasRooms(document_.TSADataFile());
    // Set before FitRoomsDock, which reads it through HasRoomsTab().
    hasRooms_ = tab;
    FitRoomsDock();
    // The panel depends on the whole definition, the room view on the current table. A level
    // without rooms in a definition that has some therefore keeps the panel and shows the label.
    const bool rooms = tab && document_.HasRooms();
    noRooms_->setVisible(tab && !rooms);
    rooms_->setVisible(rooms);
    for (QWidget* control : std::initializer_list<QWidget*>{previousRoom_, roomBox_, nextRoom_})
        control->setEnabled(rooms);
    roomList_->SetCount(rooms ? document_.RoomCount() : 0);
    {
        // Lowering the maximum can lower the value: 6 to a row becomes 4 when the new level has 4
        // rooms. Unblocked, that would run ShowRoomsAnew halfway through this method; ShowRoom
        // below reads the new value anyway.
        const QSignalBlocker quiet(roomsPerRow_); // a count kept, or All
        roomsPerRow_->setMaximum(rooms ? document_.RoomCount() : 0);
    }
    roomsPerRow_->setVisible(RoomsSideBySide());
    if (!rooms) {
        rooms_->Clear();
        return;
    }
    ShowRoom(document_.CurrentRoom());
}

bool SheetDock::RoomsSideBySide() const {
    return sideBySide_->isChecked();
}

std::int32_t SheetDock::RoomShownAt(int place) const {
    // Side by side, places in the view are the room numbers themselves. A single room is always
    // place 0, so the document has to say which one it is.
    return RoomsSideBySide() ? place : document_.CurrentRoom();
}

template <typename Step> void SheetDock::ScrollQuietly(Step step) {
    // The earlier value is put back instead of false, so a nested call does not end the quiet of
    // the outer one.
    const bool was = scrollingQuietly_;
    scrollingQuietly_ = true;
    step();
    scrollingQuietly_ = was;
}

void SheetDock::ShowRoomsAnew() {
    if (!HasContent())
        return;
    roomsPerRow_->setVisible(RoomsSideBySide());
    if (document_.HasRooms())
        ShowRoom(document_.CurrentRoom());
}

void SheetDock::FollowScroll() {
    if (scrollingQuietly_ || !RoomsSideBySide() || !document_.HasRooms())
        return;
    const std::optional<int> room = rooms_->RoomAtMiddle();
    if (!room || *room == document_.CurrentRoom())
        return;
    // SelectRoom comes back to ShowRoom through the document's Changed signal. With following_
    // set, ShowRoom leaves the scroll position alone, so the view does not jump while it is being
    // scrolled.
    following_ = true;
    document_.SelectRoom(*room);
    following_ = false;
}

void SheetDock::ShowRoom(std::int32_t room) {
    // The mark goes as soon as another room is shown, also side by side, where the marked room may
    // still be in sight.
    if (marked_ && marked_->room != room)
        marked_.reset();
    if (!document_.HasRooms())
        return;
    // A room outside the list selects nothing. The list's count has to be set first, as ShowRooms
    // does.
    roomBox_->setCurrentIndex(room >= 0 && room < roomList_->Count() ? room : -1);
    // A cell is one block, its tiles 8 pixels each way: a block of 2 by 2 tiles makes a cell of 16
    // by 16 pixels.
    const int cellWidth = document_.TSABlocks().Columns() * 8;
    const int cellHeight = document_.TSABlocks().Rows() * 8;
    RoomViewLayout layout{document_.RoomWidth(), document_.RoomHeight(), cellWidth, cellHeight};
    if (!RoomsSideBySide()) {
        rooms_->SetRoom(layout, [this, room, layout](const SheetRegion& region) {
            Bitmap32 part = document_.ComposeRoomImageRegion(room, region, roomGrid_->isChecked());
            // marked_ is read at paint time and may by then belong to another room than the one
            // this function was made for, hence the comparison.
            if (marked_ && marked_->room == room)
                FramePlace(part, region,
                           SheetRegion{std::int64_t(marked_->column) * layout.cellWidth,
                                       std::int64_t(marked_->row) * layout.cellHeight,
                                       layout.cellWidth, layout.cellHeight},
                           kOpaqueRed);
            return part;
        });
        return;
    }
    layout.rooms = document_.RoomCount();
    layout.roomsPerRow = roomsPerRow_->value() > 0 ? roomsPerRow_->value() : layout.rooms;
    // A new layout can change the scroll ranges and with them the bars' values. Unless quiet,
    // FollowScroll would take that for the user scrolling and select a different room.
    ScrollQuietly([&] {
        rooms_->SetRoom(layout, [this, layout](const SheetRegion& region) {
            Bitmap32 part = ComposeRoomSheetRegion(document_.RomData(), *document_.Rooms(),
                                                   document_.Painter(roomGrid_->isChecked()),
                                                   layout.roomsPerRow, region);
            // The frame's place is counted over the whole sheet. With rooms of 256 by 240, 4 to a
            // row and cells of 16, room 6, column 3, row 2 lies at 2 * 256 + 48 = 560 across and 1
            // * 240 + 32 = 272 down.
            if (marked_)
                FramePlace(part, region,
                           SheetRegion{(marked_->room % layout.roomsPerRow) * layout.RoomWidth() +
                                           std::int64_t(marked_->column) * layout.cellWidth,
                                       (marked_->room / layout.roomsPerRow) * layout.RoomHeight() +
                                           std::int64_t(marked_->row) * layout.cellHeight,
                                       layout.cellWidth, layout.cellHeight},
                           kOpaqueRed);
            return part;
        });
        // A room chosen elsewhere comes into view; one reached by scrolling is there.
        if (!following_ && rooms_->RoomAtMiddle() != std::optional<int>(room))
            rooms_->ScrollToRoom(room);
    });
}

void SheetDock::MarkRoomCell(std::int32_t room, int row, int column) {
    MakeContent();
    if (!document_.HasRooms())
        return;
    // Marked before ShowRoom, which keeps a mark of the room it shows. The scroll comes after it,
    // because ScrollToCell needs the layout that ShowRoom gives the view.
    marked_ = MarkedCell{room, row, column};
    ShowRoom(room);
    ScrollQuietly([&] {
        rooms_->ScrollToCell(RoomViewCell{row, column, RoomsSideBySide() ? room : 0});
    });
}

// A stroke's pixels: only the blocks holding a changed tile are drawn again,
// and the rooms when one of those shows there.
void SheetDock::RedrawTiles(const std::bitset<256>& tiles) {
    const BlockTable& table = document_.TSABlocks();
    // Each block is looked at once, and only when the sheet or the room
    // shows it: a table holds up to 65,536.
    std::vector<std::int8_t> known(table.size(), -1);
    // In `known`, -1 means not looked at yet, 0 no and 1 yes. The sheet and the room check share
    // these answers; numbers outside the table count as holding no changed tile.
    const auto holds = [&](std::int32_t block) {
        if (block < 0 || std::size_t(block) >= known.size())
            return false;
        std::int8_t& answer = known[std::size_t(block)];
        if (answer < 0) {
            answer = 0;
            const ConstTSADataStr grid = table[std::size_t(block)];
            // Both loops stop at the first changed tile, since one is enough to redraw the block.
            for (int row = 0; row < grid.Rows() && !answer; ++row)
                for (int column = 0; column < grid.Columns() && !answer; ++column)
                    answer = tiles.test(grid[row][column]) ? 1 : 0;
        }
        return answer == 1;
    };
    blocks_->RedrawBlocks(holds);
    // A room view that is hidden needs no redraw now: it reads the document when it is next
    // painted.
    if (!document_.HasRooms() || !rooms_->isVisible())
        return;
    if (RoomsSideBySide()) {
        rooms_->RedrawAll(); // only what shows is drawn again
        return;
    }
    const std::vector<int> cells = document_.RoomCells(document_.CurrentRoom());
    if (std::any_of(cells.begin(), cells.end(), holds))
        rooms_->RedrawAll();
}

void SheetDock::RedrawRoomIfItShows(std::int32_t block) {
    if (!document_.HasRooms() || !rooms_->isVisible())
        return;
    if (RoomsSideBySide()) {
        rooms_->RedrawAll(); // only what shows is drawn again
        return;
    }
    // One changed block matters to the current room only if a cell holds its number, so other
    // rooms' blocks cost a search but no drawing.
    const std::vector<int> cells = document_.RoomCells(document_.CurrentRoom());
    if (std::find(cells.begin(), cells.end(), block) != cells.end())
        rooms_->RedrawAll();
}

} // namespace quelmo
