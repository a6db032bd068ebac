#include "app/Quelmo.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>

#include "app/BlockListModel.h"
#include "app/WidgetHelpers.h"
#include "check/DefinitionCheck.h"
#include "definitions/Error.h"
#include "definitions/Notation.h"
#include "export/ImageExport.h"
#include "nes/PatternStrip.h"
#include "render/BlockImage.h"
#include "render/BlockSheet.h"
#include "render/HoverText.h"
#include "render/PatternTableImage.h"
#include "render/Swatch.h"
#include "views/ImageView.h"
#include "views/PaletteBoxFilter.h"

namespace quelmo {

namespace {

const char* const kCaption = "Quelmo - The NES TSA Editor";

} // namespace

template <typename F> void TfrmQuelmo::Guarded(F&& command) {
    QString error;
    try {
        command();
        return;
    } catch (const QuelmoError& e) {
        error = QString::fromStdString(e.what());
    } catch (const std::bad_alloc&) {
        error = Text("Out of memory");
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    dialogs_->ShowError(this, ErrorBoxText(error));
}

TfrmQuelmo::TfrmQuelmo(std::unique_ptr<Dialogs> dialogs, QWidget* parent)
    : QMainWindow(parent), document_(new QuelmoDocument(this)), dialogs_(std::move(dialogs)),
      exitHandler_([] { QCoreApplication::quit(); }) {
    setObjectName(Text("frmQuelmo"));
    setWindowTitle(Text(kCaption) + Text("[*]")); // "*" marks unsaved changes
    setAcceptDrops(true);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    BuildLayout();
    BuildMenu();
    RestoreBlockSheet();
    ConnectDocument();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Key preview: every key release in this window reaches FormKeyUp first.
    qApp->installEventFilter(this);
}

TfrmQuelmo::~TfrmQuelmo() {
    // The document is a child and outlives this part of the window: its undo
    // stack signals as it is cleared, which must not reach a half-gone window
    // nor the undo and redo actions it made.
    for (QObject* receiver : {static_cast<QObject*>(this), static_cast<QObject*>(actUndo),
                              static_cast<QObject*>(actRedo)})
        QObject::disconnect(&document_->UndoStack(), nullptr, receiver, nullptr);
    QObject::disconnect(document_, nullptr, this, nullptr);
    RememberBlockSheet();
}

void TfrmQuelmo::ConnectDocument() {
    QuelmoDocument* doc = document_;
    connect(doc, &QuelmoDocument::EditingStarted, this, [this] { OnEditingStarted(); });
    connect(doc, &QuelmoDocument::LevelChanged, this, [this] {
        ShowGameName();
        DrawPatternTable();
        ShowBlockLabelAndList();
        DrawTSABlock(document_->CurrentBlock());
    });
    connect(doc, &QuelmoDocument::BlockChanged, this, [this](int block) {
        ShowBlockNumber();
        DrawTSABlock(block);
    });
    connect(doc, &QuelmoDocument::BlockEdited, this, [this](int block) {
        DrawTSABlock(block);
        // The cell under a pointer that has not moved may hold another tile now.
        if (blockHover_)
            imgTSABlockMouseMove(blockHover_->x(), blockHover_->y());
    });
    connect(doc, &QuelmoDocument::TileSelected, this, [this] { DrawPatternTable(); });
    connect(doc, &QuelmoDocument::ModifiedChanged, this, &QWidget::setWindowModified);
    connect(doc, &QuelmoDocument::PaletteChanged, this, [this] {
        DrawPatternTable();
        ShowPalette(false);
        DrawTSABlock(document_->CurrentBlock());
    });
}

void TfrmQuelmo::closeEvent(QCloseEvent* event) {
    if (!exitConfirmed_ && !MayDiscardChanges(Leaving::Window)) {
        event->ignore();
        return;
    }
    document_->ReleasePatternStrip();
    QMainWindow::closeEvent(event);
}

// --- Unsaved changes ----------------------------------------------------------

bool TfrmQuelmo::MayDiscardChanges(Leaving leaving) {
    const QString when =
        leaving == Leaving::Window ? Text("closing") : Text("opening another file");
    auto ask = [&](const QString& question, bool (TfrmQuelmo::*save)()) {
        switch (dialogs_->AskToSave(this, question)) {
        case Dialogs::SaveChoice::Save:
            return (this->*save)();
        case Dialogs::SaveChoice::Discard:
            return true;
        case Dialogs::SaveChoice::Cancel:
            break;
        }
        return false;
    };
    if (document_->IsModified() &&
        !ask(QStringLiteral("Save changes to %1 before %2?")
                 .arg(QFileInfo(document_->RomFileName()).fileName(), when),
             &TfrmQuelmo::SaveRomReporting))
        return false;
    // Opening a ROM keeps the definition, and with it the palette typed.
    if (leaving != Leaving::Rom && document_->IsPaletteModified() &&
        !ask(QStringLiteral("Save the palette to %1 before %2?")
                 .arg(QFileInfo(document_->DefinitionFileName()).fileName(), when),
             &TfrmQuelmo::SavePaletteReporting))
        return false;
    return true;
}

bool TfrmQuelmo::SaveRomReporting() {
    bool saved = false;
    Guarded([this, &saved] {
        document_->SaveRom();
        saved = true;
        dialogs_->ShowMessage(this, Text("Changes saved."));
    });
    return saved;
}

bool TfrmQuelmo::SavePaletteReporting() {
    bool saved = false;
    Guarded([this, &saved] {
        document_->SavePaletteConfig();
        saved = true;
        dialogs_->ShowMessage(this, Text("Changes updated."));
    });
    return saved;
}

// --- Opening and saving ----------------------------------------------------

void TfrmQuelmo::actOpenTSADefFilesExecute() {
    if (!MayDiscardChanges(Leaving::Definition))
        return;
    Guarded([this] {
        const auto chosen = dialogs_->ChooseFileToOpen(
            this, Text("Please select a TSA Definition file"), Text("INI Files (*.ini)"));
        if (chosen)
            OpenDefinitionFile(*chosen);
    });
}

void TfrmQuelmo::actOpenROMExecute() {
    if (!MayDiscardChanges(Leaving::Rom))
        return;
    Guarded([this] {
        const auto chosen = dialogs_->ChooseFileToOpen(this, Text("Please select a NES ROM"),
                                                       Text("NES ROM (*.nes)"));
        if (chosen)
            OpenRomFile(*chosen);
    });
}

void TfrmQuelmo::OpenDefinitionFile(const QString& path) {
    Guarded([&] { document_->OpenDefinition(QFileInfo(path).absoluteFilePath()); });
}

void TfrmQuelmo::OpenRomFile(const QString& path) {
    Guarded([&] { document_->OpenRom(QFileInfo(path).absoluteFilePath()); });
}

namespace {

bool IsDefinitionFile(const QString& path) {
    return path.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive);
}

} // namespace

void TfrmQuelmo::OpenFiles(const QStringList& paths, bool ask) {
    if (paths.isEmpty() ||
        (ask && !MayDiscardChanges(std::any_of(paths.begin(), paths.end(), IsDefinitionFile)
                                       ? Leaving::Definition
                                       : Leaving::Rom)))
        return;
    for (const QString& path : paths)
        if (IsDefinitionFile(path))
            OpenDefinitionFile(path);
    for (const QString& path : paths)
        if (!IsDefinitionFile(path))
            OpenRomFile(path);
}

void TfrmQuelmo::OpenCommandLineFiles(const QStringList& paths) {
    if (paths.size() == 1 && !IsDefinitionFile(paths[0])) {
        OpenRomFile(paths[0]);
        return;
    }
    if (paths.size() >= 1)
        OpenDefinitionFile(paths[0]);
    if (paths.size() >= 2)
        OpenRomFile(paths[1]);
}

void TfrmQuelmo::dragEnterEvent(QDragEnterEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
    }
}

