// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <memory>
#include <utility>

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUndoStack>

#include "app/Quelmo.h"
#include "app/WidgetHelpers.h"
#include "render/Captions.h"
#include "render/PatternTableImage.h"
#include "render/Swatch.h"
#include "views/BlockSheetView.h"
#include "views/BytesView.h"
#include "views/FixedRowListView.h"
#include "views/ImageView.h"
#include "views/NumberedListModel.h"
#include "views/PaletteBoxFilter.h"
#include "views/RoomView.h"
#include "views/SheetDock.h"

// The window's fixed layout, its menus and shortcuts, and the key preview.

namespace quelmo {

namespace {

// The block list drops down below its box, as a list of a few rows. Opened as
// a menu over the box (some styles do so) it would measure the width and the
// height of every entry first: seconds for a million blocks.
class DropDownListStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Where the window's place and its panel are remembered between runs.
const char* const kWindowGeometryKey = "Window/Geometry";
const char* const kWindowStateKey = "Window/State";
const char* const kPanelTabKey = "Window/PanelTab"; // "Rooms", or the blocks
// The state's version: 1 since the block sheet and the rooms are two panels.
constexpr int kPanelsVersion = 1;
// Each panel's zoom; none (or 0) is the scale that fits.
const char* const kSheetZoomKey = "Zoom/BlockSheet";
const char* const kRoomsZoomKey = "Zoom/Rooms";

} // namespace

void TfrmQuelmo::BuildLayout() {
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(Text("ClientArea"));
    ClientArea->setFixedSize(480, 353);
    setCentralWidget(ClientArea);

    // Under the client area and the panel beside it, so that long texts have
    // the whole width of the window; hidden, the panel leaves it where a bar
    // of the client area's own would be.
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(Text("StatusBar"));
    StatusBar->setFixedHeight(19);
    StatusBar->setSizeGripEnabled(false);
    setStatusBar(StatusBar);
    StatusPanel = new QLabel(StatusBar);
    StatusPanel->setObjectName(Text("StatusPanel0"));
    StatusPanel->setTextFormat(Qt::PlainText);
    // A long ROM name must not widen the window.
    StatusPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBar->addWidget(StatusPanel, 1);
    ShowStatusPanel(Text("ROM Not Loaded"));
    connect(StatusBar, &QStatusBar::messageChanged, this, [this] { ShowStatusTip(); });

    lblDefinitionHint = new QLabel(ClientArea);
    lblDefinitionHint->setObjectName(Text("lblDefinitionHint"));
    lblDefinitionHint->setGeometry(16, 150, 448, 40);
    lblDefinitionHint->setAlignment(Qt::AlignCenter);
    lblDefinitionHint->setWordWrap(true);
    lblDefinitionHint->setTextFormat(Qt::PlainText);
    lblDefinitionHint->hide();

    // Beside the client area, the rooms tabbed with the sheet; hidden, the
    // window is as it was without them.
    dckSheets = new SheetDock(*document_, this);
    QDockWidget* roomsDock = dckSheets->RoomsDock();
    addDockWidget(Qt::RightDockWidgetArea, dckSheets);
    addDockWidget(Qt::RightDockWidgetArea, roomsDock);
    tabifyDockWidget(dckSheets, roomsDock);
    dckBytes = new BytesDock(*document_, this);
    addDockWidget(Qt::RightDockWidgetArea, dckBytes);
    tabifyDockWidget(roomsDock, dckBytes);
    connect(dckBytes->View(), &BytesView::MarkClicked, this, [this](const ByteMark& mark) {
        if (mark.kind == ByteMark::Kind::RoomCell) {
            // As a click on the cell in the room view, and framed there.
            dckSheets->ShowRoomsTab();
            dckSheets->MarkRoomCell(mark.room, mark.row, mark.column);
            const int block = document_->RoomCellBlock(mark.room, mark.row, mark.column);
            if (block >= 0 && block < document_->BlockCount())
                sheetBlocksClick(block);
        } else if (mark.block >= 0) {
            sheetBlocksClick(mark.block);
        }
    });
    setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North); // the tabs above, as ever
    for (QDockWidget* dock : Panels()) {
        dock->hide();
        connect(dock, &QDockWidget::visibilityChanged, this, [this] { FitWindowToPanels(); });
        connect(dock, &QDockWidget::topLevelChanged, this, [this] { FitWindowToPanels(); });
        // Tab bars come and go as the panels move.
        connect(dock, &QDockWidget::dockLocationChanged, this, [this] { ChangeTabsOnDrag(); });
    }
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Its contents are made when it first shows, or after the first frame.
    connect(dckSheets, &SheetDock::ContentMade, this, [this] { ConnectSheets(); });
}

