#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QUndoStack>

#include "definitions/Definition.h"
#include "nes/Bitmap32.h"
#include "nes/NesPalette.h"
#include "rom/BlockTable.h"
#include "rom/RomImage.h"

class QFileSystemWatcher;

namespace quelmo {

// What SaveRom did.
enum class SaveOutcome {
    Saved,         // the user's changes are in the file
    ChangedOnDisk, // nothing written: the file changed where the user did, or in size
};

// The editing state of one definition and one ROM, and every operation on it.
// Each operation is a whole step: it either succeeds, or raises QuelmoError
// (or std::bad_alloc) and leaves the document exactly as it was, except where
// its comment says otherwise. A signal tells what must be shown anew.
class QuelmoDocument : public QObject {
    Q_OBJECT
  public:
    explicit QuelmoDocument(QObject* parent = nullptr);
    ~QuelmoDocument() override;

    // --- State ----------------------------------------------------------
    const QString& DefinitionFileName() const { return definitionFileName_; }
    const QString& RomFileName() const { return romFileName_; }
    const TSADataFileStr& TSADataFile() const { return definition_; }
    const RomImage& RomData() const { return rom_; }
    const BlockTable& TSABlocks() const { return blocks_; }
    const NESPaletteTable& NESPalette() const { return palette_; }
    // The decoded tiles of the current pattern table; null before editing
    // starts and after ReleasePatternStrip.
    const Bitmap32* PatternStrip() const { return strip_.get(); }
    std::int32_t CurrentLevel() const { return currentLevel_; }
    std::int32_t CurrentBlock() const { return currentBlock_; }
    std::int32_t SelectedTile() const { return selectedTile_; }
    // The pixel corner of the selection frame in the 128 x 128 pattern table.
    int HighlightX() const { return highlightX_; }
    int HighlightY() const { return highlightY_; }
    // Editing starts once both files are open.
    bool IsEditing() const { return editing_; }
    // The current block count (0 when there is no table).
    std::int32_t BlockCount() const;
    // PaletteByte1..4 of the definition; box is 1..4.
    std::uint8_t PaletteByte(int box) const;
    // Whether the image, with the blocks written back, differs from the
    // bytes last read from or saved to the ROM file. Bytes are compared, so
    // an edit that is undone is no change.
    bool IsModified() const { return modified_; }
    // The CRC-32 of the ROM file's bytes as last read or saved.
    std::uint32_t RomFileCrc32() const;
    // Whether the four palette bytes differ from those last read from or
    // saved to the definition file.
    bool IsPaletteModified() const;
    // The cell edits; cleared by opening either file.
    QUndoStack& UndoStack() { return undoStack_; }

    // --- Files ----------------------------------------------------------
    // Reads the definition and, when a ROM is open, starts editing with it.
    // All of it is one transaction: on any error nothing changes, the file
    // name included. A file that does not exist gives every key its default,
    // and Notice says so.
    void OpenDefinition(const QString& path);
    // Reads the ROM and, when a definition is open, starts editing with it;
    // one transaction, as OpenDefinition.
    void OpenRom(const QString& path);
    // Writes the blocks back, then re-reads the ROM file. When its size, and
    // its bytes at every position the user changed (where the image differs
    // from the bytes last read or saved), are still those last read or saved,
    // the user's changed bytes are written onto the file's current content,
    // which the document then holds. Otherwise nothing is written and
    // ChangedOnDisk is returned: the caller asks, then calls OverwriteRom or
    // ReloadRom. On a failed write the file on disk is left as it was.
    SaveOutcome SaveRom();
    // Writes the whole image over the ROM file, whatever the file holds now.
    void OverwriteRom();
    // Reads the ROM file again, dropping the unsaved edits; the level, block,
    // picked tile and palette are kept. On an error nothing changes.
    void ReloadRom();
    // Writes the palette bytes that differ from those last read or saved into
    // the definition file; the file's other entries are left as they are on
    // disk. On an error they still count as unsaved.
    void SavePaletteConfig();
    // Looks at both files on disk, as a change the watcher reports does: a
    // ROM with no unsaved edits is reloaded, a definition with no unsaved
    // palette change is re-read, each keeping the place; otherwise Notice
    // says the file changed. Called on every change the watcher sees.
    void CheckFilesOnDisk();

