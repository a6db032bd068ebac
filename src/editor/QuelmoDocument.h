// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QUndoStack>

#include "definitions/Definition.h"
#include "editor/BlockClipboard.h"
#include "editor/DocumentChange.h"
#include "editor/FileWatch.h"
#include "nes/Bitmap32.h"
#include "nes/NesPalette.h"
#include "render/BlockImage.h"
#include "render/RoomImage.h"
#include "rom/Attributes.h"
#include "rom/BlockTable.h"
#include "rom/RomImage.h"
#include "rom/Rooms.h"
#include "rom/SavedBytes.h"

namespace quelmo {

// Where a change is, for its undo and redo to show it there: a level, and
// there a block, a room or a palette (0..3).
struct Place {
    std::int32_t level = 0;
    std::optional<std::int32_t> block;
    std::optional<std::int32_t> room;
    std::optional<int> palette;

    static Place OfBlock(std::int32_t level, std::int32_t block) {
        Place place;
        place.level = level;
        place.block = block;
        return place;
    }
    static Place OfRoom(std::int32_t level, std::int32_t room) {
        Place place;
        place.level = level;
        place.room = room;
        return place;
    }
    static Place OfPalette(std::int32_t level, int palette) {
        Place place;
        place.level = level;
        place.palette = palette;
        return place;
    }
};

// A cell of a block, and the tile it is to hold.
struct CellValue {
    int row = 0;
    int column = 0;
    std::uint8_t tile = 0;
};

// A cell of a room, and the block number it is to hold.
struct RoomCellValue {
    std::int32_t room = 0;
    int row = 0;
    int column = 0;
    std::uint8_t block = 0;
};

// What image bytes written at once hold: it says what is read and shown
// again after them.
enum class ImageData {
    Attribute, // the attribute byte of the current block
    Colour,    // colours of the current palette
    Any,       // bytes of any kind, as a patch writes: everything is read again
};

// The rooms of one level.
struct LevelRooms {
    std::int32_t level = 0;
    RoomLayout layout;
};

// A room cell of a level that holds a block.
struct BlockUse {
    std::int32_t level = 0;
    RoomCellPlace place;
    bool operator==(const BlockUse&) const = default;
};

// A use as Find Uses steps to it: use `number` (from 1) of `count`.
struct FoundUse {
    BlockUse use;
    std::size_t number = 0;
    std::size_t count = 0;
};

// What SaveRom did.
enum class SaveOutcome {
    Saved,         // the user's changes are in the file
    ChangedOnDisk, // nothing written: the file changed where the user did, or in size
};

// A save of the ROM file, cut where the file's work can go to another
// thread: QuelmoDocument::BeginRomSave and FinishRomSave run on the
// document's thread, RunRomSave anywhere, as it touches no document.
struct RomSaveJob {
    QString fileName;
    std::shared_ptr<const RomImage> image;
    // Where the image differs from the file as last read or saved, with the
    // file's byte there, in increasing order.
    std::vector<ChangedByte> changes;
    bool overwrite = false; // the whole image, whatever the file holds
};

struct RomSaveResult {
    SaveOutcome outcome = SaveOutcome::ChangedOnDisk;
    std::optional<RomImage> merged; // the file's new content, when it is not the image
    bool clash = false;             // another program's byte was left out for the user's
    bool overwrite = false;
    std::exception_ptr error; // raised again by FinishRomSave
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
    const RomImage& RomData() const { return *image_; }
    // The image as it is now, for reading on another thread: an edit made
    // meanwhile goes to a copy, so what the holder sees never changes.
    std::shared_ptr<const RomImage> RomSnapshot() const { return image_; }
    const BlockTable& TSABlocks() const { return blocks_; }
    const NESPaletteTable& NESPalette() const { return palette_; }
    // The decoded tiles of the current pattern table; null before editing
    // starts and after ReleasePatternStrip.
    const Bitmap32* PatternStrip() const { return strip_.get(); }
    std::int32_t CurrentLevel() const { return currentLevel_; }
    std::int32_t CurrentBlock() const { return currentBlock_; }
    std::int32_t SelectedTile() const { return selectedTile_; }
    // The picked tiles, a rectangle of the pattern table's grid with
    // SelectedTile at its top left: 1 x 1 after a single pick.
    int SelectionColumns() const { return selectionColumns_; }
    int SelectionRows() const { return selectionRows_; }
    // Editing starts once both files are open.
    bool IsEditing() const { return editing_; }
    // The current block count (0 when there is no table).
    std::int32_t BlockCount() const;
    // What palette box 1..4 shows: PaletteByte1..4 of the definition, or,
    // with game palettes, colours 0..3 of the current palette as the ROM
    // image holds them.
    std::uint8_t PaletteByte(int box) const;