void TfrmQuelmo::MakeEditingControls() {
    if (cbBlock)
        return;
    // The controls show only once editing starts. Made in the first frame
    // they are a good part of building the window; they are made after it,
    // or at the editing start if that comes first.
    lblGameName = MakeLabel(ClientArea, "lblGameName", QString(), {0, 0, 480, 13}, true);
    lblGameName->setAutoFillBackground(true);
    QPalette namePalette = lblGameName->palette();
    namePalette.setColor(QPalette::Window, Qt::black);
    namePalette.setColor(QPalette::WindowText, Qt::white);
    lblGameName->setPalette(namePalette);

    lblTSABlock = MakeLabel(ClientArea, "lblTSABlock", Text("TSA Block:"), {8, 16, 58, 13}, true);
    lblPatternTable =
        MakeLabel(ClientArea, "lblPatternTable", Text("Pattern Table:"), {216, 16, 80, 13}, true);

    imgTSABlock = new ImageView(ClientArea);
    imgTSABlock->setObjectName(Text("imgTSABlock"));
    imgTSABlock->setGeometry(8, 32, 128, 128);
    imgTSABlock->SetScaleMode(ImageView::ScaleMode::Stretch);
    imgTSABlock->SetScale(4);
    imgTSABlock->setFocusPolicy(Qt::StrongFocus); // click or Tab, for the keyboard
    connect(imgTSABlock, &ImageView::MouseReleased, this,
            [this](Qt::MouseButton, int x, int y, Qt::KeyboardModifiers modifiers) {
                imgTSABlockMouseUp(x, y, modifiers);
            });
    connect(imgTSABlock, &ImageView::KeyPressed, this, [this](QKeyEvent* key) {
        if (imgTSABlockKeyDown(key->key(), key->modifiers(), key->text()))
            key->accept();
    });
    connect(imgTSABlock, &ImageView::MouseMoved, this,
            [this](int x, int y) { imgTSABlockMouseMove(x, y); });

    imgPatternTable = new ImageView(ClientArea);
    imgPatternTable->setObjectName(Text("imgPatternTable"));
    imgPatternTable->setGeometry(216, 32, 256, 256);
    imgPatternTable->SetScale(kPatternViewScale);
    connect(imgPatternTable, &ImageView::MouseReleased, this,
            [this](Qt::MouseButton, int x, int y) { imgPatternTableMouseUp(x, y); });
    connect(imgPatternTable, &ImageView::MousePressed, this,
            [this](Qt::MouseButton, int x, int y, Qt::KeyboardModifiers modifiers) {
                imgPatternTableMouseDown(x, y, modifiers);
            });
    connect(imgPatternTable, &ImageView::MouseMoved, this,
            [this](int x, int y) { imgPatternTableMouseMove(x, y); });
    // Leaving a view brings the ROM name back.
    for (ImageView* view : {imgTSABlock, imgPatternTable})
        connect(view, &ImageView::MouseLeft, this, [this] { HoverLeft(); });

    cmdPreviousBlock = new QPushButton(Text("<"), ClientArea);
    cmdPreviousBlock->setObjectName(Text("cmdPreviousBlock"));
    cmdPreviousBlock->setGeometry(8, 296, 33, 25);
    connect(cmdPreviousBlock, &QPushButton::clicked, this, [this] { cmdPreviousBlockClick(); });

    cbBlock = new QComboBox(ClientArea);
    cbBlock->setObjectName(Text("cbBlock"));
    cbBlock->setGeometry(48, 296, 145, 21);
    cbBlock->setEditable(false);
    // The box keeps its size instead of measuring every entry.
    cbBlock->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Entries are made on demand and all of one height, and the list keeps
    // nothing per entry, so a new table and the first popup cost the same at
    // any size.
    blockList_ = new NumberedListModel(BlockNumberText, cbBlock);
    auto* blockView = new FixedRowListView(cbBlock);
    blockView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cbBlock->setView(blockView);
    cbBlock->setModel(blockList_);
    auto* dropDown = new DropDownListStyle;
    dropDown->setParent(cbBlock);
    cbBlock->setStyle(dropDown);
    // Only a choice by the user runs the handler, never a selection made here.
    connect(cbBlock, &QComboBox::activated, this, &TfrmQuelmo::cbBlockChange);

    cmdNext = new QPushButton(Text(">"), ClientArea);
    cmdNext->setObjectName(Text("cmdNext"));
    cmdNext->setGeometry(200, 296, 33, 25);
    connect(cmdNext, &QPushButton::clicked, this, [this] { cmdNextClick(); });

    paletteFilter_ = new PaletteBoxFilter([this] { return WindowShortcuts(); }, this);
    connect(paletteFilter_, &PaletteBoxFilter::KeyReleased, this, [this](QLineEdit* box) {
        for (int k = 0; k < 4; ++k)
            if (txtPal[std::size_t(k)] == box)
                txtPalKeyUp(k + 1);
    });
    for (int k = 0; k < 4; ++k) {
        const int left = 352 + 32 * k;
        auto* swatch = new ImageView(ClientArea);
        swatch->setObjectName(QStringLiteral("imgPalette%1").arg(k + 1));
        swatch->setGeometry(left, 296, kSwatchSize, kSwatchSize);
        imgPalette[std::size_t(k)] = swatch;

        auto* box = new QLineEdit(ClientArea);
        box->setObjectName(QStringLiteral("txtPal%1").arg(k + 1));
        box->setGeometry(left, 328, 25, 21);
        box->setMaxLength(2);
        box->setTextMargins(0, 0, 0, 0);
        paletteFilter_->Watch(box);
        txtPal[std::size_t(k)] = box;
    }
    for (int k = 0; k < 3; ++k)
        setTabOrder(txtPal[std::size_t(k)], txtPal[std::size_t(k + 1)]);

    // They wait for editing to start.
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblGameName, lblTSABlock, lblPatternTable, imgTSABlock,
                                         imgPatternTable, cmdPreviousBlock, cbBlock, cmdNext})
        w->setVisible(false);
    for (int k = 0; k < 4; ++k) {
        imgPalette[std::size_t(k)]->setVisible(false);
        txtPal[std::size_t(k)]->setVisible(false);
    }

    // In front of them, as when the window is built in one go: the hint in
    // the middle, and the panel's contents in the tab order (a floating
    // panel is a window of its own, with its own order).
    lblDefinitionHint->raise();
    if (dckSheets->HasContent() && !dckSheets->isFloating())
        setTabOrder(txtPal[3], dckSheets->Blocks());
}

