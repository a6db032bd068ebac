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
#include "tools/ToolManager.h"
#include "views/BlockSheetView.h"
#include "views/BytesView.h"
#include "views/FixedRowListView.h"
#include "views/ImageView.h"
#include "views/NumberedListModel.h"
#include "views/PaletteBoxFilter.h"
#include "views/RoomView.h"
#include "views/SheetDock.h"
#include "views/TileView.h"
#include "views/ToolPalette.h"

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
    // The views' tools: the controls and the panel, made later, forward to them.
    tools_ = new ToolManager(*document_, this);
    connect(tools_, &ToolManager::ChosenChanged, this, [this] {
        if (actPutBlockInRooms)
            actPutBlockInRooms->setChecked(tools_->Chosen(ToolView::Room) == ToolKind::Put);
    });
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
    MakeTilesPanel();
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
    connect(tools_, &ToolManager::OverlayChanged, this, [this](ToolView view) {
        if (view == ToolView::Block)
            ShowCellCursor();
    });
    connect(imgTSABlock, &ImageView::MouseReleased, this,
            [this](Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers) {
                imgTSABlockMouseUp(x, y, modifiers, button);
            });
    connect(imgTSABlock, &ImageView::MousePressed, this,
            [this](Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers) {
                imgTSABlockMouseDown(x, y, modifiers, button);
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
            [this](Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers) {
                imgPatternTableMouseUp(x, y, modifiers, button);
            });
    connect(imgPatternTable, &ImageView::MousePressed, this,
            [this](Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers) {
                imgPatternTableMouseDown(x, y, modifiers, button);
            });
    connect(imgPatternTable, &ImageView::MouseMoved, this,
            [this](int x, int y) { imgPatternTableMouseMove(x, y); });
    // Leaving a view brings the ROM name back.
    connect(imgTSABlock, &ImageView::MouseLeft, this, [this] { HoverLeft(ToolView::Block); });
    connect(imgPatternTable, &ImageView::MouseLeft, this,
            [this] { HoverLeft(ToolView::PatternTable); });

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
    // A strip under the block, clear of the largest block the view shows; it shows
    // itself as editing starts.
    static constexpr ToolKind kCellTools[] = {ToolKind::Pick, ToolKind::Put, ToolKind::Rectangle,
                                              ToolKind::Palette};
    toolPalette_ = new ToolPalette(*tools_, *document_, ClientArea, kCellTools);
    toolPalette_->setOrientation(Qt::Vertical);
    toolPalette_->setGeometry(8, 176, 80, 112);
    // The pixel tools in a column of their own beside it.
    static constexpr ToolKind kPixelTools[] = {ToolKind::Draw, ToolKind::Line, ToolKind::Fill};
    pixelPalette_ = new ToolPalette(*tools_, *document_, ClientArea, kPixelTools);
    pixelPalette_->setObjectName(Text("ToolPalettePixels"));
    pixelPalette_->setOrientation(Qt::Vertical);
    pixelPalette_->setGeometry(96, 176, 80, 112);

    // They wait for editing to start (OnEditingStarted shows them, in this order).
    editingControls_ = {imgPalette[0],    imgPalette[1],   imgPalette[2], imgPalette[3],
                        imgTSABlock,      imgPatternTable, lblTSABlock,   lblPatternTable,
                        cmdPreviousBlock, cbBlock,         lblGameName,   cmdNext,
                        txtPal[0],        txtPal[1],       txtPal[2],     txtPal[3]};
    for (QWidget* w : editingControls_)
        w->setVisible(false);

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
            [this](std::int32_t block) { sheetBlocksMouseUp(block); });
    connect(blocks, &BlockSheetView::BlockHovered, this,
            [this](std::int32_t block) { sheetBlocksMouseMove(block); });
    connect(blocks, &BlockSheetView::HoverLeft, this, [this] { HoverLeft(ToolView::Sheet); });
    // The room view's tab.
    RoomView* rooms = dckSheets->Rooms();
    connect(rooms, &RoomView::Pressed, this,
            [this](const RoomViewPointer& pointer) { roomCellsMouseDown(pointer); });
    connect(rooms, &RoomView::Moved, this,
            [this](const RoomViewPointer& pointer) { roomCellsMouseDrag(pointer); });
    connect(rooms, &RoomView::Released, this,
            [this](const RoomViewPointer& pointer) { roomCellsMouseUp(pointer); });
    connect(rooms, &RoomView::PointerLost, this, [this] { roomCellsPointerLost(); });
    connect(rooms, &RoomView::CellHovered, this,
            [this](int shown, int row, int column) { roomCellsMouseMove(shown, row, column); });
    connect(rooms, &RoomView::HoverLeft, this, [this] { HoverLeft(ToolView::Room); });
    connect(rooms, &RoomView::BlockDropped, this,
            [this](int block, int shown, int row, int column) {
                roomCellsDrop(block, shown, row, column);
            });
    // The put action is the room view's Put tool, chosen or not.
    const auto choosePut = [this](bool on) {
        tools_->Choose(ToolView::Room, on ? ToolKind::Put : ToolKind::Pick);
    };
    choosePut(actPutBlockInRooms->isChecked());
    connect(actPutBlockInRooms, &QAction::toggled, this, choosePut);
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
    // Docked or floating, a dock the window was given is its child.
    const QList<QDockWidget*> docks = findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly);
    return {docks.begin(), docks.end()};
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
    if (TilesInFront())
        dckTiles->View()->StepZoom(steps);
    else if (dckSheets->OnRoomsTab())
        dckSheets->Rooms()->StepZoom(steps);
    else if (!dckSheets->isHidden())
        dckSheets->Blocks()->StepZoom(steps);
}

void TfrmQuelmo::ActualSizePanel() {
    if (TilesInFront())
        dckTiles->View()->SetZoom(TileView::kFirstZoom);
    else if (dckSheets->OnRoomsTab())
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
    RememberTilesState(*settings);
}

void TfrmQuelmo::BuildMenu() {
    menuBar()->setObjectName(Text("MainMenu"));
    actions_.Build(*this, ActionTable());
    actPutBlockInRooms = Action("actPutBlockInRooms");
    connect(Menu("mnuOpenRecent"), &QMenu::aboutToShow, this, [this] { ShowRecentPairs(); });
    // The tip of a disabled item (eventFilter) goes with the menu.
    fileMenu_ = Menu("mnuFile");
    connect(fileMenu_, &QMenu::aboutToHide, this, [this] {
        for (const QAction* item : fileMenu_->actions())
            if (!item->isEnabled() && !item->statusTip().isEmpty() &&
                StatusBar->currentMessage() == item->statusTip())
                StatusBar->clearMessage();
    });
    UpdateActions();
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
    if (event->type() == QEvent::MouseMove && watched == fileMenu_) {
        const QAction* item =
            fileMenu_->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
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
