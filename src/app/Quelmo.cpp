// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Quelmo.h"

#include <algorithm>
#include <utility>
#include <variant>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSettings>
#include <QStatusBar>
#include <QtConcurrent/QtConcurrentRun>
#include <QTimer>
#include <QUndoStack>

#include "app/AppSetup.h"
#include "app/QuelmoGuarded.h"
#include "app/WidgetHelpers.h"
#include "check/DefinitionCheck.h"
#include "definitions/Error.h"
#include "definitions/Notation.h"
#include "editor/DefinitionLookup.h"
#include "editor/TileUse.h"
#include "nes/PatternStrip.h"
#include "render/BlockImage.h"
#include "render/HoverText.h"
#include "render/PatternTableImage.h"
#include "render/Swatch.h"
#include "tools/ToolManager.h"
#include "views/BytesView.h"
#include "views/ImageView.h"
#include "views/NumberedListModel.h"
#include "views/PaletteBoxFilter.h"

namespace quelmo {

namespace {

// Runs the main window as a go-between: menu items, clicks, keys and drops become calls on the
// document, and the document's signals redraw the views. Opening a file ends in the document,
// whose EditingStarted signal shows the controls, fills the views and starts a background check.
// Checks run on worker threads with copies and snapshots, and their results come back to the GUI
// thread through future watchers. The window itself keeps little state: the cell cursor, a tile
// drag, the hover point, the note on a found definition and the watchers of running checks.
const char* const kCaption = "Quelmo - The NES TSA Editor";
// Fifteen seconds. A message shown without this limit stays until another replaces it or it is
// cleared.
constexpr int kStatusShownMs = 15000;

} // namespace

TfrmQuelmo::TfrmQuelmo(std::unique_ptr<Dialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), document_(new QuelmoDocument(this)), dialogs_(std::move(dialogs)),
      settings_(OpenUserSettings()), emulator_(new EmulatorLauncher(this)),
      exitHandler_([] { QCoreApplication::quit(); }) {
    setObjectName(Text("frmQuelmo"));
    setWindowTitle(Text(kCaption) + Text("[*]")); // "*" marks unsaved changes
    setAcceptDrops(true);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    BuildLayout();
    BuildMenu();
    RestoreWindowState();
    ConnectDocument();
    // Key preview: every key release in this window reaches FormKeyUp first.
    qApp->installEventFilter(this);
}

TfrmQuelmo::~TfrmQuelmo() {
    summaryStop_.request_stop();
    definitionCheckStop_.request_stop();
    // The check of the last editing start would have remembered the pair
    // under the ROM's CRC-32; the window goes first, so it is done here.
    if (checkWatcher_ && document_->IsEditing())
        Remembered().RememberDefinition(document_->RomFileCrc32(), document_->DefinitionFileName());
    // The document is a child and outlives this part of the window: its undo
    // stack signals as it is cleared, which must not reach a half-gone window
    // nor the undo and redo actions it made.
    for (QObject* receiver : {static_cast<QObject*>(this), static_cast<QObject*>(Action("actUndo")),
                              static_cast<QObject*>(Action("actRedo"))})
        QObject::disconnect(&document_->UndoStack(), nullptr, receiver, nullptr);
    QObject::disconnect(document_, nullptr, this, nullptr);
    RememberWindowState(); // a window that goes without closing
    // The panels and controls are deleted after this part of the window, and
    // hide or change as they go: none of their signals may reach it.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // Their going moves the keyboard, which the tiles' commands follow.
    QObject::disconnect(qApp, nullptr, this, nullptr);
}

void TfrmQuelmo::ConnectDocument() {
    QuelmoDocument* doc = document_;
    connect(doc, &QuelmoDocument::Changed, this, [this](const DocumentChange& change) {
        using C = DocumentChange;
        if (change.Has(C::EditingStarted | C::Level | C::BlockCells))
            unusedTiles_ =
                document_->IsEditing() ? UnusedTiles(document_->TSABlocks()) : std::bitset<256>();
        if (change.Has(C::EditingStarted))
            OnEditingStarted();
        if (change.Has(C::Level)) {
            ShowGameName();
            DrawPatternTable();
            ShowBlockLabelAndList();
            DrawTSABlock(document_->CurrentBlock());
            shownUse_.reset();
        }
        // The palette stays while a colour is typed, and the box keeps its text.
        if (change.Has(C::Palette) && !typingColour_)
            ShowPalette(true);
        if (change.Has(C::Block)) {
            ShowBlockNumber();
            DrawTSABlock(change.block);
        }
        if (change.Has(C::BlockCells) && change.block >= 0) {
            DrawTSABlock(change.block);
            // The cell under a pointer that has not moved may hold another tile now.
            RefreshHover();
        }
        // A cell put or taken may mark a tile unused or clear its mark.
        if (change.Has(C::PickedTile | C::BlockCells))
            DrawPatternTable();
        if (change.Has(C::Modified))
            setWindowModified(change.modified);
        if (change.Has(C::Colours)) {
            DrawPatternTable();
            ShowPalette(false);
            DrawTSABlock(document_->CurrentBlock());
        }
        // What the commands' rules read (CurrentActionState): the files and
        // tables, the level's, and the current palette.
        if (change.Has(C::EditingStarted | C::Level | C::Palette))
            UpdateActions();
        if (change.Has(DocumentChange::TilePixels)) {
            DrawPatternTable();
            DrawTSABlock(document_->CurrentBlock());
        }
    });
    // Every edit, undo and redo: an old refusal is out of date, and what is
    // under the pointer may have changed.
    connect(&doc->UndoStack(), &QUndoStack::indexChanged, this, [this] {
        const QString refusal = std::exchange(refusal_, QString());
        if (!refusal.isEmpty() && StatusBar->currentMessage() == refusal)
            StatusBar->clearMessage();
        RefreshHover();
    });
    connect(doc, &QuelmoDocument::Notice, this,
            [this](const QString& text) { StatusBar->showMessage(text); });
    connect(doc, &QuelmoDocument::ReloadFailed, this,
            [this](const QString& error) { dialogs_->ShowError(this, ErrorBoxText(error)); });
}

void TfrmQuelmo::closeEvent(QCloseEvent* event) {
    if (saving_) {
        closeAfterSave_ = true; // a save is never left half done
        event->ignore();
        return;
    }
    if (!exitConfirmed_ && !MayDiscardChanges(Leaving::Window)) {
        event->ignore();
        return;
    }
    RememberWindowState();
    document_->ReleasePatternStrip();
    summaryStop_.request_stop();
    definitionCheckStop_.request_stop();
    QMainWindow::closeEvent(event);
}

void TfrmQuelmo::actUndoExecute() {
    Guarded([this] { document_->UndoStack().undo(); });
}

void TfrmQuelmo::actRedoExecute() {
    Guarded([this] { document_->UndoStack().redo(); });
}

void TfrmQuelmo::actShowAboutFormExecute() {
    Guarded([this] { dialogs_->ShowAbout(this); });
}

// --- Editing started ---------------------------------------------------------

void TfrmQuelmo::OnEditingStarted() {
    ++editingStarts_;
    unloadedDefinition_.clear();
    definitionCheckStop_.request_stop(); // its findings would be dropped
    MakeEditingControls();               // may come before the first frame
    FitPatternTableLabel();              // so may this
    for (QWidget* w : editingControls_)
        w->setVisible(true);
    ShowGameName();
    DrawPatternTable();
    ShowBlockLabelAndList();
    DrawTSABlock(document_->CurrentBlock());
    ShowPalette(true);
    HideDefinitionHint();
    // The pair goes to Open Recent, and the definition is remembered for
    // ROMs of this CRC-32 that come alone.
    // The CRC-32 is a pass over the whole ROM, so the check's thread finds
    // it and the definition is remembered when the check is done.
    Remembered().AddRecentPair({document_->DefinitionFileName(), document_->RomFileName()});
    shownUse_.reset();
    StartCheckSummary();
}

void TfrmQuelmo::actPaletteExecute(int palette) {
    Guarded([this, palette] { document_->SelectPalette(palette); });
}

void TfrmQuelmo::actGiveBlockPaletteExecute() {
    Guarded([this] { document_->SetBlockPalette(document_->CurrentPalette()); });
}

void TfrmQuelmo::actGiveQuarterPaletteExecute(int quarter) {
    Guarded([this, quarter] {
        // Quarters are numbered by rows from the top left, and each is addressed by its first
        // cell, row before column. Quarter 1 gives row 0, column 2, and quarter 2 gives row 2,
        // column 0.
        document_->SetCellPalette(2 * (quarter / 2), 2 * (quarter % 2),
                                  document_->CurrentPalette());
    });
}

void TfrmQuelmo::ShowGameName() {
    const TSADataFileStr& definition = document_->TSADataFile();
    const QString romName = QFileInfo(document_->RomFileName()).fileName();
    QString caption = definition.GameName.empty() ? romName : DecodeName(definition.GameName);
    if (const LevelsStr* level = CurrentLevelOf(definition, document_->CurrentLevel()))
        caption += Text(" - ") + DecodeName(level->LevelName);
    // A name of megabytes would take seconds to lay out: the label shows its
    // start, the tooltip all of it.
    const QString shown = ElideName(caption);
    lblGameName->setText(shown);
    lblGameName->setToolTip(shown == caption ? QString() : caption);
    ShowStatusPanel(romName);
}

void TfrmQuelmo::SetBlockLabel() {
    lblTSABlock->setText(Text("TSA Block: ") + BlockNumberText(document_->CurrentBlock()));
    FitLabel(lblTSABlock);
}

// The label names the current block, and the list holds every block of the
// current table with the first one selected.
void TfrmQuelmo::ShowBlockLabelAndList() {
    SetBlockLabel();
    const std::int32_t count = std::max(0, document_->BlockCount());
    blockList_->SetCount(count);
    // This has to follow SetCount, as entry 0 must exist before it can be selected. For an empty
    // table, -1 leaves the box with no selection.
    cbBlock->setCurrentIndex(count > 0 ? 0 : -1);
}

// --- Pattern table view --------------------------------------------------------

void TfrmQuelmo::DrawPatternTable() {
    // The frame is what the tools frame there: the picked rectangle of tiles.
    const QRect frame = tools_->Overlay(ToolView::PatternTable).cells.value_or(QRect());
    imgPatternTable->SetBitmap(ComposePatternTable(document_->PatternStrip(), 8 * frame.x(),
                                                   8 * frame.y(), frame.width(), frame.height(),
                                                   unusedTiles_));
}

ToolEvent TfrmQuelmo::ImageEvent(ToolView view, int x, int y, Qt::KeyboardModifiers modifiers,
                                 Qt::MouseButton button) const {
    ToolEvent event;
    event.view = view;
    event.pixel = QPoint(x, y);
    event.button = button;
    event.buttons = QGuiApplication::mouseButtons();
    event.modifiers = modifiers;
    if (view == ToolView::PatternTable) // a drag of tiles may end on the block
        event.blockPixel =
            imgTSABlock->mapFrom(ClientArea, imgPatternTable->mapTo(ClientArea, QPoint(x, y)));
    return event;
}

void TfrmQuelmo::ShowHoverText(const ToolEvent& event) {
    const std::optional<QString> text = tools_->HoverText(event);
    if (!text)
        return;
    if (text->isEmpty())
        StatusBar->clearMessage();
    else
        StatusBar->showMessage(*text);
}

void TfrmQuelmo::imgPatternTableMouseDown(int x, int y, Qt::KeyboardModifiers modifiers,
                                          Qt::MouseButton button) {
    Guarded([&] { tools_->Press(ImageEvent(ToolView::PatternTable, x, y, modifiers, button)); });
}

void TfrmQuelmo::imgPatternTableMouseUp(int x, int y, Qt::KeyboardModifiers modifiers,
                                        Qt::MouseButton button) {
    Guarded([&] { tools_->Release(ImageEvent(ToolView::PatternTable, x, y, modifiers, button)); });
}

void TfrmQuelmo::imgPatternTableMouseMove(int x, int y) {
    hover_ = Hover{Hover::View::PatternTable, x, y};
    const ToolEvent event = ImageEvent(ToolView::PatternTable, x, y,
                                       QGuiApplication::keyboardModifiers(), Qt::NoButton);
    Guarded([&] { tools_->Move(event); });
    ShowHoverText(event);
}

// --- Block view -------------------------------------------------------------

void TfrmQuelmo::DrawTSABlock(std::int32_t block) {
    const TSADataFileStr& definition = document_->TSADataFile();
    const BlockTable& blocks = document_->TSABlocks();
    const int zoom = definition.TSABlockSizeMultiplier;
    // Cells are 8 pixels wide before zooming: 4 columns at a multiplier of 8 make 4 * 8 * 8 = 256
    // pixels. The size is set even for an empty table.
    imgTSABlock->resize(definition.TSADataWidth * 8 * zoom, imgTSABlock->height());
    imgTSABlock->resize(imgTSABlock->width(), definition.TSADataHeight * 8 * zoom);
    if (block < 0 || std::size_t(block) >= blocks.size()) {
        imgTSABlock->Clear(); // an empty table has no block to show
        ShowCellCursor();
        return;
    }
    imgTSABlock->SetBitmap(ComposeBlock(blocks[std::size_t(block)], document_->BlockStrips(),
                                        document_->BlockPalettes(block)));
    // Repeated after each drawing, because a new definition may have changed the number of cells
    // the cursor can stand on.
    ShowCellCursor();
}

void TfrmQuelmo::ShowCellCursor() {
    const std::optional<QRect> cell = tools_->Overlay(ToolView::Block).cells;
    imgTSABlock->SetCursorRect(cell ? std::optional(QRect(8 * cell->x(), 8 * cell->y(),
                                                          8 * cell->width(), 8 * cell->height()))
                                    : std::nullopt);
}

void TfrmQuelmo::imgTSABlockMouseDown(int x, int y, Qt::KeyboardModifiers modifiers,
                                      Qt::MouseButton button) {
    Guarded([&] { tools_->Press(ImageEvent(ToolView::Block, x, y, modifiers, button)); });
}

void TfrmQuelmo::imgTSABlockMouseUp(int x, int y, Qt::KeyboardModifiers modifiers,
                                    Qt::MouseButton button) {
    Guarded([&] { tools_->Release(ImageEvent(ToolView::Block, x, y, modifiers, button)); });
}

bool TfrmQuelmo::imgTSABlockKeyDown(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    bool taken = true; // a key whose step failed was taken all the same
    Guarded([&] { taken = tools_->Key(ToolView::Block, ToolKey{key, modifiers, text}); });
    if (!taken)
        return false;
    imgTSABlock->ShowCursorForKeys(); // the keyboard is in use: the cursor shows where it acts
    return true;
}

void TfrmQuelmo::actCopyBlockExecute() {
    Guarded([this] {
        // The clipboard takes ownership of the data, so the pointer is released to it. When there
        // is no block to copy, the clipboard keeps what it had.
        if (const auto clip = document_->CopyBlock())
            QGuiApplication::clipboard()->setMimeData(BlockMimeData(*clip).release());
    });
}

void TfrmQuelmo::actPasteBlockExecute() {
    Guarded([this] {
        const BlockTable& blocks = document_->TSABlocks();
        if (!document_->IsEditing() || blocks.empty())
            return;
        const auto read = ReadBlockClip(QGuiApplication::clipboard()->mimeData(), blocks.Rows(),
                                        blocks.Columns(), document_->TSADataFile().CellOrder);
        if (const auto* refusal = std::get_if<QString>(&read)) {
            ShowRefusal(*refusal);
            return;
        }
        // Text is read as hex whatever it was written in: what went in is told.
        document_->PasteBlock(std::get<BlockClip>(read));
        StatusBar->showMessage(PastedText(std::get<BlockClip>(read)), kStatusShownMs);
    });
}

void TfrmQuelmo::actFillBlockExecute() {
    Guarded([this] { document_->FillBlock(); });
}

void TfrmQuelmo::imgTSABlockMouseMove(int x, int y) {
    hover_ = Hover{Hover::View::Block, x, y};
    const ToolEvent event =
        ImageEvent(ToolView::Block, x, y, QGuiApplication::keyboardModifiers(), Qt::NoButton);
    Guarded([&] { tools_->Move(event); });
    ShowHoverText(event);
}

// --- What the pointer is over ---------------------------------------------------

void TfrmQuelmo::RefreshHover() {
    if (!hover_)
        return;
    const Hover hover = *hover_;
    switch (hover.view) {
    case Hover::View::PatternTable:
    case Hover::View::Block:
        ShowHoverText(
            ImageEvent(hover.view == Hover::View::Block ? ToolView::Block : ToolView::PatternTable,
                       hover.x, hover.y, Qt::NoModifier, Qt::NoButton));
        break;
    case Hover::View::Sheet:
        sheetBlocksMouseMove(hover.x);
        break;
    case Hover::View::Room:
        roomCellsMouseMove(hover.shown, hover.x, hover.y);
        break;
    }
}

void TfrmQuelmo::HoverLeft(ToolView view) {
    tools_->Leave(view);
    hover_.reset();
    StatusBar->clearMessage(); // the ROM's name comes back
}

void TfrmQuelmo::ShowRefusal(const QString& text) {
    refusal_ = text;
    StatusBar->showMessage(text, kStatusShownMs);
}

// --- Block sheet --------------------------------------------------------------

void TfrmQuelmo::sheetBlocksClick(std::int32_t block) {
    Guarded([this, block] { document_->SelectBlock(block); });
}

void TfrmQuelmo::sheetBlocksMouseUp(std::int32_t block) {
    ToolEvent event;
    event.view = ToolView::Sheet;
    event.block = block;
    event.button = Qt::LeftButton;
    event.modifiers = QGuiApplication::keyboardModifiers();
    Guarded([&] { tools_->Release(event); });
}

void TfrmQuelmo::sheetBlocksMouseMove(std::int32_t block) {
    hover_ = Hover{Hover::View::Sheet, block, 0};
    ToolEvent event;
    event.view = ToolView::Sheet;
    event.block = block;
    ShowHoverText(event);
}

// --- Block and level navigation ------------------------------------------------

void TfrmQuelmo::ShowBlockNumber() {
    SetBlockLabel();
    // Entry b is block b; a block beyond the list selects nothing.
    const std::int32_t block = document_->CurrentBlock();
    cbBlock->setCurrentIndex(block >= 0 && block < blockList_->Count() ? block : -1);
}

void TfrmQuelmo::cmdNextClick() {
    Guarded([this] { document_->NextBlock(); });
}

void TfrmQuelmo::cmdPreviousBlockClick() {
    Guarded([this] { document_->PreviousBlock(); });
}

void TfrmQuelmo::cbBlockChange(int index) {
    Guarded([this, index] {
        // An index of -1 means that nothing is selected, as when the list is empty or the current
        // block lies beyond it, and must not reach the document as a block number.
        if (document_->BlockCount() <= 0 || index < 0)
            return;
        document_->SelectBlock(index); // entry b is block b
    });
}

void TfrmQuelmo::FormKeyUp(int keyCode) {
    Guarded([this, keyCode] {
        if (!document_->IsEditing() || !LevelsInUse(document_->TSADataFile()))
            return;
        // Page Up goes on to the next level and Page Down back to the previous one. Without levels
        // in use the test above has already returned, so no key release stores anything.
        if (keyCode == kVkPageUp)
            document_->NextLevel();
        else if (keyCode == kVkPageDown)
            document_->PreviousLevel();
        else
            document_->StoreBlocks(); // every release writes the level back
    });
}

// --- Palette editor -------------------------------------------------------------

QLineEdit* TfrmQuelmo::PaletteBox(int box) const {
    // Boxes are counted from 1, like the palette bytes of the document, while the array starts at
    // 0.
    return txtPal[std::size_t(box - 1)];
}

// Swatches and tooltips are renewed on each call. The boxes are rewritten only on request, that is
// when editing starts or another palette becomes current.
void TfrmQuelmo::ShowPalette(bool fillBoxes) {
    for (int k = 1; k <= 4; ++k) {
        const std::uint8_t number = document_->PaletteByte(k);
        ImageView* swatch = imgPalette[std::size_t(k - 1)];
        swatch->SetBitmap(ComposeSwatch(NESColour(document_->NESPalette(), number)));
        swatch->setToolTip(PaletteHint(number));
    }
    if (fillBoxes)
        for (int k = 1; k <= 4; ++k)
            PaletteBox(k)->setText(QString::fromStdString(HexText(document_->PaletteByte(k), 2)));
}

void TfrmQuelmo::txtPalKeyUp(int box) {
    Guarded([this, box] {
        const QString text = PaletteBox(box)->text();
        if (text.isEmpty())
            return;
        const std::uint8_t number = std::uint8_t(StrToInt("$" + text.toStdString()) & 0xFF);
        const QScopedValueRollback typing(typingColour_, true);
        document_->SetPaletteByte(box, number);
    });
}

} // namespace quelmo