void TfrmQuelmo::ShowStatusPanel(const QString& text) {
    StatusPanel->setText(text);
    ShowStatusTip();
}

void TfrmQuelmo::ShowStatusTip() {
    // What the bar shows, whole, for when it is wider than the window.
    const QString message = StatusBar->currentMessage();
    StatusBar->setToolTip(message.isEmpty() ? StatusPanel->text() : message);
}

void TfrmQuelmo::ConnectSheets() {
    BlockSheetView* blocks = dckSheets->Blocks();
    connect(blocks, &BlockSheetView::BlockClicked, this,
            [this](std::int32_t block) { sheetBlocksClick(block); });
    connect(blocks, &BlockSheetView::BlockHovered, this,
            [this](std::int32_t block) { sheetBlocksMouseMove(block); });
    connect(blocks, &BlockSheetView::HoverLeft, this, [this] { HoverLeft(); });
    // The room view's tab.
    RoomView* rooms = dckSheets->Rooms();
    connect(rooms, &RoomView::CellClicked, this,
            [this](int shown, int row, int column) { roomCellsClick(shown, row, column); });
    connect(rooms, &RoomView::CellHovered, this,
            [this](int shown, int row, int column) { roomCellsMouseMove(shown, row, column); });
    connect(rooms, &RoomView::HoverLeft, this, [this] { HoverLeft(); });
    connect(rooms, &RoomView::PutStarted, this, [this] { roomCellsPutStart(); });
    connect(rooms, &RoomView::PutAt, this,
            [this](int shown, int row, int column) { roomCellsPutAt(shown, row, column); });
    connect(rooms, &RoomView::BlockDropped, this,
            [this](int block, int shown, int row, int column) {
                roomCellsDrop(block, shown, row, column);
            });
    connect(rooms, &RoomView::PutEnded, this, [this] { roomCellsPutEnd(); });
    rooms->SetPutTool(actPutBlockInRooms->isChecked());
    connect(actPutBlockInRooms, &QAction::toggled, rooms, &RoomView::SetPutTool);
    connect(dckSheets->cmdNextRoom(), &QPushButton::clicked, this, [this] { cmdNextRoomClick(); });
    connect(dckSheets->cmdPreviousRoom(), &QPushButton::clicked, this,
            [this] { cmdPreviousRoomClick(); });
    QComboBox* roomBox = dckSheets->cbRoom();
    connect(roomBox, &QComboBox::activated, this, &TfrmQuelmo::cbRoomChange);
    auto* roomDropDown = new DropDownListStyle;
    roomDropDown->setParent(roomBox);
    roomBox->setStyle(roomDropDown);
    blocks->SetZoom(settings_->value(Text(kSheetZoomKey)).toInt());
    rooms->SetZoom(settings_->value(Text(kRoomsZoomKey)).toInt());
}

std::vector<QDockWidget*> TfrmQuelmo::Panels() const {
    return {dckSheets, dckSheets->RoomsDock(), dckBytes};
}

void TfrmQuelmo::ChangeTabsOnDrag() {
    // A block dragged from the sheet reaches the rooms by their tab: the
    // docks' tab bars are the window's, made as panels are tabbed, so they
    // are looked for once the layout has settled.
    QTimer::singleShot(0, this, [this] {
        for (QTabBar* bar : findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
            bar->setChangeCurrentOnDrag(true);
            bar->setAcceptDrops(true);
        }
    });
}

void TfrmQuelmo::ZoomPanel(int steps) {
    if (dckSheets->OnRoomsTab())
        dckSheets->Rooms()->StepZoom(steps);
    else if (!dckSheets->isHidden())
        dckSheets->Blocks()->StepZoom(steps);
}

void TfrmQuelmo::ActualSizePanel() {
    if (dckSheets->OnRoomsTab())
        dckSheets->Rooms()->SetZoom(1);
    else if (!dckSheets->isHidden())
        dckSheets->Blocks()->SetZoom(1);
}