    // --- Game palettes ----------------------------------------------------
    // Whether the current table has game palettes (BackgroundPaletteLocation)
    // and attribute bytes (AttributeLocation); both false before editing.
    bool HasGamePalettes() const;
    bool HasAttributes() const;
    // The current palette, 0..3; always 0 without game palettes.
    int CurrentPalette() const { return currentPalette_; }
    // The strips the table's blocks are drawn from, by palette, and the
    // palettes of a block's cells: what ComposeBlock, DrawBlock and
    // ComposeBlockSheet take to draw block `block` as the game shows it.
    PaletteStrips BlockStrips() const { return StripsFor(gameStrips_, strip_.get()); }
    CellPalettes BlockPalettes(std::int32_t block) const;
    // The ROM position of block `block`'s attribute byte, or nothing.
    std::optional<std::int64_t> AttributePositionOf(std::int32_t block) const;
    // The ROM position of colour 0..3 of game palette 0..3, or nothing
    // without game palettes.
    std::optional<std::int64_t> ColourPosition(int palette, int colour) const;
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
    // SaveRom (or, with `overwrite`, OverwriteRom) in its three steps. Begin
    // writes the blocks back and returns the job, or nothing when the save
    // must ask first (ChangedOnDisk). From Begin to Finish the document must
    // not be edited; the file watch's looks wait for Finish.
    std::optional<RomSaveJob> BeginRomSave(bool overwrite);
    [[nodiscard]] static RomSaveResult RunRomSave(RomSaveJob job);
    SaveOutcome FinishRomSave(RomSaveResult&& result);
    bool IsSaving() const { return saving_; }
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
    // says the file changed.
    void CheckFilesOnDisk();
    // As CheckFilesOnDisk, for each change the watcher sees, but the ROM is
    // read and compared on another thread. What that finds is taken in only
    // if the image and the file's known content are still those it compared
    // (no edit, no open, reload or save came meanwhile); otherwise, and when
    // this is called again meanwhile, it looks again.
    void LookAtFilesOnDisk();
    // Whether such a look at the ROM is under way.
    bool IsLookingAtRom() const { return lookedAtImage_ != nullptr; }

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
    // Picks the rectangle of tiles that two corner tiles (0..255, in either
    // order) span in the 16 x 16 grid: SelectedTile is its top-left tile and
    // the frame covers it all.
    void SelectTiles(int cornerTile, int otherCornerTile);
    // Puts the picked tiles into the current block with their top-left tile
    // at cell (row, column), clipped at the block's edges. A single tile goes
    // as SetCell puts it; a rectangle is one undoable step ("Put 2x2 Tiles",
    // with the size put). Nothing changes or is recorded for a cell outside
    // the block, without a current block, or when the cells hold those tiles.
    void PutTiles(int row, int column);
    // Picks the tile cell (row, column) of the current block holds, as
    // SelectTile does; a cell whose ROM position lies outside the file picks
    // tile 0. Writes nothing. A cell outside the block picks nothing.
    void PickCellTile(int row, int column);
    // Puts the picked tile into every cell of the current block: one
    // undoable step; nothing is recorded when every cell holds it already.
    void FillBlock();
    // The current block's cells and, when the table has attribute bytes and
    // the block's lies inside the image, its attribute byte. Nothing without
    // a current block.
    std::optional<BlockClip> CopyBlock() const;
    // Gives the current block the clip's cells and, when the clip has an
    // attribute and the table has attribute bytes, that attribute: one
    // undoable step ("Paste Block"). A clip of another shape, no current
    // block, or a clip the block matches already changes and records nothing.
    void PasteBlock(const BlockClip& clip);
    // Puts the picked tile into a cell of the current block, as an undoable
    // edit; a cell outside the block, no current block, or a cell that
    // already holds the tile changes nothing and records nothing.
    void SetCell(int row, int column);
    // Sets PaletteByte1..4 and decodes the tiles again in the new colours.
    // With game palettes, changes colour box - 1 of the current palette in
    // the ROM image instead, as an undoable step (a byte outside the image
    // changes nothing).
    void SetPaletteByte(int box, std::uint8_t colourNumber);
    // Sets all four palette bytes at once; while editing, the tiles are
    // decoded again, once.
    void SetPalette(const std::array<std::uint8_t, 4>& colourNumbers);
    // Puts `blocks` in place of every block of the current table, as applying
    // an imported table does; they must be as many as the table's, of its
    // shape, else "Range check error" is raised and nothing changes. Not
    // recorded: the undo history is cleared.
    void ReplaceBlocks(BlockTable blocks);
    // The ROM file's content as last read or saved.
    [[nodiscard]] RomImage RomFileContent() const;