    // --- Navigation -----------------------------------------------------
    // Each move writes every block of the table back into the ROM image.
    void NextBlock();     // wraps to 0 after the last
    void PreviousBlock(); // wraps to the last before 0
    // Shows `block`; does nothing without blocks or for a negative number.
    void SelectBlock(std::int32_t block);
    // With levels in use: writes the blocks back, then switches to the next
    // (previous) level, wrapping, and shows its block 0. A switch that fails
    // keeps the current level; the write-back stays.
    void NextLevel();
    void PreviousLevel();
    // Goes to `level` (0..NumberOfLevels - 1; 0 without levels) as opening
    // the files there would: the blocks are written back, then the level's
    // blocks are read, block 0 is shown and the tiles are decoded afresh, so
    // no slot keeps another level's pixels. Clears the undo history. Before
    // editing starts, does nothing. A level that fails to load changes
    // nothing but the write-back.
    void OpenLevel(std::int32_t level);
    // Writes every block of the current table back into the ROM image.
    void StoreBlocks();
    // Goes to what a finding of the check names: `level`, when levels are in
    // use and it is one of them, as a level switch does; then the first block
    // of the current table with a cell at `romPosition`. A part that is absent
    // or names nothing leaves the level or the block as it is. A level switch
    // that fails keeps the current level.
    void GoToPlace(std::optional<std::int32_t> level, std::optional<std::int64_t> romPosition);

    // --- Editing --------------------------------------------------------
    // Picks tile 0..255 and moves the selection frame onto it.
    void SelectTile(int tile);
    // Puts the picked tile into a cell of the current block, as an undoable
    // edit; a cell outside the block, no current block, or a cell that
    // already holds the tile changes nothing and records nothing.
    void SetCell(int row, int column);
    // Goes to `level` and `block` (writing back as a level switch or a block
    // step does), then sets the cell. What undo and redo call; not recorded.
    void WriteCell(std::int32_t level, std::int32_t block, int row, int column, std::uint8_t tile);
    // Sets PaletteByte1..4 and decodes the tiles again in the new colours.
    void SetPaletteByte(int box, std::uint8_t colourNumber);
    // Sets all four palette bytes at once; while editing, the tiles are
    // decoded again, once.
    void SetPalette(const std::array<std::uint8_t, 4>& colourNumbers);
    // Puts `blocks` in place of every block of the current table, as applying
    // an imported table does; they must be as many as the table's, of its
    // shape, else "Range check error" is raised and nothing changes. Not
    // recorded: the undo history is cleared.
    void ReplaceBlocks(BlockTable blocks);

    // Frees the decoded tiles (the window does so as it closes).
    void ReleasePatternStrip();

  signals:
    // Editing (re)started: everything is new.
    void EditingStarted();
    // Another level is current, with its block 0, tiles and block list.
    void LevelChanged(int level);
    // Another block is current.
    void BlockChanged(int block);
    // A cell of the current block changed.
    void BlockEdited(int block);
    // The picked tile changed.
    void TileSelected(int tile);
    // A palette byte changed and the tiles were decoded again.
    void PaletteChanged();
    // The ROM gained or lost unsaved changes.
    void ModifiedChanged(bool modified);
    // A line for the status bar, such as "NAME changed on disk and was reloaded".
    void Notice(const QString& text);
    // A file changed on disk could not be read again; the state is kept.
    // Told once until a read or save succeeds.
    void ReloadFailed(const QString& error);

  private:
    struct EditingState;
    // Everything editing needs, built aside from the given inputs; raises on
    // any error and changes nothing.
    // `freshTiles`: decode into a blank strip rather than over the current one.
    EditingState StartEditing(const TSADataFileStr& definition, const RomImage& rom,
                              std::int32_t level, bool freshTiles = false) const;
    void Adopt(EditingState&& state);
    void SwitchLevel(std::int32_t level);
    void ShowBlock(std::int32_t block);
    void UpdateModified();
    void Restart(EditingState&& state, std::int32_t block, int tile);
    void OpenDefinitionFile(const QString& path);
    void WatchFiles();
    void CheckRomOnDisk();
    void CheckDefinitionOnDisk();
    void TellReloadFailed(const std::exception& error);

    QString definitionFileName_;
    QString romFileName_;
    TSADataFileStr definition_;
    RomImage rom_;
    BlockTable blocks_;
    NESPaletteTable palette_{};
    std::unique_ptr<Bitmap32> strip_;
    std::int32_t currentLevel_ = 0;
    std::int32_t currentBlock_ = 0;
    std::int32_t selectedTile_ = 0;
    int highlightX_ = 0;
    int highlightY_ = 0;
    bool editing_ = false;
    RomImage savedRom_; // the bytes last read from or saved to the ROM file
    std::array<std::uint8_t, 4> savedPalette_{}; // as last read from or saved to the definition
    bool modified_ = false;
    // The ROM changed on disk in a way no reload took in: the next save asks.
    bool romChangedOnDisk_ = false;
    bool reloadFailureTold_ = false;
    QFileSystemWatcher* watcher_ = nullptr;
    QUndoStack undoStack_;
};

} // namespace quelmo
