// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include <QFutureWatcher>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>

#include "app/Dialogs.h"
#include "app/WindowActions.h"
#include "check/DefinitionCheck.h"
#include "editor/DefinitionLookup.h"
#include "editor/EditorSettings.h"
#include "editor/EmulatorLauncher.h"
#include "editor/QuelmoDocument.h"
#include "render/BlockImage.h"
#include "render/Captions.h"
#include "tools/ToolEvent.h"

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSettings;
class QStatusBar;

namespace quelmo {

// Virtual key codes of the level keys, as FormKeyUp receives them.
inline constexpr int kVkPageUp = 33;
inline constexpr int kVkPageDown = 34;

class ImageView;
class ToolManager;
class ToolPalette;
struct RoomViewPointer;
class NumberedListModel;
class SheetDock;
class BytesDock;
class TileDock;
class PaletteBoxFilter;

// The main window: the editor's layout and its commands. Each command turns a
// widget event into one call on the document, and the views follow the
// document's signals. Its code, by what it does: the commands' table
// (WindowActionTable.cpp), the layout, panels and key preview
// (QuelmoLayout.cpp), files (QuelmoFiles.cpp), checks (QuelmoCheck.cpp),
// exports (QuelmoExport.cpp, QuelmoPatch.cpp, QuelmoTiled.cpp), rooms
// (QuelmoRooms.cpp), and the document's reactions and the views' events
// (Quelmo.cpp).
class TfrmQuelmo : public QMainWindow {
    Q_OBJECT
  public:
    explicit TfrmQuelmo(std::unique_ptr<Dialogs> dialogs, QWidget* parent = nullptr);
    ~TfrmQuelmo() override;

    // What File > Exit does; the default ends the application.
    void SetExitHandler(std::function<void()> handler) { exitHandler_ = std::move(handler); }

    // The editing state and every operation on it.
    QuelmoDocument& Document() { return *document_; }
    const QuelmoDocument& Document() const { return *document_; }