    // Makes palette 0..3 current: the pattern table and the palette boxes
    // show it. Without game palettes, does nothing.
    void SelectPalette(int palette);
    // Gives the palette `palette` to cell (row, column) of the current block:
    // with Palette, bits 1-0 of its attribute byte (the whole block); with
    // Quadrants, the pair of the cell's quarter. One undoable step; nothing
    // changes or is recorded without an attribute byte inside the image, for
    // a cell outside the block, or when the byte already says so.
    void SetCellPalette(int row, int column, int palette);
    // As SetCellPalette, for every cell of the current block at once.
    void SetBlockPalette(int palette);

    // Puts the given bytes into the attribute bytes of the current table's
    // blocks (entry b for block b; nothing leaves a byte as it is) and, when
    // given, the game's 16 colours, as applying an imported table does.
    // Bytes outside the image are skipped, as palette steps skip them.
    // Without attributes (or game palettes) those parts change nothing. Not
    // recorded: the undo history is cleared.
    void ReplaceGamePalettes(const std::vector<std::optional<std::uint8_t>>& attributes,
                             const std::optional<BackgroundPalettes>& palettes);

    // --- Rooms ------------------------------------------------------------
    // Whether the current table has rooms (RoomLocation); false before
    // editing. Rooms are read from and written to the ROM image directly.
    bool HasRooms() const { return editing_ && roomLayout_.has_value(); }
    // The current table's room layout, or nothing without rooms.
    const std::optional<RoomLayout>& Rooms() const { return roomLayout_; }
    // 0 without rooms.
    std::int32_t RoomCount() const { return HasRooms() ? roomLayout_->Count : 0; }
    int RoomWidth() const { return HasRooms() ? roomLayout_->Width : 0; }
    int RoomHeight() const { return HasRooms() ? roomLayout_->Height : 0; }
    // The room shown; 0 after editing starts and after a level switch.
    std::int32_t CurrentRoom() const { return currentRoom_; }
    // Shows room `room` (emits RoomChanged); a room the table lacks changes
    // nothing.
    void SelectRoom(std::int32_t room);
    // The block number in a cell of a room; -1 outside the file, and for a
    // room or cell the table lacks.
    int RoomCellBlock(std::int32_t room, int row, int column) const;
    // The file position of a cell of a room (it may lie outside the file);
    // -1 without rooms.
    std::int64_t RoomCellPosition(std::int32_t room, int row, int column) const;
    // Room `room`'s cells, ReadRoom's way: row by row, -1 outside the file.
    std::vector<int> RoomCells(std::int32_t room) const;
    // Puts the current block's number into a cell of a room, as an undoable
    // step. Nothing changes or is recorded for a cell outside the room or the
    // file, a block number above 255 (a cell is one byte), or a cell that
    // already holds it. Puts of one nonzero `stroke` (the caller numbers its
    // strokes) grow one step, as a drag paints; 0 is a put of its own.
    void PutBlockInRoom(std::int32_t room, int row, int column, std::uint64_t stroke = 0);
    // How often each block of the current table is used by the rooms of
    // UsageLevels, kept up to date; empty without rooms.
    const BlockUsage& Usage() const { return usage_; }
    // The levels whose rooms Usage counts, by level: the current one and,
    // with levels in use, every other whose table is the same bytes
    // (LevelsShareTable) and whose rooms lie elsewhere. Empty without rooms.
    const std::vector<LevelRooms>& UsageLevels() const { return roomLevels_; }
    // How many of UsageLevels have rooms using `block`.
    std::uint32_t LevelsUsing(std::int32_t block) const;
    // The use of `block` after `after` in level, room, row and column order
    // over UsageLevels, wrapping to the first (the first of all without
    // `after`); nothing when no room uses the block. Builds no list.
    std::optional<FoundUse> NextUse(std::int32_t block, std::optional<BlockUse> after) const;
    // Shows a use: its level (as a level switch does, `block` staying
    // current) and its room.
    void GoToUse(std::int32_t block, const BlockUse& use);
    // Every room cell holding `block`, room by room, each row by row.
    std::vector<RoomCellPlace> FindUses(std::int32_t block) const;
    // The rooms using each block of the current table (RoomsUsingBlocks).
    std::vector<std::vector<std::int32_t>> RoomsUsingEachBlock() const;
    // Puts `rooms` (room by room, each row by row) into the rooms of the
    // current table, as applying an imported table does; a cell left empty,
    // or outside the file, stays as it is. They must be as many as the
    // table's rooms, each of its cells, else "Range check error" is raised
    // and nothing changes. Not recorded: the undo history is cleared.
    void ReplaceRooms(const std::vector<RoomCellValues>& rooms);
    // As ReplaceRooms, as one undoable step named `text` ("Apply Tiled Map
    // level.tmx") that undo takes back whole; cells that keep their value
    // are not recorded, and nothing is when none changes. Says whether a step
    // was recorded.
    bool PutRoomCells(const std::vector<RoomCellValues>& rooms, const QString& text);
    // Drawing a room as the room view and the command-line tool show it:
    // the block table as it is now, in the block sheet's palettes.
    RoomPainter Painter(bool grid) const;
    Bitmap32 ComposeRoomImage(std::int32_t room, bool grid) const;
    Bitmap32 ComposeRoomImageRegion(std::int32_t room, const SheetRegion& region, bool grid) const;
    Bitmap32 ComposeRoomSheetImage(int columns, bool grid) const;