void TfrmQuelmo::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    OpenFiles(paths, true);
}

void TfrmQuelmo::actSaveROMExecute() {
    SaveRomReporting();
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

void TfrmQuelmo::mnuSaveCurrentPaletteConfigClick() {
    SavePaletteReporting();
}

void TfrmQuelmo::mnuExitClick() {
    if (!MayDiscardChanges(Leaving::Window))
        return;
    exitConfirmed_ = true; // quitting closes the window, which must not ask again
    exitHandler_();
}

// --- Editing started ---------------------------------------------------------

void TfrmQuelmo::OnEditingStarted() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{imgPalette[0], imgPalette[1], imgPalette[2], imgPalette[3],
                                         imgTSABlock, imgPatternTable, lblTSABlock, lblPatternTable,
                                         cmdPreviousBlock, cbBlock, lblGameName, cmdNext})
        w->setVisible(true);
    actSaveROM->setEnabled(true);
    for (QLineEdit* box : txtPal)
        box->setVisible(true);
    mnuSaveCurrentPaletteConfig->setEnabled(true);
    for (QAction* action : {actCheckDefinition, actExportPatternTable, actExportBlocks})
        action->setEnabled(true);
    ShowGameName();
    DrawPatternTable();
    ShowBlockLabelAndList();
    DrawTSABlock(document_->CurrentBlock());
    ShowPalette(true);
    ShowCheckSummary();
}