    // --- Reactions to the document ----------------------------------------
    void ShowGameName();
    void DrawPatternTable();
    void DrawTSABlock(std::int32_t block);
    void ShowPalette(bool fillBoxes);
    bool IsEditing() const { return document_->IsEditing(); }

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
    // The pointer and the keys of the pattern table and the block view go to
    // the tool in charge (Tools()): a click in the table picks its tile, one
    // on a block cell puts the picked tiles; Ctrl picks, Shift+drag in the
    // table picks a rectangle of tiles (put where it is released over the
    // block), Ctrl+Shift gives a block cell the current palette.
    void imgPatternTableMouseDown(int x, int y, Qt::KeyboardModifiers modifiers,
                                  Qt::MouseButton button = Qt::LeftButton);
    void imgPatternTableMouseUp(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                                Qt::MouseButton button = Qt::LeftButton);
    void imgTSABlockMouseDown(int x, int y, Qt::KeyboardModifiers modifiers,
                              Qt::MouseButton button = Qt::LeftButton);
    void imgTSABlockMouseUp(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                            Qt::MouseButton button = Qt::LeftButton);
    // A key for the block view while it has the focus: arrows move the cell
    // cursor, Enter and Space put the picked tiles there, [ and ] step the
    // picked tile (CellCursor). Says whether the key was one of these.
    bool imgTSABlockKeyDown(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    // The tools of the views, and which is chosen in each.
    ToolManager& Tools() { return *tools_; }
    // Edit > Copy Block, Paste Block and Fill Block with Tile.
    void actCopyBlockExecute();
    void actPasteBlockExecute();
    void actFillBlockExecute();
    void imgPatternTableMouseMove(int x, int y); // what is under the pointer
    void imgTSABlockMouseMove(int x, int y);
    // The block sheet: a click makes the block current, the pointer names it.
    // sheetBlocksClick goes to the block as the tools' Pick does.
    void sheetBlocksClick(std::int32_t block);
    void sheetBlocksMouseUp(std::int32_t block);
    void sheetBlocksMouseMove(std::int32_t block);
    // The room view (QuelmoRooms.cpp): its pointer goes to the tool in charge
    // (Tools()): a click makes the cell's block current, and the put tool
    // (Edit > Put Block in Rooms, or Alt held) puts the current block into
    // every cell a drag passes, as one undo step, across rooms side by side
    // too. The pointer names the cell; a block dropped from the sheet becomes
    // current and is put into the cell as one undo step. `shown` is the
    // room's place in the view (SheetDock::RoomShownAt).
    void roomCellsMouseDown(const RoomViewPointer& pointer);
    void roomCellsMouseUp(const RoomViewPointer& pointer);
    void roomCellsMouseDrag(const RoomViewPointer& pointer);
    void roomCellsPointerLost();
    void roomCellsMouseMove(int shown, int row, int column);
    void roomCellsDrop(std::int32_t block, int shown, int row, int column);
    void cmdNextRoomClick();     // wraps to room 0 after the last
    void cmdPreviousRoomClick(); // wraps to the last before room 0
    void cbRoomChange(int index);
    // View > Rooms (F3): the panel on its tab "Rooms".
    void actRoomsExecute();
    // Edit > Find Uses of Block (Ctrl+F): the next room cell, in room, row
    // and column order, that holds the current block, wrapping to the first;
    // the room shows with the cell framed, and the status bar says which use
    // of how many it is.
    void actFindUsesExecute();
    void actFindBlocksUsingTileExecute(); // QuelmoTiles.cpp
    // Edit > Find Bytes...: the place chosen shows in the bytes view.
    void actFindBytesExecute();
    // View > Zoom In (Ctrl+=), Zoom Out (Ctrl+-) and Actual Size (Ctrl+0): the
    // zoom of the view the panel shows (its current tab), a whole step
    // within 1x to 8x; Actual Size is 1x.
    void ZoomPanel(int steps);
    void ActualSizePanel();
    void actUndoExecute();
    void actRedoExecute();
    // File > Check Definition...: the findings for the open files.
    void actCheckDefinitionExecute();
    // File > New Definition...: a definition written from the dialog's
    // answers on the open ROM, then opened.
    void actNewDefinitionExecute();
    // File > Edit Definition...: the same dialog on the open definition;
    // only the values changed are written, in place, and it is opened again.
    void actEditDefinitionExecute();
    // File > Export Pattern Table... and Export Blocks...: the PNGs that
    // quelmo-cli render writes, at scale 1, to a file chosen in the save
    // dialog.
    void actExportPatternTableExecute();
    void actExportBlocksExecute();
    // File > Test in Emulator (F5): the image as edited, blocks written back,
    // goes to a fresh copy that the emulator of the preferences starts on;
    // the ROM file is not written. Without an emulator it says so and opens
    // the preferences, going on when they name one.
    void actTestInEmulatorExecute();
    // File > Export Patch...: an IPS or BPS patch (as the name chosen ends)
    // from an original to the image as edited, blocks written back. The
    // original is offered as the ROM file as last read or saved, a
    // remembered ROM whose CRC-32 is the definition's RomCRC32, or another
    // file chosen in the open dialog.
    void actExportPatchExecute();
    // File > Apply Patch...: an IPS or BPS patch applied to the image as
    // edited, as one undoable step; Save ROM then writes it.
    void actApplyPatchExecute();
    // File > Export Rooms as Tiled Map...: the level's rooms in one row, as
    // a TMX map (its tileset written beside it as NAME-blocks.png) or a CSV
    // grid, as the name chosen ends; what quelmo-cli export --rooms writes.
    void actExportTiledMapExecute();
    // File > Apply Tiled Map...: a .tmx or .csv map laid out so, written
    // into the level's rooms as one undoable step; Save ROM then writes it.
    void actApplyTiledMapExecute();
    // Edit > Preferences...: says whether OK stored new values.
    bool actPreferencesExecute();
    EmulatorLauncher& Emulator() { return *emulator_; }

    // Opens files as the two open commands would after their dialogs, errors
    // included. Each kind is remembered by the order: definition, then ROM.
    // Each says whether the file opened.
    bool OpenDefinitionFile(const QString& path);
    bool OpenRomFile(const QString& path);
    // Files dropped on the window: a .ini file is a definition, any other a
    // ROM; definitions open first, and a ROM that comes alone looks for its
    // definition (OpenLoneRom). Asks about unsaved changes first when `ask`
    // is set.
    void OpenFiles(const QStringList& paths, bool ask);
    // `quelmo [FILE [FILE]]`: sorted by kind as drops are. Two files of a
    // kind, or more than two, give the error box and a line on standard
    // error, and nothing opens.
    void OpenCommandLineFiles(const QStringList& paths);
    // Says on standard error and in an error box why the command line's files
    // were not opened.
    void ReportCommandLineError(const QString& error);
    // A ROM that comes without a definition: opened, then, when no
    // definition is open, the definition is looked for beside it, among the
    // remembered ones and by RomCRC32 (FindDefinitionFor) and opened; the
    // status bar names it. Without one, the empty window says how to open it.
    // The look runs on another thread, its result taken only while the ROM
    // is still open alone.
    void OpenLoneRom(const QString& path);
    // Whether OpenLoneRom is still looking for the definition.
    bool IsLookingForDefinition() const { return lookupWatcher_ != nullptr; }
    // File > Open Recent: asks about unsaved changes, then opens the pair;
    // a pair whose files are gone leaves the list, with a status message.
    void OpenRecentPair(const RecentPair& pair);
    // What Quelmo remembers between sessions (recent pairs, definitions by
    // ROM, the open dialogs' folders).
    EditorSettings Remembered() const { return EditorSettings(*settings_); }

    // The window's own shortcuts, which win over a text box's editing keys.
    QList<QKeySequence> WindowShortcuts() const;
    // A command of the window (WindowActionTable.cpp) or a menu, by its
    // object name; none for another name.
    QAction* Action(const char* name) const;
    QMenu* Menu(const char* name) const;

    // Whether the check of the last editing start is still running.
    bool IsCheckRunning() const { return checkWatcher_ != nullptr; }
    // Whether File > Check Definition is still checking.
    bool IsDefinitionCheckRunning() const { return definitionCheckWatcher_ != nullptr; }

  signals:
    // The check of the last editing start is done, and its summary (if any)
    // is in the status bar.
    void CheckFinished();
    // File > Check Definition is done: its findings were shown, or dropped
    // when an editing start came first.
    void DefinitionCheckFinished();
    // The window's first frame is painted (and posted events since handled).
    void FirstFramePainted();

  protected:
    void closeEvent(QCloseEvent* event) override; // FormClose
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildLayout(); // QuelmoLayout.cpp
    void BuildMenu();   // QuelmoLayout.cpp
    // What the first frame does not show waits until it is painted.
    void AfterFirstPaint();      // QuelmoLayout.cpp
    void FitPatternTableLabel(); // QuelmoLayout.cpp
    void MakeEditingControls();  // QuelmoLayout.cpp: all that shows once editing starts
    void ConnectSheets();        // QuelmoLayout.cpp: to the panel's contents, once made
    void MakeTilesPanel();       // QuelmoTiles.cpp: the tiles' panel, tabbed with the sheet's
    void ConnectTiles();         // QuelmoTiles.cpp: to the tiles' panel's contents, once made
    void RememberTilesState(QSettings& settings) const;
    bool TilesInFront() const; // the tiles' panel shows, and is what the zoom is for
    // QuelmoTiles.cpp: the commands on the tiles selected in the tiles'
    // panel, while it has the keyboard. Each change is one undo step.
    enum class TileChange {
        FlipHorizontally,
        FlipVertically,
        Rotate,
        ShiftLeft,
        ShiftRight,
        ShiftUp,
        ShiftDown
    };
    bool TilesFocused() const;
    void CopyTiles(bool cut);
    void PasteTiles();
    void ChangeTiles(TileChange change);
    // The window's place and size and the panel (shown or hidden, its
    // place) as the last run left them, and kept so for the next run as the
    // window closes or goes.
    void RestoreWindowState(); // QuelmoLayout.cpp
    // Without a panel docked the window is the editor's size and no other;
    // with one it can be resized, every pixel beyond the editor's going to
    // the panels (QuelmoLayout.cpp).
    void FitWindowToPanels();
    // Every panel's dock: the block sheet's, the rooms', the bytes', in the
    // order they were made.
    std::vector<QDockWidget*> Panels() const;
    // The docks' tab bars raise a tab that a drag hovers over (QuelmoLayout.cpp).
    void ChangeTabsOnDrag();
    void RememberWindowState(); // QuelmoLayout.cpp
    // The status bar's own text (the ROM's name), and its tooltip: the
    // message shown, or that text.
    void ShowStatusPanel(const QString& text); // QuelmoLayout.cpp
    void ShowStatusTip();                      // QuelmoLayout.cpp
    void ConnectDocument();
    void OnEditingStarted();
    void ShowBlockNumber();
    void SetBlockLabel();
    void ShowBlockLabelAndList();
    QLineEdit* PaletteBox(int box) const;
    // With unsaved changes, asks whether to save them first: the ROM's, then,
    // when the definition is to be left, the palette's. True when the caller
    // may go on: nothing to save, Discard, or Save that succeeded, for each.
    enum class Leaving { Window, Rom, Definition };
    bool MayDiscardChanges(Leaving leaving);
    bool SaveRomReporting();
    bool SavePaletteReporting();
    // Runs the ROM save (or the overwrite) with its file work on another
    // thread. Meanwhile the event loop goes on, the status bar says the ROM
    // is being saved under a busy cursor, and the window takes no input: a
    // close waits for the end of the save. Returns what FinishRomSave says.
    SaveOutcome SaveRomInBackground(bool overwrite);
    // After an editing start: the error and warning counts in the status bar
    // for a while, when the check finds at least one error or names another
    // ROM, after how the definition was found. The check runs off the GUI
    // thread; a newer editing start discards an older result.
    void StartCheckSummary();
    // After a definition failed to open: the place of its first malformed
    // value in the status bar, once its check (off the GUI thread) is done,
    // and File > Check Definition checks that file until editing starts.
    void StartUnloadedSummary();
    void CheckUnloadedDefinition(); // File > Check Definition of that file
    // The definition hint of the empty window, for the ROM `romName`, which
    // the status bar repeats; hidden, the bar says no ROM is loaded until
    // editing starts.
    void ShowDefinitionHint(const QString& romName);
    void HideDefinitionHint();
    void ShowRecentPairs(); // fills File > Open Recent
    // The window's commands, each declared once (WindowActionTable.cpp).
    static std::vector<ActionRow> ActionTable();
    QAction* UndoStackAction(bool undo); // the stack's undo or redo action
    ActionState CurrentActionState() const;
    // Every command's enabled, shown and ticked state, as the state now is.
    void UpdateActions();
    void actPaletteExecute(int palette);
    void actGiveBlockPaletteExecute();
    void actGiveQuarterPaletteExecute(int quarter); // 0..3: top left, top right, bottom left, right
    template <typename F> void Guarded(F&& command);
    // Before `path` opens: when a save that did not finish left a copy of it,
    // asks whether to restore the file from it, delete it, or keep both.
    void OfferKeptCopy(const QString& path);

    QuelmoDocument* document_ = nullptr;
    std::unique_ptr<Dialogs> dialogs_;
    WindowActions actions_;
    QMenu* fileMenu_ = nullptr; // whose disabled items' tips eventFilter shows
    std::unique_ptr<QSettings> settings_;
    EmulatorLauncher* emulator_ = nullptr;
    QString foundNote_; // how the definition being opened was found, for the status bar
    // The definition that failed to open last, for File > Check Definition;
    // empty once editing starts.
    QString unloadedDefinition_;
    std::function<void()> exitHandler_;
    bool centred_ = false;
    bool resizable_ = false;                 // a panel is docked: FitWindowToPanels
    bool stateRemembered_ = false;           // RememberWindowState ran: the window closed
    bool painted_ = false;                   // the first frame was painted
    NumberedListModel* blockList_ = nullptr; // the entries of cbBlock
    std::vector<QWidget*> editingControls_;  // MakeEditingControls's, hidden until editing starts
    bool saving_ = false;                    // SaveRomInBackground runs
    bool closeAfterSave_ = false;            // the window was closed meanwhile
    bool exitConfirmed_ = false;             // Exit asked already; closing asks no more
    // The view under the pointer and where in it (pixels of the pattern
    // table or the block view, a block of the sheet, a room cell's row and
    // column), so that an edit, undo or redo can say anew what is there.
    struct Hover {
        enum class View { PatternTable, Block, Sheet, Room } view;
        int x = 0;
        int y = 0;
        int shown = 0; // a room cell's room, by its place in the view
    };
    std::optional<Hover> hover_;
    void RefreshHover();
    void HoverLeft(ToolView view); // the pointer left a view, or is over nothing in it
    // A refusal in the status bar, until a later edit succeeds.
    void ShowRefusal(const QString& text);
    QString refusal_;
    ToolManager* tools_ = nullptr;
    ToolPalette* toolPalette_ = nullptr;  // the tools' row under the block
    ToolPalette* pixelPalette_ = nullptr; // the pixel tools, beside it
    // An event of the pattern table or the block view, at its pixel (x, y).
    ToolEvent ImageEvent(ToolView view, int x, int y, Qt::KeyboardModifiers modifiers,
                         Qt::MouseButton button) const;
    // What the tools say of the place under the pointer, in the status bar.
    void ShowHoverText(const ToolEvent& event);
    ToolEvent RoomEvent(const RoomViewPointer& pointer) const;
    bool typingColour_ = false; // a palette box's edit is on its way: the box keeps its text
    void ShowCellCursor();
    // The use Find Uses of Block showed last; the next search goes on after it.
    struct ShownUse {
        std::int32_t block = 0;
        BlockUse use;
    };
    std::optional<ShownUse> shownUse_;
    // The tiles no block uses, counted again only when cells change: the
    // pattern table is drawn again on every pixel of a stroke.
    std::bitset<256> unusedTiles_;
    // The check of the last editing start, while it runs.
    // What the status bar says of a check: its error counts and whether the
    // definition names another ROM.
    struct CheckCounts {
        FindingCounts counts;
        bool otherRom = false;
    };
    // What the check's thread found: the counts, and the ROM file's CRC-32,
    // under which the definition is remembered (each none when a file could
    // not be read again).
    struct CheckSummary {
        std::optional<CheckCounts> check;
        FindingPlace firstError; // of a definition that did not open
        std::optional<std::uint32_t> romCrc;
    };
    QFutureWatcher<CheckSummary>* checkWatcher_ = nullptr;
    // The lone ROM's definition being looked for, and the ROM it is for.
    QFutureWatcher<std::optional<FoundDefinition>>* lookupWatcher_ = nullptr;
    QString lookupRom_;
    QFutureWatcherBase* definitionCheckWatcher_ = nullptr; // File > Check Definition, while it runs
    // Stop the checks whose results are no longer wanted: the summary's at
    // the next start of one, File > Check Definition's at an editing start,
    // and both when the window goes, so that the process ends at once.
    std::stop_source summaryStop_;
    std::stop_source definitionCheckStop_;
    std::stop_token NewSummaryStop();
    int editingStarts_ = 0; // counts editing starts, so a check can tell it is stale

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
    QLabel* lblDefinitionHint = nullptr; // centred in the empty window
    SheetDock* dckSheets = nullptr;      // the block sheet's panel, owning the rooms'
    BytesDock* dckBytes = nullptr;       // the ROM's bytes around the current place
    TileDock* dckTiles = nullptr;        // the pattern table's tiles, to draw on
    int tileUnderPointer_ = -1; // in the tiles' panel, where a paste goes without a selection

  private:
    // Edit > Put Block in Rooms, which the room view's tool follows; the
    // commands are found by name (Action).
    QAction* actPutBlockInRooms = nullptr;
    PaletteBoxFilter* paletteFilter_ = nullptr;
    // The key release the filter took last, and the control it has reached.
    struct SeenRelease {
        const QKeyEvent* event = nullptr;
        QPointer<QWidget> at;
        int key = 0;
        quint64 timestamp = 0;
    } release_;
};

} // namespace quelmo