    // --- Writing ------------------------------------------------------------
    // What undo and redo do: go to the place of the change, then write it
    // with one of the writes below. None of them is recorded.
    //
    // Goes to the place's level (writing the blocks back, as a level switch
    // does), then to its block, room and palette, each as the step that
    // shows it does. Before editing starts, does nothing.
    void GoTo(const Place& place);
    // Gives cells of block `block` of the current table their tiles; cells
    // outside the block, or a block the table lacks, are left out.
    void SetBlockCells(std::int32_t block, std::span<const CellValue> cells);
    // Puts block numbers into room cells of the current table, in the order
    // given; the usage follows.
    void SetRoomCells(std::span<const RoomCellValue> cells);
    // Writes each run of bytes at its image position, after the table's
    // edits, then reads and shows again what `data` says the bytes hold.
    // Bytes outside the image are left out.
    struct BytesAt {
        std::int64_t position;
        std::span<const std::uint8_t> bytes;
    };
    void SetImageBytes(std::span<const BytesAt> runs, ImageData data);

    // Frees the decoded tiles (the window does so as it closes).
    void ReleasePatternStrip();

  signals:
    // What changed, for each step that changes what a view shows: the views
    // subscribe to this one. The signals below tell the same, one by one.
    void Changed(const quelmo::DocumentChange& change);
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
    // Another palette is current, or a colour changed by undo or redo: the
    // palette boxes are to be filled anew.
    void CurrentPaletteChanged(int palette);
    // The ROM gained or lost unsaved changes.
    void ModifiedChanged(bool modified);
    // Another room is shown.
    void RoomChanged(int room);
    // Cells of room `room` changed; -1: any room may have changed (a write to
    // bytes that rooms and the block table or attributes share).
    void RoomEdited(int room);
    // Cells of blocks other than the current one may have changed: a write
    // to image bytes that the table also holds.
    void BlocksEdited();
    // Usage() changed.
    void UsageChanged();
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
    void LookAtRomLater();
    void RomLookDone(const RomOnDisk& found);
    void AdoptRomOnDisk(const RomOnDisk& found);
    // Where the image differs from the file's content, with the file's bytes.
    std::vector<FileByte> FileChanges() const;
    void CheckDefinitionOnDisk();
    void TellReloadFailed(const std::exception& error);
    // Decodes the tiles afresh in the current colours: the strip of the
    // pattern table and, with game palettes, one strip per palette.
    void DecodeTiles();
    // Makes the current block's palette current (that of its rows 0-1 and
    // columns 0-1 with Quadrants).
    void FollowBlockPalette();
    void SetPaletteNow(int palette);
    void PushAttribute(std::uint8_t attribute, int palette);
    // The rooms of the table now current, their usage counted afresh.
    void TakeRooms();
    void RecountUsage();
    // Whether rooms of UsageLevels hold `position`: a write there is counted
    // and shown anew.
    bool RoomBytesAt(std::int64_t position) const;
    // Whether the rooms of UsageLevels other than the current one hold
    // `position` (their counts are kept apart from the current level's).
    bool OtherLevelRoomsAt(std::int64_t position) const;
    // The current block, or nothing when there is none.
    std::optional<TSADataStr> CurrentGrid();
    // Records a change of the current block's cells as one step, unless it
    // changes nothing.
    void PushCells(std::vector<std::uint8_t> cells, const QString& text);
    // Every write to the image goes through these, so that the file's bytes
    // are set aside first (the table's write-back aside: see UpdateModified).
    void WriteRom(std::int64_t position, std::uint8_t value);
    // Whether `position` is a cell of the current table inside the image.
    bool OnTableCells(std::int64_t position) const;
    // Around a write to image bytes of which some are table cells: first the
    // table's own edits go into the image, then the table is read again, so
    // that neither the write nor the table's write-back undoes the other.
    void StoreBlocksBeforeWrite(bool onTable);
    void ReadBlocksAfterWrite(bool onTable);
    // Before an edit reads the byte it changes: when the byte is a table
    // cell, the table's edits go into the image first, so that the edit (and
    // its undo) starts from the cell's value rather than an older one.
    void StoreBlocksBeforeRead(std::int64_t position);
    void KeepCells(std::int32_t block);
    // The image is the file's content again.
    void ClearSavedBytes();
    // The image to write to, no longer shared with a snapshot.
    RomImage& WritableRom();
    // Makes `image` the document's image, as read from the file: nothing of
    // it is changed yet.
    void TakeRom(RomImage&& image);