// --- Definition check and exports ------------------------------------------------

void TfrmQuelmo::ShowCheckSummary() {
    constexpr int kShownMs = 15000;
    try {
        const FindingCounts counts = CountFindings(CheckDefinitionFile(
            document_->DefinitionFileName(), document_->TSADataFile(), document_->RomData()));
        if (counts.errors > 0)
            StatusBar->showMessage(QString::fromStdString(FindingCountText(counts)) +
                                       Text(" in the definition: File > Check Definition"),
                                   kShownMs);
    } catch (const std::exception&) {
        // Only advice: a file that cannot be read again says so when checked.
    }
}

void TfrmQuelmo::actCheckDefinitionExecute() {
    Guarded([this] {
        if (!document_->IsEditing())
            return;
        const std::vector<Finding> findings = CheckDefinitionFile(
            document_->DefinitionFileName(), document_->TSADataFile(), document_->RomData());
        if (const auto chosen = dialogs_->ShowFindings(this, findings))
            document_->GoToPlace(findings[*chosen].level, findings[*chosen].place.romPosition);
    });
}

void TfrmQuelmo::actExportPatternTableExecute() {
    Guarded([this] {
        if (!document_->IsEditing())
            return;
        const QByteArray png = PatternTablePng(document_->PatternStrip(), 1);
        const auto chosen = dialogs_->ChooseFileToSave(this, Text("Export Pattern Table"),
                                                       Text("PNG Images (*.png)"));
        if (chosen)
            WriteExportFile(*chosen, std::string_view(png.constData(), std::size_t(png.size())));
    });
}

void TfrmQuelmo::actExportBlocksExecute() {
    Guarded([this] {
        if (!document_->IsEditing())
            return;
        // Drawn first, so a table that cannot be drawn asks for no file name.
        const QByteArray png = BlockSheetPng(document_->TSABlocks(), document_->PatternStrip(),
                                             kDefaultSheetColumns, 1);
        const auto chosen =
            dialogs_->ChooseFileToSave(this, Text("Export Blocks"), Text("PNG Images (*.png)"));
        if (chosen)
            WriteExportFile(*chosen, std::string_view(png.constData(), std::size_t(png.size())));
    });
}

void TfrmQuelmo::ShowGameName() {
    const TSADataFileStr& definition = document_->TSADataFile();
    const QString romName = QFileInfo(document_->RomFileName()).fileName();
    QString caption = definition.GameName.empty() ? romName : DecodeName(definition.GameName);
    if (const LevelsStr* level = CurrentLevelOf(definition, document_->CurrentLevel()))
        caption += Text(" - ") + DecodeName(level->LevelName);
    lblGameName->setText(caption);
    StatusPanel->setText(romName);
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
    blockList_->SetBlockCount(count);
    cbBlock->setCurrentIndex(count > 0 ? 0 : -1);
}

// --- Pattern table view --------------------------------------------------------

void TfrmQuelmo::DrawPatternTable() {
    imgPatternTable->SetBitmap(ComposePatternTable(
        document_->PatternStrip(), document_->HighlightX(), document_->HighlightY()));
}

void TfrmQuelmo::imgPatternTableMouseUp(int x, int y) {
    Guarded([&] {
        // A release outside the view (the mouse went down on it) picks nothing.
        if (const auto tile = TileAtViewPixel(x, y))
            document_->SelectTile(*tile);
    });
}

void TfrmQuelmo::imgPatternTableMouseMove(int x, int y) {
    const auto tile = TileAtViewPixel(x, y);
    if (!tile || !document_->IsEditing())
        return;
    StatusBar->showMessage(PatternTableHoverText(
        *tile, TileSourcePosition(document_->TSADataFile(), document_->CurrentLevel(), *tile),
        document_->RomData()));
}

