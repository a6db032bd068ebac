// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/SheetDock.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "editor/QuelmoDocument.h"
#include "render/SheetRegion.h"
#include "views/BlockSheetView.h"
#include "views/NumberedListModel.h"
#include "views/RoomView.h"

namespace quelmo {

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

SheetDock::SheetDock(QuelmoDocument& document, QWidget* parent)
    : QDockWidget(QStringLiteral("Block Sheet"), parent), document_(document) {
    setObjectName(QStringLiteral("dckSheets"));
    // Beside a window of fixed size: it neither floats nor moves.
    setFeatures(QDockWidget::DockWidgetClosable);
    setAllowedAreas(Qt::RightDockWidgetArea);

    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("tabSheets"));
    Tabs->setTabBarAutoHide(true); // one tab needs no tab bar
    Tabs->setDocumentMode(true);
    Blocks = new BlockSheetView(Tabs);
    Blocks->setObjectName(QStringLiteral("sheetBlocks"));
    Tabs->addTab(Blocks, QStringLiteral("Blocks"));
    setWidget(Tabs);

    // The rooms page joins the tabs only while the definition has rooms.
    RoomsPage = new QWidget(this);
    RoomsPage->setObjectName(QStringLiteral("pageRooms"));
    RoomsPage->hide();
    cmdPreviousRoom = new QPushButton(QStringLiteral("<"), RoomsPage);
    cmdPreviousRoom->setObjectName(QStringLiteral("cmdPreviousRoom"));
    cbRoom = new QComboBox(RoomsPage);
    cbRoom->setObjectName(QStringLiteral("cbRoom"));
    roomList_ = new NumberedListModel(
        [](std::int32_t room) { return QStringLiteral("Room %1").arg(room); }, cbRoom);
    // The box's own list, told that its rows are all of one height: a view
    // of our own would cost the box a second list set up as the window is built.
    if (auto* roomView = qobject_cast<QListView*>(cbRoom->view()))
        roomView->setUniformItemSizes(true);
    cbRoom->setModel(roomList_);
    cbRoom->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbRoom->setMinimumContentsLength(12);
    cmdNextRoom = new QPushButton(QStringLiteral(">"), RoomsPage);
    cmdNextRoom->setObjectName(QStringLiteral("cmdNextRoom"));
    for (QPushButton* button : {cmdPreviousRoom, cmdNextRoom}) {
        button->setFixedWidth(33);
        button->setFocusPolicy(Qt::NoFocus); // Page Up and Page Down stay the level keys
    }
    chkRoomGrid = new QCheckBox(QStringLiteral("Grid"), RoomsPage);
    chkRoomGrid->setObjectName(QStringLiteral("chkRoomGrid"));
    chkRoomGrid->setFocusPolicy(Qt::NoFocus);
    lblNoRooms = new QLabel(QStringLiteral("This level has no rooms."), RoomsPage);
    lblNoRooms->setObjectName(QStringLiteral("lblNoRooms"));
    lblNoRooms->setAlignment(Qt::AlignCenter);
    lblNoRooms->hide();
    Rooms = new RoomView(RoomsPage);
    Rooms->setObjectName(QStringLiteral("viewRooms"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(cmdPreviousRoom);
    bar->addWidget(cbRoom);
    bar->addWidget(cmdNextRoom);
    bar->addSpacing(8);
    bar->addWidget(chkRoomGrid);
    bar->addStretch(1);
    auto* page = new QVBoxLayout(RoomsPage);
    page->setContentsMargins(4, 4, 4, 4);
    page->addLayout(bar);
    page->addWidget(lblNoRooms, 1);
    page->addWidget(Rooms, 1);
    connect(chkRoomGrid, &QCheckBox::toggled, Rooms, &RoomView::RedrawAll);

    const QuelmoDocument* doc = &document_;
    connect(doc, &QuelmoDocument::EditingStarted, this, [this] {
        ShowTable();
        ShowRooms();
    });
    connect(doc, &QuelmoDocument::LevelChanged, this, [this] {
        ShowTable();
        ShowRooms();
    });
    connect(doc, &QuelmoDocument::BlockChanged, Blocks, &BlockSheetView::SetCurrentBlock);
    connect(doc, &QuelmoDocument::BlockEdited, Blocks, &BlockSheetView::RedrawBlock);
    connect(doc, &QuelmoDocument::BlockEdited, this,
            [this](int block) { RedrawRoomIfItShows(block); });
    connect(doc, &QuelmoDocument::PaletteChanged, Blocks, &BlockSheetView::RedrawAll);
    connect(doc, &QuelmoDocument::PaletteChanged, Rooms, &RoomView::RedrawAll);
    connect(doc, &QuelmoDocument::RoomChanged, this, [this](int room) { ShowRoom(room); });
    connect(doc, &QuelmoDocument::RoomEdited, this, [this](int room) {
        if (room < 0 || room == document_.CurrentRoom()) // -1: any room
            Rooms->RedrawAll();
    });
    // Which blocks are unused may have changed.
    connect(doc, &QuelmoDocument::UsageChanged, Blocks, &BlockSheetView::RedrawAll);
}

void SheetDock::ShowTable() {
    const SheetLayout layout = SheetLayoutOf(document_.TSABlocks());
    Blocks->SetSheet(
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
    Blocks->SetCurrentBlock(document_.CurrentBlock());
}

bool SheetDock::HasRoomsTab() const {
    return Tabs->indexOf(RoomsPage) >= 0;
}

void SheetDock::ShowRoomsTab() {
    if (!HasRoomsTab())
        return;
    show();
    Tabs->setCurrentWidget(RoomsPage);
}

void SheetDock::ShowRooms() {
    marked_.reset();
    const bool tab = document_.IsEditing() && DefinitionHasRooms(document_.TSADataFile());
    if (tab && !HasRoomsTab())
        Tabs->addTab(RoomsPage, QStringLiteral("Rooms"));
    else if (!tab && HasRoomsTab())
        Tabs->removeTab(Tabs->indexOf(RoomsPage));
    const bool rooms = tab && document_.HasRooms();
    lblNoRooms->setVisible(tab && !rooms);
    Rooms->setVisible(rooms);
    for (QWidget* control : std::initializer_list<QWidget*>{cmdPreviousRoom, cbRoom, cmdNextRoom})
        control->setEnabled(rooms);
    roomList_->SetCount(rooms ? document_.RoomCount() : 0);
    if (!rooms) {
        Rooms->Clear();
        return;
    }
    ShowRoom(document_.CurrentRoom());
}

void SheetDock::ShowRoom(std::int32_t room) {
    if (marked_ && marked_->room != room)
        marked_.reset();
    if (!document_.HasRooms())
        return;
    cbRoom->setCurrentIndex(room >= 0 && room < roomList_->Count() ? room : -1);
    const int cellWidth = document_.TSABlocks().Columns() * 8;
    const int cellHeight = document_.TSABlocks().Rows() * 8;
    const RoomViewLayout layout{document_.RoomWidth(), document_.RoomHeight(), cellWidth,
                                cellHeight};
    Rooms->SetRoom(layout, [this, room, layout](const SheetRegion& region) {
        Bitmap32 part = document_.ComposeRoomImageRegion(room, region, chkRoomGrid->isChecked());
        if (marked_ && marked_->room == room)
            FramePlace(part, region,
                       SheetRegion{std::int64_t(marked_->column) * layout.cellWidth,
                                   std::int64_t(marked_->row) * layout.cellHeight, layout.cellWidth,
                                   layout.cellHeight},
                       kOpaqueRed);
        return part;
    });
}

void SheetDock::MarkRoomCell(std::int32_t room, int row, int column) {
    if (!document_.HasRooms())
        return;
    marked_ = MarkedCell{room, row, column};
    ShowRoom(room);
    Rooms->ScrollToCell(RoomViewCell{row, column});
}

void SheetDock::RedrawRoomIfItShows(std::int32_t block) {
    if (!document_.HasRooms() || !Rooms->isVisible())
        return;
    const std::vector<int> cells = document_.RoomCells(document_.CurrentRoom());
    if (std::find(cells.begin(), cells.end(), block) != cells.end())
        Rooms->RedrawAll();
}

} // namespace quelmo