    QString definitionFileName_;
    QString romFileName_;
    TSADataFileStr definition_;
    std::shared_ptr<RomImage> image_ = std::make_shared<RomImage>(); // shared by RomSnapshot
    BlockTable blocks_;
    NESPaletteTable palette_{};
    std::unique_ptr<Bitmap32> strip_;
    GameStrips gameStrips_; // all null without game palettes
    int currentPalette_ = 0;
    std::int32_t currentLevel_ = 0;
    std::int32_t currentBlock_ = 0;
    std::int32_t selectedTile_ = 0;
    int selectionColumns_ = 1;
    int selectionRows_ = 1;
    bool editing_ = false;
    SavedBytes saved_; // beside the image: the bytes last read from or saved to the ROM file
    mutable std::optional<std::uint32_t> savedCrc_; // of those bytes, once asked for
    std::array<std::uint8_t, 4> savedPalette_{};    // as last read from or saved to the definition
    bool modified_ = false;
    // The table's write-back may change the image: a cell was edited or an
    // image byte written since the table was read or last written back.
    bool storeDue_ = false;
    // The ROM changed on disk in a way no reload took in: the next save asks.
    bool romChangedOnDisk_ = false;
    bool saving_ = false;         // between BeginRomSave and FinishRomSave
    bool checkAfterSave_ = false; // a change the watch told of meanwhile
    bool reloadFailureTold_ = false;
    std::optional<RoomLayout> roomLayout_; // of the current table
    std::int32_t currentRoom_ = 0;
    BlockUsage usage_;
    std::vector<LevelRooms> roomLevels_;          // UsageLevels
    std::vector<std::uint32_t> otherUses_;        // the uses of the other levels' rooms, by block
    std::vector<std::uint32_t> otherLevelsUsing_; // how many other levels use each block
    bool blocksOnRooms_ = false;                  // the block table's cells lie among room bytes
    // The image bytes the table's cells lie on, from `first` on; built at the
    // first write after the table was read, as most tables are never asked.
    struct TableBytes {
        std::int64_t first = 0;
        std::vector<bool> cells;
    };
    mutable std::optional<TableBytes> tableBytes_;
    FileWatch* watch_; // a child
    // What the ROM look under way on another thread compares: the image,
    // held so that a write meanwhile goes to a copy and shows, and the file's
    // content it measures against, counted by fileEpoch_.
    std::shared_ptr<const RomImage> lookedAtImage_;
    QString lookedAtPath_;
    std::uint64_t lookedAtEpoch_ = 0;
    std::uint64_t fileEpoch_ = 0; // counts the times the file's content was read or saved
    bool lookAgain_ = false;      // a change came while the look was under way
    QUndoStack undoStack_;
};

} // namespace quelmo