// --- Block view -------------------------------------------------------------

void TfrmQuelmo::DrawTSABlock(std::int32_t block) {
    const TSADataFileStr& definition = document_->TSADataFile();
    const BlockTable& blocks = document_->TSABlocks();
    const int zoom = definition.TSABlockSizeMultiplier;
    imgTSABlock->resize(definition.TSADataWidth * 8 * zoom, imgTSABlock->height());
    imgTSABlock->resize(imgTSABlock->width(), definition.TSADataHeight * 8 * zoom);
    if (block < 0 || std::size_t(block) >= blocks.size()) {
        imgTSABlock->Clear(); // an empty table has no block to show
        return;
    }
    imgTSABlock->SetBitmap(ComposeBlock(blocks[std::size_t(block)], document_->PatternStrip()));
}

void TfrmQuelmo::imgTSABlockMouseUp(int x, int y) {
    Guarded([&] {
        const BlockTable& blocks = document_->TSABlocks();
        const std::int32_t block = document_->CurrentBlock();
        if (block < 0 || std::size_t(block) >= blocks.size())
            return;
        const ConstTSADataStr grid = blocks[std::size_t(block)];
        if (const auto cell = CellAtViewPixel(x, y, grid.Columns(), grid.Rows(),
                                              document_->TSADataFile().TSABlockSizeMultiplier))
            document_->SetCell(cell->row, cell->column);
    });
}

void TfrmQuelmo::imgTSABlockMouseMove(int x, int y) {
    blockHover_ = QPoint(x, y);
    const BlockTable& blocks = document_->TSABlocks();
    const std::int32_t block = document_->CurrentBlock();
    if (block < 0 || std::size_t(block) >= blocks.size())
        return;
    const ConstTSADataStr grid = blocks[std::size_t(block)];
    const auto cell = CellAtViewPixel(x, y, grid.Columns(), grid.Rows(),
                                      document_->TSADataFile().TSABlockSizeMultiplier);
    if (!cell) {
        StatusBar->clearMessage();
        return;
    }
    StatusBar->showMessage(
        BlockCellHoverText(block, cell->row, cell->column, grid[cell->row][cell->column],
                           CellPosition(document_->TSADataFile(), document_->CurrentLevel(), block,
                                        cell->row, cell->column),
                           document_->RomData()));
}

// --- Block sheet --------------------------------------------------------------

void TfrmQuelmo::sheetBlocksClick(std::int32_t block) {
    Guarded([this, block] { document_->SelectBlock(block); });
}

void TfrmQuelmo::sheetBlocksMouseMove(std::int32_t block) {
    if (!document_->IsEditing() || block < 0 || block >= document_->BlockCount())
        return;
    StatusBar->showMessage(BlockSheetHoverText(
        block, CellPosition(document_->TSADataFile(), document_->CurrentLevel(), block, 0, 0),
        document_->RomData()));
}

// --- Block and level navigation ------------------------------------------------

void TfrmQuelmo::ShowBlockNumber() {
    SetBlockLabel();
    // Entry b is block b; a block beyond the list selects nothing.
    const std::int32_t block = document_->CurrentBlock();
    cbBlock->setCurrentIndex(block >= 0 && block < blockList_->BlockCount() ? block : -1);
}

void TfrmQuelmo::cmdNextClick() {
    Guarded([this] { document_->NextBlock(); });
}

void TfrmQuelmo::cmdPreviousBlockClick() {
    Guarded([this] { document_->PreviousBlock(); });
}

void TfrmQuelmo::cbBlockChange(int index) {
    Guarded([this, index] {
        if (document_->BlockCount() <= 0 || index < 0)
            return;
        document_->SelectBlock(index); // entry b is block b
    });
}

void TfrmQuelmo::FormKeyUp(int keyCode) {
    Guarded([this, keyCode] {
        if (!document_->IsEditing() || !LevelsInUse(document_->TSADataFile()))
            return;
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
    return txtPal[std::size_t(box - 1)];
}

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
        document_->SetPaletteByte(box, std::uint8_t(StrToInt("$" + text.toStdString()) & 0xFF));
    });
}

} // namespace quelmo
