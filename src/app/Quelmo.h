#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include <QMainWindow>
#include <QString>

#include "app/Dialogs.h"
#include "definitions/Definition.h"
#include "nes/Bitmap32.h"
#include "nes/NesPalette.h"
#include "rom/BlockTable.h"
#include "rom/RomImage.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;

namespace quelmo {

class ImageView;
class PaletteBoxFilter;

// The main window: the editor's layout, its commands, and the editing state.
class TfrmQuelmo : public QMainWindow {
    Q_OBJECT
  public:
    explicit TfrmQuelmo(std::unique_ptr<Dialogs> dialogs, QWidget* parent = nullptr);
    ~TfrmQuelmo() override;

    // What File > Exit does; the default ends the application.
    void SetExitHandler(std::function<void()> handler) { exitHandler_ = std::move(handler); }

    // --- Editing state -------------------------------------------------
    QString DefinitionFileName; // the definition last opened successfully
    QString RomFileName;        // the ROM last opened successfully; Save ROM writes here
    std::int32_t CurrentLevel = 0;
    TSADataFileStr TSADataFile;
    RomImage RomData;
    BlockTable TSABlocks;
    NESPaletteTable NESPalette{};
    std::int32_t CurrentBlock = 0;
    std::int32_t SelectedTile = 0;
    std::unique_ptr<Bitmap32> PatternStrip;
    int HighlightX = 0;
    int HighlightY = 0;

    // --- Operations ----------------------------------------------------
    void StartEditing();
    void ShowGameName();
    void DrawPatternTable();
    void DrawTSABlock(std::int32_t block);
    void ShowPalette(bool fillBoxes);
    bool EditingStarted() const;

    // --- Commands (each shows its errors in the error box) --------------
    void actOpenTSADefFilesExecute();
    void actOpenROMExecute();
    void actSaveROMExecute();
    void actShowAboutFormExecute();
    void mnuSaveCurrentPaletteConfigClick();
    void mnuExitClick();
    void cmdNextClick();
    void cmdPreviousBlockClick();
    void cbBlockChange(int index);
    void FormKeyUp(int keyCode);
    void txtPalKeyUp(int box); // box 1..4
    void imgPatternTableMouseUp(int x, int y);
    void imgTSABlockMouseUp(int x, int y);

    // The window's own shortcuts, which win over a text box's editing keys.
    QList<QKeySequence> WindowShortcuts() const;

  protected:
    void closeEvent(QCloseEvent* event) override; // FormClose
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildLayout();
    void BuildMenu();
    void ShowBlockNumber();
    void SetBlockLabel();
    void ShowBlockLabelAndList();
    void StoreBlocks();
    QLineEdit* PaletteBox(int box) const;
    std::uint8_t& PaletteByte(int box);
    template <typename F> void Guarded(F&& command);

    std::unique_ptr<Dialogs> dialogs_;
    std::function<void()> exitHandler_;
    bool centred_ = false;

  public:
    // --- Controls, named as the layout names them ------------------------
    QWidget* ClientArea = nullptr;
    QLabel* lblGameName = nullptr;
    QLabel* lblTSABlock = nullptr;
    QLabel* lblPatternTable = nullptr;
    ImageView* imgTSABlock = nullptr;
    ImageView* imgPatternTable = nullptr;
    QPushButton* cmdPreviousBlock = nullptr;
    QComboBox* cbBlock = nullptr;
    QPushButton* cmdNext = nullptr;
    std::array<ImageView*, 4> imgPalette{};
    std::array<QLineEdit*, 4> txtPal{};
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanel = nullptr;

    QMenu* mnuFile = nullptr;
    QMenu* mnuTools = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuOpenTSADefinitionFile = nullptr;
    QAction* mnuOpenROM = nullptr;
    QAction* mnuSaveROM = nullptr;
    QAction* mnuSaveCurrentPaletteConfig = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuSetCurrentPalette = nullptr;
    QAction* mnuSetPaletteFile = nullptr;
    QAction* mnuAbout = nullptr;

    QAction* actShowAboutForm = nullptr;
    QAction* actOpenTSADefFiles = nullptr;
    QAction* actOpenROM = nullptr;
    QAction* actSaveROM = nullptr;

  private:
    PaletteBoxFilter* paletteFilter_ = nullptr;
};

// Definition names are bytes: shown as UTF-8 when they are valid UTF-8,
// otherwise as Windows-1252.
QString DecodeName(const std::string& bytes);

// Upper-case hex, at least two digits: block 10 is "0A".
QString BlockNumberText(std::int32_t block);

} // namespace quelmo