namespace {

// The window's settings, as every run finds them.
std::unique_ptr<QSettings> WindowSettings() {
    return OpenUserSettings();
}

} // namespace

void TfrmQuelmo::RestoreWindowState() {
    const std::unique_ptr<QSettings> settings = WindowSettings();
    // The panels as they were left, the rooms raised if they were in front;
    // the first run hides them. A state from before the panels were apart
    // has another version: the panels are then as at a first run.
    dckSheets->SetRoomsTabFirst(settings->value(Text(kPanelTabKey)).toString() == Text("Rooms"));
    if (!restoreState(settings->value(Text(kWindowStateKey)).toByteArray(), kPanelsVersion))
        for (QDockWidget* dock : Panels())
            dock->hide();
    dckSheets->FitRoomsDock();
    ChangeTabsOnDrag();
    FitWindowToPanels();
    // Where the window was, and its size with a panel; the first run centres
    // it (showEvent).
    if (restoreGeometry(settings->value(Text(kWindowGeometryKey)).toByteArray()))
        centred_ = true;
}

void TfrmQuelmo::FitWindowToPanels() {
    // isHidden, not isVisible: the window itself may not show yet.
    const std::vector<QDockWidget*> panels = Panels();
    const bool docked = std::any_of(panels.begin(), panels.end(), [](const QDockWidget* dock) {
        return !dock->isHidden() && !dock->isFloating();
    });
    if (docked == std::exchange(resizable_, docked))
        return;
    if (!docked) {
        layout()->setSizeConstraint(QLayout::SetFixedSize);
        return;
    }
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    layout()->activate();
    // A panel just docked gets the room it asks for, as before.
    resize(size().expandedTo(sizeHint()));
}

void TfrmQuelmo::RememberWindowState() {
    // Written as the window closes, while the panel still shows as the user
    // left it (the menu, F2 or its close button): closing the window hides
    // it. Not at each F2: a write waits for the disk.
    if (std::exchange(stateRemembered_, true))
        return;
    const std::unique_ptr<QSettings> settings = WindowSettings();
    const QByteArray geometry = saveGeometry();
    const QByteArray state = saveState(kPanelsVersion);
    if (settings->value(Text(kWindowGeometryKey)).toByteArray() != geometry)
        settings->setValue(Text(kWindowGeometryKey), geometry);
    if (settings->value(Text(kWindowStateKey)).toByteArray() != state)
        settings->setValue(Text(kWindowStateKey), state);
    if (dckSheets->HasContent()) {
        const QString tab = Text(dckSheets->OnRoomsTab() ? "Rooms" : "Blocks");
        if (settings->value(Text(kPanelTabKey)).toString() != tab)
            settings->setValue(Text(kPanelTabKey), tab);
        const std::pair<const char*, int> zooms[] = {{kSheetZoomKey, dckSheets->Blocks()->Zoom()},
                                                     {kRoomsZoomKey, dckSheets->Rooms()->Zoom()}};
        for (const auto& [key, zoom] : zooms)
            if (settings->value(Text(key)).toInt() != zoom)
                settings->setValue(Text(key), zoom);
    }
}

