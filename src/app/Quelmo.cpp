#include "app/Quelmo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStringDecoder>

#include "definitions/Error.h"
#include "definitions/Notation.h"
#include "nes/PatternStrip.h"
#include "views/BlockView.h"
#include "views/ImageView.h"
#include "views/PaletteEditor.h"
#include "views/PatternTableView.h"

namespace quelmo {

namespace {

constexpr int kVkPageUp = 33;
constexpr int kVkPageDown = 34;

const char* const kCaption = "Quelmo - The NES TSA Editor";

QString Text(const char* text) {
    return QString::fromLatin1(text);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                  bool bold) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(Text(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// Labels size themselves to their caption, keeping their top-left corner.
void FitLabel(QLabel* label) {
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}

} // namespace

QString BlockNumberText(std::int32_t block) {
    return QString::fromStdString(HexText(std::uint32_t(block), 2));
}

QString DecodeName(const std::string& bytes) {
    const QByteArray raw(bytes.data(), qsizetype(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(raw);
    if (!utf8.hasError())
        return text;
    // Windows-1252: Latin-1 but for the printable characters at 0x80..0x9F.
    static constexpr char16_t k80to9F[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    text.clear();
    text.reserve(raw.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.append(byte >= 0x80 && byte <= 0x9F ? QChar(k80to9F[byte - 0x80]) : QChar(byte));
    }
    return text;
}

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
    : QMainWindow(parent), dialogs_(std::move(dialogs)),
      exitHandler_([] { QCoreApplication::quit(); }) {
    setObjectName(Text("frmQuelmo"));
    setWindowTitle(Text(kCaption));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    BuildLayout();
    BuildMenu();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Key preview: every key release in this window reaches FormKeyUp first.
    qApp->installEventFilter(this);
}

TfrmQuelmo::~TfrmQuelmo() = default;

void TfrmQuelmo::BuildLayout() {
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(Text("ClientArea"));
    ClientArea->setFixedSize(480, 372);
    setCentralWidget(ClientArea);

    lblGameName = MakeLabel(ClientArea, "lblGameName", QString(), {0, 0, 480, 13}, true);
    lblGameName->setAutoFillBackground(true);
    QPalette namePalette = lblGameName->palette();
    namePalette.setColor(QPalette::Window, Qt::black);
    namePalette.setColor(QPalette::WindowText, Qt::white);
    lblGameName->setPalette(namePalette);

    lblTSABlock = MakeLabel(ClientArea, "lblTSABlock", Text("TSA Block:"), {8, 16, 58, 13}, true);
    lblPatternTable =
        MakeLabel(ClientArea, "lblPatternTable", Text("Pattern Table:"), {216, 16, 80, 13}, true);
    FitLabel(lblPatternTable);

    imgTSABlock = new ImageView(ClientArea);
    imgTSABlock->setObjectName(Text("imgTSABlock"));
    imgTSABlock->setGeometry(8, 32, 128, 128);
    imgTSABlock->SetScaleMode(ImageView::ScaleMode::Stretch);
    imgTSABlock->SetScale(4);
    connect(imgTSABlock, &ImageView::MouseReleased, this,
            [this](Qt::MouseButton, int x, int y) { imgTSABlockMouseUp(x, y); });

    imgPatternTable = new ImageView(ClientArea);
    imgPatternTable->setObjectName(Text("imgPatternTable"));
    imgPatternTable->setGeometry(216, 32, 256, 256);
    imgPatternTable->SetScale(kPatternViewScale);
    connect(imgPatternTable, &ImageView::MouseReleased, this,
            [this](Qt::MouseButton, int x, int y) { imgPatternTableMouseUp(x, y); });

    cmdPreviousBlock = new QPushButton(Text("<"), ClientArea);
    cmdPreviousBlock->setObjectName(Text("cmdPreviousBlock"));
    cmdPreviousBlock->setGeometry(8, 296, 33, 25);
    connect(cmdPreviousBlock, &QPushButton::clicked, this, [this] { cmdPreviousBlockClick(); });

    cbBlock = new QComboBox(ClientArea);
    cbBlock->setObjectName(Text("cbBlock"));
    cbBlock->setGeometry(48, 296, 145, 21);
    cbBlock->setEditable(false);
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

    StatusBar = new QStatusBar(ClientArea);
    StatusBar->setObjectName(Text("StatusBar"));
    StatusBar->setGeometry(0, 353, 480, 19);
    StatusBar->setSizeGripEnabled(false);
    StatusPanel = new QLabel(Text("ROM Not Loaded"), StatusBar);
    StatusPanel->setObjectName(Text("StatusPanel0"));
    StatusPanel->setTextFormat(Qt::PlainText);
    StatusBar->addWidget(StatusPanel, 1);

    // Everything but the status bar waits for editing to start.
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblGameName, lblTSABlock, lblPatternTable, imgTSABlock,
                                         imgPatternTable, cmdPreviousBlock, cbBlock, cmdNext})
        w->setVisible(false);
    for (int k = 0; k < 4; ++k) {
        imgPalette[std::size_t(k)]->setVisible(false);
        txtPal[std::size_t(k)]->setVisible(false);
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
    mnuSaveROM = bindItem(mnuFile, "mnuSaveROM", actSaveROM);
    mnuFile->addSeparator()->setObjectName(Text("N1"));
    mnuSaveCurrentPaletteConfig = mnuFile->addAction(Text("Save Current Palette Config"));
    mnuSaveCurrentPaletteConfig->setObjectName(Text("mnuSaveCurrentPaletteConfig"));
    mnuSaveCurrentPaletteConfig->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    mnuSaveCurrentPaletteConfig->setEnabled(false);
    addAction(mnuSaveCurrentPaletteConfig);
    connect(mnuSaveCurrentPaletteConfig, &QAction::triggered, this,
            [this] { mnuSaveCurrentPaletteConfigClick(); });
    mnuFile->addSeparator()->setObjectName(Text("N2"));
    mnuExit = mnuFile->addAction(Text("Exit"));
    mnuExit->setObjectName(Text("mnuExit"));
    mnuExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    addAction(mnuExit);
    connect(mnuExit, &QAction::triggered, this, [this] { mnuExitClick(); });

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

QList<QKeySequence> TfrmQuelmo::WindowShortcuts() const {
    QList<QKeySequence> keys;
    for (const QAction* action :
         {actOpenTSADefFiles, actOpenROM, actSaveROM, mnuSaveCurrentPaletteConfig, mnuExit})
        if (action->isEnabled())
            keys.append(action->shortcut());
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

void TfrmQuelmo::closeEvent(QCloseEvent* event) {
    PatternStrip.reset();
    QMainWindow::closeEvent(event);
}

bool TfrmQuelmo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyRelease || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this)
        return false;
    // The release travels up from the focused control; take it once, first.
    QWidget* focus = QApplication::focusWidget();
    QWidget* firstReceiver = focus && focus->window() == this ? focus : this;
    if (widget != firstReceiver)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat())
        return false;
    const int code = key->key() == Qt::Key_PageUp     ? kVkPageUp
                     : key->key() == Qt::Key_PageDown ? kVkPageDown
                                                      : 0;
    FormKeyUp(code);
    return false; // the focused control still receives the key
}

bool TfrmQuelmo::EditingStarted() const {
    return !imgTSABlock->isHidden();
}

// --- Opening and saving ----------------------------------------------------

void TfrmQuelmo::actOpenTSADefFilesExecute() {
    Guarded([this] {
        const auto chosen = dialogs_->ChooseFileToOpen(
            this, Text("Please select a TSA Definition file"), Text("INI Files (*.ini)"));
        if (!chosen)
            return;
        const QString path = QFileInfo(*chosen).absoluteFilePath();
        // Read into a copy: a failed load must leave the definition in use
        // and its file name as they were.
        TSADataFileStr loaded = TSADataFile;
        LoadDefinitionFile(path, loaded);
        DefinitionFileName = path;
        TSADataFile = std::move(loaded);
        StartEditing();
    });
}

void TfrmQuelmo::actOpenROMExecute() {
    Guarded([this] {
        const auto chosen = dialogs_->ChooseFileToOpen(this, Text("Please select a NES ROM"),
                                                       Text("NES ROM (*.nes)"));
        if (!chosen)
            return;
        const QString path = QFileInfo(*chosen).absoluteFilePath();
        RomImage loaded;
        LoadRomFile(path, loaded);
        RomFileName = path;
        RomData = std::move(loaded);
        StartEditing();
    });
}

void TfrmQuelmo::actSaveROMExecute() {
    Guarded([this] {
        StoreBlocks();
        SaveRomFile(RomFileName, RomData);
        dialogs_->ShowMessage(this, Text("Changes saved."));
    });
}

void TfrmQuelmo::actShowAboutFormExecute() {
    Guarded([this] { dialogs_->ShowAbout(this); });
}

void TfrmQuelmo::mnuSaveCurrentPaletteConfigClick() {
    Guarded([this] {
        SavePaletteConfig(DefinitionFileName, TSADataFile);
        dialogs_->ShowMessage(this, Text("Changes updated."));
    });
}

void TfrmQuelmo::mnuExitClick() {
    exitHandler_();
}

// --- Starting to edit --------------------------------------------------------

void TfrmQuelmo::StartEditing() {
    if (DefinitionFileName.isEmpty() || RomFileName.isEmpty())
        return;
    // A newly opened definition may have fewer levels than the one before.
    if (LevelsInUse(TSADataFile) &&
        (CurrentLevel < 0 || CurrentLevel >= TSADataFile.NumberOfLevels))
        CurrentLevel = 0;
    CurrentBlock = 0;
    SelectedTile = 0;
    HighlightX = 0; // the frame follows the picked tile back to tile 0
    HighlightY = 0;
    for (QWidget* w :
         std::initializer_list<QWidget*>{imgPalette[0], imgPalette[1], imgPalette[2], imgPalette[3],
                                         imgTSABlock, imgPatternTable, lblTSABlock, lblPatternTable,
                                         cmdPreviousBlock, cbBlock, lblGameName, cmdNext})
        w->setVisible(true);
    actSaveROM->setEnabled(true);
    for (QLineEdit* box : txtPal)
        box->setVisible(true);
    mnuSaveCurrentPaletteConfig->setEnabled(true);
    BuildNESPalette(NESPalette);
    LoadTSABlocks(TSADataFile, CurrentLevel, RomData, TSABlocks);
    BuildPatternStrip(PatternStrip, TSADataFile, CurrentLevel, RomData, NESPalette);
    ShowGameName();
    DrawPatternTable();
    ShowBlockLabelAndList();
    DrawTSABlock(CurrentBlock);
    ShowPalette(true);
}

void TfrmQuelmo::ShowGameName() {
    const QString romName = QFileInfo(RomFileName).fileName();
    QString caption = TSADataFile.GameName.empty() ? romName : DecodeName(TSADataFile.GameName);
    if (const LevelsStr* level = CurrentLevelOf(TSADataFile, CurrentLevel))
        caption += Text(" - ") + DecodeName(level->LevelName);
    lblGameName->setText(caption);
    StatusPanel->setText(romName);
}

void TfrmQuelmo::SetBlockLabel() {
    lblTSABlock->setText(Text("TSA Block: ") + BlockNumberText(CurrentBlock));
    FitLabel(lblTSABlock);
}

// The label names the current block, and the list holds every block of the
// current table with the first one selected.
void TfrmQuelmo::ShowBlockLabelAndList() {
    SetBlockLabel();
    const std::int32_t count = std::max(0, CurrentBlockCount(TSADataFile, CurrentLevel));
    QStringList entries;
    entries.reserve(count);
    for (std::int32_t b = 0; b < count; ++b)
        entries.append(BlockNumberText(b));
    cbBlock->clear();
    cbBlock->addItems(entries);
    cbBlock->setCurrentIndex(count > 0 ? 0 : -1);
}

void TfrmQuelmo::StoreBlocks() {
    StoreTSABlocks(TSADataFile, CurrentLevel, TSABlocks, RomData);
}

// --- Pattern table view --------------------------------------------------------

void TfrmQuelmo::DrawPatternTable() {
    imgPatternTable->SetBitmap(ComposePatternTable(PatternStrip.get(), HighlightX, HighlightY));
}

void TfrmQuelmo::imgPatternTableMouseUp(int x, int y) {
    Guarded([&] {
        // A release outside the view (the mouse went down on it) picks nothing.
        const auto tile = TileAtViewPixel(x, y);
        if (!tile)
            return;
        HighlightX = 8 * (*tile % 16);
        HighlightY = 8 * (*tile / 16);
        SelectedTile = *tile;
        DrawPatternTable();
    });
}

// --- Block view -------------------------------------------------------------

void TfrmQuelmo::DrawTSABlock(std::int32_t block) {
    const int zoom = TSADataFile.TSABlockSizeMultiplier;
    imgTSABlock->resize(TSADataFile.TSADataWidth * 8 * zoom, imgTSABlock->height());
    imgTSABlock->resize(imgTSABlock->width(), TSADataFile.TSADataHeight * 8 * zoom);
    if (block < 0 || std::size_t(block) >= TSABlocks.size()) {
        imgTSABlock->Clear(); // an empty table has no block to show
        return;
    }
    imgTSABlock->SetBitmap(ComposeBlock(TSABlocks[std::size_t(block)], PatternStrip.get()));
}

void TfrmQuelmo::imgTSABlockMouseUp(int x, int y) {
    Guarded([&] {
        if (CurrentBlock < 0 || std::size_t(CurrentBlock) >= TSABlocks.size())
            return;
        ByteGrid& grid = TSABlocks[std::size_t(CurrentBlock)].Data;
        const auto cell =
            CellAtViewPixel(x, y, grid.Columns(), grid.Rows(), TSADataFile.TSABlockSizeMultiplier);
        if (!cell)
            return;
        grid[cell->row][cell->column] = std::uint8_t(SelectedTile & 0xFF);
        DrawTSABlock(CurrentBlock);
    });
}

// --- Block and level navigation ------------------------------------------------

void TfrmQuelmo::ShowBlockNumber() {
    SetBlockLabel();
    cbBlock->setCurrentIndex(
        cbBlock->findText(BlockNumberText(CurrentBlock), Qt::MatchFixedString));
}

void TfrmQuelmo::cmdNextClick() {
    Guarded([this] {
        const std::int32_t count = CurrentBlockCount(TSADataFile, CurrentLevel);
        if (count <= 0)
            return;
        CurrentBlock = CurrentBlock >= count - 1 ? 0 : CurrentBlock + 1;
        ShowBlockNumber();
        DrawTSABlock(CurrentBlock);
        StoreBlocks();
    });
}

void TfrmQuelmo::cmdPreviousBlockClick() {
    Guarded([this] {
        const std::int32_t count = CurrentBlockCount(TSADataFile, CurrentLevel);
        if (count <= 0)
            return;
        CurrentBlock = CurrentBlock <= 0 ? count - 1 : CurrentBlock - 1;
        ShowBlockNumber();
        StoreBlocks();
        DrawTSABlock(CurrentBlock);
    });
}

void TfrmQuelmo::cbBlockChange(int index) {
    Guarded([this, index] {
        if (CurrentBlockCount(TSADataFile, CurrentLevel) <= 0 || index < 0)
            return;
        CurrentBlock = StrToInt("$" + cbBlock->itemText(index).toStdString());
        ShowBlockNumber();
        DrawTSABlock(CurrentBlock);
        StoreBlocks();
    });
}

void TfrmQuelmo::FormKeyUp(int keyCode) {
    Guarded([this, keyCode] {
        if (!EditingStarted() || !LevelsInUse(TSADataFile))
            return;
        StoreBlocks(); // the level being left is written back on every release
        const std::int32_t last = TSADataFile.NumberOfLevels - 1;
        if (keyCode == kVkPageUp)
            CurrentLevel = CurrentLevel >= last ? 0 : CurrentLevel + 1;
        else if (keyCode == kVkPageDown)
            CurrentLevel = CurrentLevel <= 0 ? last : CurrentLevel - 1;
        else
            return;
        BuildPatternStrip(PatternStrip, TSADataFile, CurrentLevel, RomData, NESPalette);
        CurrentBlock = 0;
        ShowGameName();
        LoadTSABlocks(TSADataFile, CurrentLevel, RomData, TSABlocks);
        DrawPatternTable();
        ShowBlockLabelAndList();
        DrawTSABlock(CurrentBlock);
    });
}

// --- Palette editor -------------------------------------------------------------

QLineEdit* TfrmQuelmo::PaletteBox(int box) const {
    return txtPal[std::size_t(box - 1)];
}

std::uint8_t& TfrmQuelmo::PaletteByte(int box) {
    switch (box) {
    case 1:
        return TSADataFile.PaletteByte1;
    case 2:
        return TSADataFile.PaletteByte2;
    case 3:
        return TSADataFile.PaletteByte3;
    default:
        return TSADataFile.PaletteByte4;
    }
}

void TfrmQuelmo::ShowPalette(bool fillBoxes) {
    for (int k = 1; k <= 4; ++k) {
        const std::uint8_t number = PaletteByte(k);
        ImageView* swatch = imgPalette[std::size_t(k - 1)];
        swatch->SetBitmap(ComposeSwatch(NESColour(NESPalette, number)));
        swatch->setToolTip(PaletteHint(number));
    }
    if (fillBoxes)
        for (int k = 1; k <= 4; ++k)
            PaletteBox(k)->setText(QString::fromStdString(HexText(PaletteByte(k), 2)));
}

void TfrmQuelmo::txtPalKeyUp(int box) {
    Guarded([this, box] {
        const QString text = PaletteBox(box)->text();
        if (text.isEmpty())
            return;
        PaletteByte(box) = std::uint8_t(StrToInt("$" + text.toStdString()) & 0xFF);
        BuildPatternStrip(PatternStrip, TSADataFile, CurrentLevel, RomData, NESPalette);
        DrawPatternTable();
        ShowPalette(false);
        DrawTSABlock(CurrentBlock);
    });
}

} // namespace quelmo