void TfrmQuelmo::BuildMenu() {
    auto makeAction = [this](const char* name, const char* caption, const QKeySequence& keys) {
        auto* action = new QAction(Text(caption), this);
        action->setObjectName(Text(name));
        action->setShortcut(keys);
        addAction(action); // shortcuts work whichever control has the focus
        return action;
    };
    actShowAboutForm = makeAction("actShowAboutForm", "About...", QKeySequence());
    actOpenTSADefFiles = makeAction("actOpenTSADefFiles", "Open TSA Definition File",
                                    QKeySequence(Qt::CTRL | Qt::Key_T));
    actOpenROM = makeAction("actOpenROM", "Open ROM", QKeySequence(Qt::CTRL | Qt::Key_O));
    actSaveROM = makeAction("actSaveROM", "Save ROM", QKeySequence(Qt::CTRL | Qt::Key_S));
    actSaveROM->setEnabled(false);
    connect(actShowAboutForm, &QAction::triggered, this, [this] { actShowAboutFormExecute(); });
    connect(actOpenTSADefFiles, &QAction::triggered, this, [this] { actOpenTSADefFilesExecute(); });
    connect(actOpenROM, &QAction::triggered, this, [this] { actOpenROMExecute(); });
    connect(actSaveROM, &QAction::triggered, this, [this] { actSaveROMExecute(); });
    actCheckDefinition =
        makeAction("actCheckDefinition", "Check Definition...", QKeySequence(Qt::CTRL | Qt::Key_K));
    actExportPatternTable =
        makeAction("actExportPatternTable", "Export Pattern Table...", QKeySequence());
    actExportBlocks = makeAction("actExportBlocks", "Export Blocks...", QKeySequence());
    for (QAction* action : {actCheckDefinition, actExportPatternTable, actExportBlocks})
        action->setEnabled(false); // until editing starts
    connect(actCheckDefinition, &QAction::triggered, this, [this] { actCheckDefinitionExecute(); });
    actNewDefinition = makeAction("actNewDefinition", "New Definition...", QKeySequence());
    actNewDefinition->setEnabled(false); // until a ROM is open
    connect(actNewDefinition, &QAction::triggered, this, [this] { actNewDefinitionExecute(); });
    actEditDefinition = makeAction("actEditDefinition", "Edit Definition...", QKeySequence());
    actEditDefinition->setEnabled(false); // until editing starts
    connect(actEditDefinition, &QAction::triggered, this, [this] { actEditDefinitionExecute(); });
    connect(actExportPatternTable, &QAction::triggered, this,
            [this] { actExportPatternTableExecute(); });
    connect(actExportBlocks, &QAction::triggered, this, [this] { actExportBlocksExecute(); });
    actTestInEmulator =
        makeAction("actTestInEmulator", "Test in Emulator", QKeySequence(Qt::Key_F5));
    actTestInEmulator->setEnabled(false); // until editing starts
    connect(actTestInEmulator, &QAction::triggered, this, [this] { actTestInEmulatorExecute(); });
    actExportPatch = makeAction("actExportPatch", "Export Patch...", QKeySequence());
    actApplyPatch = makeAction("actApplyPatch", "Apply Patch...", QKeySequence());
    for (QAction* action : {actExportPatch, actApplyPatch})
        action->setEnabled(false); // until editing starts
    connect(actExportPatch, &QAction::triggered, this, [this] { actExportPatchExecute(); });
    connect(actApplyPatch, &QAction::triggered, this, [this] { actApplyPatchExecute(); });
    actExportTiledMap =
        makeAction("actExportTiledMap", "Export Rooms as Tiled Map...", QKeySequence());
    actApplyTiledMap = makeAction("actApplyTiledMap", "Apply Tiled Map...", QKeySequence());
    for (QAction* action : {actExportTiledMap, actApplyTiledMap})
        action->setEnabled(false); // until a table with rooms is open
    connect(actExportTiledMap, &QAction::triggered, this, [this] { actExportTiledMapExecute(); });
    connect(actApplyTiledMap, &QAction::triggered, this, [this] { actApplyTiledMapExecute(); });

    // A menu item bound to an action shows its caption, shortcut and enabled
    // state; the shortcut itself belongs to the action alone.
    auto bindItem = [this](QMenu* menu, const char* name, QAction* action) {
        auto* item = menu->addAction(QString());
        item->setObjectName(Text(name));
        auto sync = [item, action] {
            const QString keys = action->shortcut().toString(QKeySequence::NativeText);
            item->setText(keys.isEmpty() ? action->text() : action->text() + u'\t' + keys);
            item->setEnabled(action->isEnabled());
        };
        sync();
        connect(action, &QAction::changed, item, sync);
        connect(item, &QAction::triggered, action, &QAction::trigger);
        return item;
    };

    QMenuBar* bar = menuBar();
    bar->setObjectName(Text("MainMenu"));
    mnuFile = bar->addMenu(Text("File"));
    mnuFile->setObjectName(Text("mnuFile"));
    mnuOpenTSADefinitionFile = bindItem(mnuFile, "mnuOpenTSADefinitionFile", actOpenTSADefFiles);
    mnuOpenROM = bindItem(mnuFile, "mnuOpenROM", actOpenROM);
    mnuNewDefinition = bindItem(mnuFile, "mnuNewDefinition", actNewDefinition);
    mnuEditDefinition = bindItem(mnuFile, "mnuEditDefinition", actEditDefinition);
    mnuOpenRecent = mnuFile->addMenu(Text("Open Recent"));
    mnuOpenRecent->setObjectName(Text("mnuOpenRecent"));
    connect(mnuOpenRecent, &QMenu::aboutToShow, this, [this] { ShowRecentPairs(); });
    // The tip of a disabled item (eventFilter) goes with the menu.
    connect(mnuFile, &QMenu::aboutToHide, this, [this] {
        for (const QAction* item : mnuFile->actions())
            if (!item->isEnabled() && !item->statusTip().isEmpty() &&
                StatusBar->currentMessage() == item->statusTip())
                StatusBar->clearMessage();
    });
    mnuSaveROM = bindItem(mnuFile, "mnuSaveROM", actSaveROM);
    mnuTestInEmulator = bindItem(mnuFile, "mnuTestInEmulator", actTestInEmulator);
    mnuFile->addSeparator()->setObjectName(Text("N1"));
    mnuSaveCurrentPaletteConfig = mnuFile->addAction(Text("Save Current Palette Config"));
    mnuSaveCurrentPaletteConfig->setObjectName(Text("mnuSaveCurrentPaletteConfig"));
    mnuSaveCurrentPaletteConfig->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    mnuSaveCurrentPaletteConfig->setEnabled(false);
    addAction(mnuSaveCurrentPaletteConfig);
    connect(mnuSaveCurrentPaletteConfig, &QAction::triggered, this,
            [this] { mnuSaveCurrentPaletteConfigClick(); });
    mnuFile->addSeparator()->setObjectName(Text("N2"));
    mnuCheckDefinition = bindItem(mnuFile, "mnuCheckDefinition", actCheckDefinition);
    mnuExportPatternTable = bindItem(mnuFile, "mnuExportPatternTable", actExportPatternTable);
    mnuExportBlocks = bindItem(mnuFile, "mnuExportBlocks", actExportBlocks);
    mnuExportPatch = bindItem(mnuFile, "mnuExportPatch", actExportPatch);
    mnuApplyPatch = bindItem(mnuFile, "mnuApplyPatch", actApplyPatch);
    mnuExportTiledMap = bindItem(mnuFile, "mnuExportTiledMap", actExportTiledMap);
    mnuApplyTiledMap = bindItem(mnuFile, "mnuApplyTiledMap", actApplyTiledMap);
    mnuFile->addSeparator()->setObjectName(Text("N3"));
    mnuExit = mnuFile->addAction(Text("Exit"));
    mnuExit->setObjectName(Text("mnuExit"));
    mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    addAction(mnuExit);
    connect(mnuExit, &QAction::triggered, this, [this] { mnuExitClick(); });

    // The stack keeps their texts ("Undo Put Tile $16") and enabled states.
    QUndoStack& stack = document_->UndoStack();
    actUndo = stack.createUndoAction(this, Text("Undo"));
    actRedo = stack.createRedoAction(this, Text("Redo"));
    actUndo->setObjectName(Text("actUndo"));
    actRedo->setObjectName(Text("actRedo"));
    actUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    actRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    addActions({actUndo, actRedo});
    // A step may raise: through the error box rather than straight to the stack.
    disconnect(actUndo, &QAction::triggered, &stack, nullptr);
    disconnect(actRedo, &QAction::triggered, &stack, nullptr);
    connect(actUndo, &QAction::triggered, this, [this] { actUndoExecute(); });
    connect(actRedo, &QAction::triggered, this, [this] { actRedoExecute(); });
    mnuEdit = bar->addMenu(Text("Edit"));
    mnuEdit->setObjectName(Text("mnuEdit"));
    mnuUndo = bindItem(mnuEdit, "mnuUndo", actUndo);
    mnuRedo = bindItem(mnuEdit, "mnuRedo", actRedo);

    // Whole blocks. Ctrl+X stays Exit: there is no Cut.
    mnuEdit->addSeparator();
    auto blockAction = [this](const char* name, const char* caption, const QKeySequence& keys,
                              void (TfrmQuelmo::*command)()) {
        QAction* action = mnuEdit->addAction(Text(caption));
        action->setObjectName(Text(name));
        action->setShortcut(keys);
        action->setEnabled(false); // until editing starts
        addAction(action);
        connect(action, &QAction::triggered, this, [this, command] { (this->*command)(); });
        return action;
    };
    actCopyBlock = blockAction("actCopyBlock", "Copy Block", QKeySequence(Qt::CTRL | Qt::Key_C),
                               &TfrmQuelmo::actCopyBlockExecute);
    actPasteBlock = blockAction("actPasteBlock", "Paste Block", QKeySequence(Qt::CTRL | Qt::Key_V),
                                &TfrmQuelmo::actPasteBlockExecute);
    actFillBlock =
        blockAction("actFillBlock", "Fill Block with Tile", QKeySequence(Qt::CTRL | Qt::Key_L),
                    &TfrmQuelmo::actFillBlockExecute);

    // Game palettes: choosing the current one, and giving it to the current
    // block or one of its quarters.
    mnuPalette = mnuEdit->addMenu(Text("&Palette"));
    mnuPalette->setObjectName(Text("mnuPalette"));
    for (int k = 0; k < 4; ++k) {
        QAction* action = mnuPalette->addAction(QStringLiteral("Palette %1").arg(k));
        action->setObjectName(QStringLiteral("actPalette%1").arg(k));
        action->setCheckable(true);
        action->setShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + k)));
        addAction(action);
        connect(action, &QAction::triggered, this, [this, k] { actPaletteExecute(k); });
        actPalette[std::size_t(k)] = action;
    }
    mnuPalette->addSeparator();
    actGiveBlockPalette = mnuPalette->addAction(Text("Give Block the Current Palette"));
    actGiveBlockPalette->setObjectName(Text("actGiveBlockPalette"));
    actGiveBlockPalette->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    addAction(actGiveBlockPalette);
    connect(actGiveBlockPalette, &QAction::triggered, this,
            [this] { actGiveBlockPaletteExecute(); });
    static const char* const kQuarters[4] = {"Top Left", "Top Right", "Bottom Left",
                                             "Bottom Right"};
    for (int q = 0; q < 4; ++q) {
        QAction* action = mnuPalette->addAction(
            QStringLiteral("Give %1 Quarter the Current Palette").arg(Text(kQuarters[q])));
        action->setObjectName(QStringLiteral("actGiveQuarterPalette%1").arg(q));
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key(Qt::Key_1 + q)));
        addAction(action);
        connect(action, &QAction::triggered, this, [this, q] { actGiveQuarterPaletteExecute(q); });
        actGiveQuarterPalette[std::size_t(q)] = action;
    }
    mnuPalette->menuAction()->setVisible(false);
    for (QAction* action : mnuPalette->actions())
        action->setEnabled(false);

    mnuView = bar->addMenu(Text("&View"));
    mnuView->setObjectName(Text("mnuView"));
    actBlockSheet = dckSheets->toggleViewAction(); // checked while the panel shows
    actBlockSheet->setObjectName(Text("actBlockSheet"));
    actBlockSheet->setText(Text("Block Sheet"));
    actBlockSheet->setShortcut(QKeySequence(Qt::Key_F2));
    // Shown, the sheet comes in front of the rooms tabbed with it, as F3 brings the rooms.
    connect(actBlockSheet, &QAction::triggered, this, [this](bool shown) {
        dckSheets->FollowSheet(shown);
        if (shown)
            dckSheets->raise();
    });
    addAction(actBlockSheet);
    mnuView->addAction(actBlockSheet);
    // The < and > buttons; the rooms step with Alt and the arrows, the blocks
    // with Ctrl. Page Up and Page Down stay the level keys.
    actNextBlock = makeAction("actNextBlock", "Next Block", QKeySequence(Qt::CTRL | Qt::Key_Right));
    actPreviousBlock =
        makeAction("actPreviousBlock", "Previous Block", QKeySequence(Qt::CTRL | Qt::Key_Left));
    for (QAction* action : {actNextBlock, actPreviousBlock}) {
        action->setEnabled(false); // until editing starts
        mnuView->addAction(action);
    }
    connect(actNextBlock, &QAction::triggered, this, [this] { cmdNextClick(); });
    connect(actPreviousBlock, &QAction::triggered, this, [this] { cmdPreviousBlockClick(); });
    BuildRoomsMenu();
    actBytes = dckBytes->toggleViewAction();
    actBytes->setObjectName(Text("actBytes"));
    actBytes->setText(Text("Bytes"));
    actBytes->setShortcut(QKeySequence(Qt::Key_F6));
    connect(actBytes, &QAction::triggered, this, [this](bool shown) {
        if (shown)
            dckBytes->raise();
    });
    addAction(actBytes);
    mnuView->addAction(actBytes);
    actFindBytes = new QAction(Text("Find Bytes..."), this);
    actFindBytes->setObjectName(Text("actFindBytes"));
    connect(actFindBytes, &QAction::triggered, this, [this] { actFindBytesExecute(); });
    mnuView->addSeparator();
    actZoomIn = makeAction("actZoomIn", "Zoom In", QKeySequence(Qt::CTRL | Qt::Key_Equal));
    actZoomOut = makeAction("actZoomOut", "Zoom Out", QKeySequence(Qt::CTRL | Qt::Key_Minus));
    actActualSize = makeAction("actActualSize", "Actual Size", QKeySequence(Qt::CTRL | Qt::Key_0));
    for (QAction* action : {actZoomIn, actZoomOut, actActualSize})
        mnuView->addAction(action);
    connect(actZoomIn, &QAction::triggered, this, [this] { ZoomPanel(1); });
    connect(actZoomOut, &QAction::triggered, this, [this] { ZoomPanel(-1); });
    connect(actActualSize, &QAction::triggered, this, [this] { ActualSizePanel(); });
    mnuEdit->addAction(actFindBytes);
    mnuEdit->addSeparator();
    actPreferences = mnuEdit->addAction(Text("Preferences..."));
    actPreferences->setObjectName(Text("actPreferences"));
    connect(actPreferences, &QAction::triggered, this, [this] { actPreferencesExecute(); });

    mnuTools = bar->addMenu(Text("Tools"));
    mnuTools->setObjectName(Text("mnuTools"));
    mnuSetCurrentPalette = mnuTools->addAction(Text("Set Current Palette Colours"));
    mnuSetCurrentPalette->setObjectName(Text("mnuSetCurrentPalette"));
    mnuSetCurrentPalette->setVisible(false);
    mnuSetPaletteFile = mnuTools->addAction(Text("Set Palette File"));
    mnuSetPaletteFile->setObjectName(Text("mnuSetPaletteFile"));
    mnuTools->menuAction()->setVisible(false);

    mnuHelp = bar->addMenu(Text("Help"));
    mnuHelp->setObjectName(Text("mnuHelp"));
    mnuAbout = bindItem(mnuHelp, "mnuAbout", actShowAboutForm);
}

void TfrmQuelmo::BuildRoomsMenu() {
    auto makeAction = [this](QMenu* menu, const char* name, const char* caption,
                             const QKeySequence& keys) {
        QAction* action = menu->addAction(Text(caption));
        action->setObjectName(Text(name));
        action->setShortcut(keys);
        addAction(action);
        return action;
    };
    actRooms = makeAction(mnuView, "actRooms", "Rooms", QKeySequence(Qt::Key_F3));
    // Page Up and Page Down are the level keys, with or without a modifier.
    actNextRoom =
        makeAction(mnuView, "actNextRoom", "Next Room", QKeySequence(Qt::ALT | Qt::Key_Right));
    actPreviousRoom = makeAction(mnuView, "actPreviousRoom", "Previous Room",
                                 QKeySequence(Qt::ALT | Qt::Key_Left));
    actRoomsSideBySide = dckSheets->RoomsSideBySideAction();
    mnuView->addAction(actRoomsSideBySide);
    connect(actRooms, &QAction::triggered, this, [this] { actRoomsExecute(); });
    connect(actNextRoom, &QAction::triggered, this, [this] { cmdNextRoomClick(); });
    connect(actPreviousRoom, &QAction::triggered, this, [this] { cmdPreviousRoomClick(); });

    mnuRoomsSeparator = mnuEdit->addSeparator();
    actFindUses = makeAction(mnuEdit, "actFindUses", "Find Uses of Block",
                             QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(actFindUses, &QAction::triggered, this, [this] { actFindUsesExecute(); });
    // The tool for those who do not know the modifier; its caption names it.
    actPutBlockInRooms = makeAction(mnuEdit, "actPutBlockInRooms",
                                    "Put Block in Rooms (or Ctrl+Click)", QKeySequence());
    actPutBlockInRooms->setCheckable(true);
    const QString tip = Text("Clicks and drags in the room view put the current block into "
                             "its cells; Ctrl+click and Ctrl+drag do so without the tool");
    actPutBlockInRooms->setStatusTip(tip);
    actPutBlockInRooms->setToolTip(tip);
    ShowRoomsMenu();
}

QList<QKeySequence> TfrmQuelmo::WindowShortcuts() const {
    QList<QKeySequence> keys;
    // Copy and Paste Block too: a palette box drops a pasted text anyway. The
    // block keys take Ctrl+Left and Ctrl+Right from a box's word moves, which
    // two characters do not need.
    for (const QAction* action :
         {actOpenTSADefFiles, actOpenROM, actSaveROM, mnuSaveCurrentPaletteConfig,
          actCheckDefinition, mnuExit, actCopyBlock, actPasteBlock, actFillBlock, actNextBlock,
          actPreviousBlock})
        if (action->isEnabled())
            keys.append(action->shortcut());
    for (const QAction* action : mnuPalette->actions())
        if (action->isEnabled() && !action->shortcut().isEmpty())
            keys.append(action->shortcut());
    // Undo and redo are the window's even when there is nothing to undo, so
    // a palette box never runs its own text undo.
    keys.append(actUndo->shortcuts());
    keys.append(actRedo->shortcuts());
    return keys;
}

void TfrmQuelmo::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!centred_) {
        centred_ = true;
        if (const QScreen* s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // Shortcuts work at once, even where no window manager hands out focus.
    activateWindow();
}

void TfrmQuelmo::FitPatternTableLabel() {
    // Laying out its bold caption loads the bold face, which nothing in the
    // first frame uses: the label only shows once editing starts.
    FitLabel(lblPatternTable);
}

void TfrmQuelmo::AfterFirstPaint() {
    MakeEditingControls();
    FitPatternTableLabel();
    dckSheets->MakeContent();
    emit FirstFramePainted();
}

void TfrmQuelmo::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (!painted_) {
        painted_ = true;
        QTimer::singleShot(0, this, [this] { AfterFirstPaint(); });
    }
}

bool TfrmQuelmo::eventFilter(QObject* watched, QEvent* event) {
    // A menu gives no status tip for a disabled item; File's says why it waits.
    if (event->type() == QEvent::MouseMove && watched == mnuFile) {
        const QAction* item =
            mnuFile->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (item && !item->isEnabled() && !item->statusTip().isEmpty())
            StatusBar->showMessage(item->statusTip());
        return false;
    }
    if (event->type() != QEvent::KeyRelease || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this)
        return false;
    // The release travels up from the focused control, through here at each
    // step, until a control takes it or it reaches the window; it is taken
    // once, at the first step. Later steps are known by where the release was
    // seen last, not by the focus: an error box opened by the command has
    // moved the focus before the release goes on up.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key == release_.event && release_.at && widget == release_.at->parentWidget() &&
        key->key() == release_.key && key->timestamp() == release_.timestamp) {
        release_.at = widget;
        return false;
    }
    QWidget* focus = QApplication::focusWidget();
    QWidget* firstReceiver = focus && focus->window() == this ? focus : this;
    if (widget != firstReceiver || key->isAutoRepeat())
        return false;
    release_ = {key, widget, key->key(), key->timestamp()};
    const int code = key->key() == Qt::Key_PageUp     ? kVkPageUp
                     : key->key() == Qt::Key_PageDown ? kVkPageDown
                                                      : 0;
    FormKeyUp(code);
    return false; // the focused control still receives the key
}

} // namespace quelmo
