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
#include "editor/BlockTableEdits.h"
#include "editor/DocumentChange.h"
#include "editor/GamePaletteEdits.h"
#include "editor/RomSession.h"
#include "editor/RoomEdits.h"
#include "editor/TileEdits.h"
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

// What image bytes written at once hold: it says what is read and shown
// again after them.
enum class ImageData {
    Attribute, // the attribute byte of the current block
    Colour,    // colours of the current palette
    Any,       // bytes of any kind, as a patch writes: everything is read again
    // The attribute bytes and colours of an imported table: everything is
    // read again but the block table, which keeps its cells unless a byte
    // lies on one of them.
    Imported,
};

// The editing state of one definition and one ROM, and every operation on it.
// Each operation is a whole step: it either succeeds, or raises QuelmoError
// (or std::bad_alloc) and leaves the document exactly as it was, except where
// its comment says otherwise. A signal tells what must be shown anew.
//
// The document holds what its parts share (the definition, the image, the
// place and the undo stack) and hands each step to the part it is about: the
// files (RomSession), the block table (BlockTableEdits), the palettes and
// attributes (GamePaletteEdits), the rooms (RoomEdits) and the tiles'
// pixels (TileEdits).
class QuelmoDocument : public QObject {
    Q_OBJECT
  public:
    // Whether the files are watched for other programs' changes (the window
    // does); a one-shot command has no use for it, and closing the watch's
    // inotify descriptor can cost it milliseconds.
    enum class FileWatching { On, Off };
    explicit QuelmoDocument(QObject* parent = nullptr, FileWatching watching = FileWatching::On);
    ~QuelmoDocument() override;

    // --- State ----------------------------------------------------------
    const QString& DefinitionFileName() const { return files_.definitionFileName_; }
    const QString& RomFileName() const { return files_.romFileName_; }
    const TSADataFileStr& TSADataFile() const { return definition_; }
    const RomImage& RomData() const { return *image_; }
    // The image as it is now, for reading on another thread: an edit made
    // meanwhile goes to a copy, so what the holder sees never changes.
    std::shared_ptr<const RomImage> RomSnapshot() const { return image_; }
    const BlockTable& TSABlocks() const { return table_.blocks_; }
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
    std::uint8_t PaletteByte(int box) const { return palettes_.PaletteByte(box); }

    // --- Game palettes ----------------------------------------------------
    // Whether the current table has game palettes (BackgroundPaletteLocation)
    // and attribute bytes (AttributeLocation); both false before editing.
    bool HasGamePalettes() const { return palettes_.HasGamePalettes(); }
    bool HasAttributes() const { return palettes_.HasAttributes(); }
    // The current palette, 0..3; always 0 without game palettes.
    int CurrentPalette() const { return currentPalette_; }
    // The strips the table's blocks are drawn from, by palette, and the
    // palettes of a block's cells: what ComposeBlock, DrawBlock and
    // ComposeBlockSheet take to draw block `block` as the game shows it.
    PaletteStrips BlockStrips() const { return StripsFor(palettes_.gameStrips_, strip_.get()); }
    CellPalettes BlockPalettes(std::int32_t block) const { return palettes_.BlockPalettes(block); }
    // The ROM position of block `block`'s attribute byte, or nothing.
    std::optional<std::int64_t> AttributePositionOf(std::int32_t block) const {
        return palettes_.AttributePositionOf(block);
    }
    // The ROM position of colour 0..3 of game palette 0..3, or nothing
    // without game palettes.
    std::optional<std::int64_t> ColourPosition(int palette, int colour) const {
        return palettes_.ColourPosition(palette, colour);
    }
    // Whether the image, with the blocks written back, differs from the
    // bytes last read from or saved to the ROM file. Bytes are compared, so
    // an edit that is undone is no change.
    bool IsModified() const { return modified_; }
    // The CRC-32 of the ROM file's bytes as last read or saved.
    std::uint32_t RomFileCrc32() const;
    // Whether the four palette bytes differ from those last read from or
    // saved to the definition file.
    bool IsPaletteModified() const { return files_.IsPaletteModified(); }
    // The cell edits; cleared by opening either file.
    QUndoStack& UndoStack() { return undoStack_; }

    // --- Files ----------------------------------------------------------
    // Reads the definition and, when a ROM is open, starts editing with it.
    // All of it is one transaction: on any error nothing changes, the file
    // name included. A file that does not exist gives every key its default,
    // and Notice says so.
    void OpenDefinition(const QString& path) { files_.OpenDefinition(path); }
    // Reads the ROM and, when a definition is open, starts editing with it;
    // one transaction, as OpenDefinition.
    void OpenRom(const QString& path) { files_.OpenRom(path); }
    // Writes the blocks back, then re-reads the ROM file. When its size, and
    // its bytes at every position the user changed (where the image differs
    // from the bytes last read or saved), are still those last read or saved,
    // the user's changed bytes are written onto the file's current content,
    // which the document then holds. Otherwise nothing is written and
    // ChangedOnDisk is returned: the caller asks, then calls OverwriteRom or
    // ReloadRom. On a failed write the file on disk is left as it was.
    SaveOutcome SaveRom() { return files_.SaveRom(); }
    // SaveRom (or, with `overwrite`, OverwriteRom) in its three steps. Begin
    // writes the blocks back and returns the job, or nothing when the save
    // must ask first (ChangedOnDisk). From Begin to Finish the document must
    // not be edited; the file watch's looks wait for Finish.
    std::optional<RomSaveJob> BeginRomSave(bool overwrite) {
        return files_.BeginRomSave(overwrite);
    }
    [[nodiscard]] static RomSaveResult RunRomSave(RomSaveJob job) {
        return RomSession::RunRomSave(std::move(job));
    }
    SaveOutcome FinishRomSave(RomSaveResult&& result) {
        return files_.FinishRomSave(std::move(result));
    }
    bool IsSaving() const { return files_.saving_; }
    // Writes the whole image over the ROM file, whatever the file holds now.
    void OverwriteRom() { files_.OverwriteRom(); }
    // Reads the ROM file again, dropping the unsaved edits; the level, block,
    // picked tile and palette are kept. On an error nothing changes.
    void ReloadRom() { files_.ReloadRom(); }
    // Writes the palette bytes that differ from those last read or saved into
    // the definition file; the file's other entries are left as they are on
    // disk. On an error they still count as unsaved.
    void SavePaletteConfig() { files_.SavePaletteConfig(); }
    // Looks at both files on disk, as a change the watcher reports does: a
    // ROM with no unsaved edits is reloaded, a definition with no unsaved
    // palette change is re-read, each keeping the place; otherwise Notice
    // says the file changed.
    void CheckFilesOnDisk() { files_.CheckFilesOnDisk(); }
    // As CheckFilesOnDisk, for each change the watcher sees, but the ROM is
    // read and compared on another thread. What that finds is taken in only
    // if the image and the file's known content are still those it compared
    // (no edit, no open, reload or save came meanwhile); otherwise, and when
    // this is called again meanwhile, it looks again.
    void LookAtFilesOnDisk() { files_.LookAtFilesOnDisk(); }
    // Whether such a look at the ROM is under way.
    bool IsLookingAtRom() const { return files_.IsLookingAtRom(); }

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
    void StoreBlocks() { table_.StoreBlocks(); }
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
    void PutTiles(int row, int column) { table_.PutTiles(row, column); }
    // Picks the tile cell (row, column) of the current block holds, as
    // SelectTile does; a cell whose ROM position lies outside the file picks
    // tile 0. Writes nothing. A cell outside the block picks nothing.
    void PickCellTile(int row, int column);
    // Puts the picked tile into every cell of the current block: one
    // undoable step; nothing is recorded when every cell holds it already.
    void FillBlock() { table_.FillBlock(); }
    // The current block's cells and, when the table has attribute bytes and
    // the block's lies inside the image, its attribute byte. Nothing without
    // a current block.
    std::optional<BlockClip> CopyBlock() const { return table_.CopyBlock(); }
    // Gives the current block the clip's cells and, when the clip has an
    // attribute and the table has attribute bytes, that attribute: one
    // undoable step ("Paste Block"). A clip of another shape, no current
    // block, or a clip the block matches already changes and records nothing.
    void PasteBlock(const BlockClip& clip) { table_.PasteBlock(clip); }
    // Puts the picked tile into a cell of the current block, as an undoable
    // edit; a cell outside the block, no current block, or a cell that
    // already holds the tile changes nothing and records nothing.
    void SetCell(int row, int column) { table_.SetCell(row, column); }
    // Sets PaletteByte1..4 and decodes the tiles again in the new colours.
    // With game palettes, changes colour box - 1 of the current palette in
    // the ROM image instead, as an undoable step (a byte outside the image
    // changes nothing).
    void SetPaletteByte(int box, std::uint8_t colourNumber) {
        palettes_.SetPaletteByte(box, colourNumber);
    }
    // Sets all four palette bytes at once; while editing, the tiles are
    // decoded again, once.
    void SetPalette(const std::array<std::uint8_t, 4>& colourNumbers) {
        palettes_.SetPalette(colourNumbers);
    }
    // Puts `blocks` in place of every block of the current table, as applying
    // an imported table does; they must be as many as the table's, of its
    // shape, else "Range check error" is raised and nothing changes. Not
    // recorded: the undo history is cleared.
    void ReplaceBlocks(BlockTable blocks) { table_.ReplaceBlocks(std::move(blocks)); }
    // The ROM file's content as last read or saved.
    [[nodiscard]] RomImage RomFileContent() const;

    // Makes palette 0..3 current: the pattern table and the palette boxes
    // show it. Without game palettes, does nothing.
    void SelectPalette(int palette) { palettes_.SelectPalette(palette); }
    // Gives the palette `palette` to cell (row, column) of the current block:
    // with Palette, bits 1-0 of its attribute byte (the whole block); with
    // Quadrants, the pair of the cell's quarter. One undoable step; nothing
    // changes or is recorded without an attribute byte inside the image, for
    // a cell outside the block, or when the byte already says so.
    void SetCellPalette(int row, int column, int palette) {
        palettes_.SetCellPalette(row, column, palette);
    }
    // As SetCellPalette, for every cell of the current block at once.
    void SetBlockPalette(int palette) { palettes_.SetBlockPalette(palette); }

    // Puts the given bytes into the attribute bytes of the current table's
    // blocks (entry b for block b; nothing leaves a byte as it is) and, when
    // given, the game's 16 colours, as applying an imported table does.
    // Bytes outside the image are skipped, as palette steps skip them.
    // Without attributes (or game palettes) those parts change nothing. Not
    // recorded: the undo history is cleared.
    void ReplaceGamePalettes(const std::vector<std::optional<std::uint8_t>>& attributes,
                             const std::optional<BackgroundPalettes>& palettes) {
        palettes_.ReplaceGamePalettes(attributes, palettes);
    }

    // --- Rooms ------------------------------------------------------------
    // Whether the current table has rooms (RoomLocation); false before
    // editing. Rooms are read from and written to the ROM image directly.
    bool HasRooms() const { return rooms_.HasRooms(); }
    // The current table's room layout, or nothing without rooms.
    const std::optional<RoomLayout>& Rooms() const { return rooms_.roomLayout_; }
    // 0 without rooms.
    std::int32_t RoomCount() const { return HasRooms() ? rooms_.roomLayout_->Count : 0; }
    int RoomWidth() const { return HasRooms() ? rooms_.roomLayout_->Width : 0; }
    int RoomHeight() const { return HasRooms() ? rooms_.roomLayout_->Height : 0; }
    // The room shown; 0 after editing starts and after a level switch.
    std::int32_t CurrentRoom() const { return currentRoom_; }
    // Shows room `room` (emits RoomChanged); a room the table lacks changes
    // nothing.
    void SelectRoom(std::int32_t room);
    // The block number in a cell of a room; -1 outside the file, and for a
    // room or cell the table lacks.
    int RoomCellBlock(std::int32_t room, int row, int column) const {
        return rooms_.RoomCellBlock(room, row, column);
    }
    // The file position of a cell of a room (it may lie outside the file);
    // -1 without rooms.
    std::int64_t RoomCellPosition(std::int32_t room, int row, int column) const {
        return rooms_.RoomCellPosition(room, row, column);
    }
    // Room `room`'s cells, ReadRoom's way: row by row, -1 outside the file.
    std::vector<int> RoomCells(std::int32_t room) const { return rooms_.RoomCells(room); }
    // Puts the current block's number into a cell of a room, as an undoable
    // step. Nothing changes or is recorded for a cell outside the room or the
    // file, a block number above 255 (a cell is one byte), or a cell that
    // already holds it. Puts of one nonzero `stroke` (the caller numbers its
    // strokes) grow one step, as a drag paints; 0 is a put of its own.
    void PutBlockInRoom(std::int32_t room, int row, int column, std::uint64_t stroke = 0) {
        rooms_.PutBlockInRoom(room, row, column, stroke);
    }
    // How often each block of the current table is used by the rooms of
    // UsageLevels, kept up to date; empty without rooms.
    const BlockUsage& Usage() const { return rooms_.usage_; }
    // The levels whose rooms Usage counts, by level: the current one and,
    // with levels in use, every other whose table is the same bytes
    // (LevelsShareTable) and whose rooms lie elsewhere. Empty without rooms.
    const std::vector<LevelRooms>& UsageLevels() const { return rooms_.roomLevels_; }
    // How many of UsageLevels have rooms using `block`.
    std::uint32_t LevelsUsing(std::int32_t block) const { return rooms_.LevelsUsing(block); }
    // The use of `block` after `after` in level, room, row and column order
    // over UsageLevels, wrapping to the first (the first of all without
    // `after`); nothing when no room uses the block. Builds no list.
    std::optional<FoundUse> NextUse(std::int32_t block, std::optional<BlockUse> after) const {
        return rooms_.NextUse(block, after);
    }
    // Shows a use: its level (as a level switch does, `block` staying
    // current) and its room.
    void GoToUse(std::int32_t block, const BlockUse& use);
    // Every room cell holding `block`, room by room, each row by row.
    std::vector<RoomCellPlace> FindUses(std::int32_t block) const { return rooms_.FindUses(block); }
    // The rooms using each block of the current table (RoomsUsingBlocks).
    std::vector<std::vector<std::int32_t>> RoomsUsingEachBlock() const {
        return rooms_.RoomsUsingEachBlock();
    }
    // Puts `rooms` (room by room, each row by row) into the rooms of the
    // current table, as applying an imported table does; a cell left empty,
    // or outside the file, stays as it is. They must be as many as the
    // table's rooms, each of its cells, else "Range check error" is raised
    // and nothing changes. Not recorded: the undo history is cleared.
    void ReplaceRooms(const std::vector<RoomCellValues>& rooms) { rooms_.ReplaceRooms(rooms); }
    // As ReplaceRooms, as one undoable step named `text` ("Apply Tiled Map
    // level.tmx") that undo takes back whole; cells that keep their value
    // are not recorded, and nothing is when none changes. Says whether a step
    // was recorded.
    bool PutRoomCells(const std::vector<RoomCellValues>& rooms, const QString& text) {
        return rooms_.PutRoomCells(rooms, text);
    }
    // Drawing a room as the room view and the command-line tool show it:
    // the block table as it is now, in the block sheet's palettes.
    RoomPainter Painter(bool grid) const { return rooms_.Painter(grid); }
    Bitmap32 ComposeRoomImage(std::int32_t room, bool grid) const {
        return rooms_.ComposeRoomImage(room, grid);
    }
    Bitmap32 ComposeRoomImageRegion(std::int32_t room, const SheetRegion& region, bool grid) const {
        return rooms_.ComposeRoomImageRegion(room, region, grid);
    }
    Bitmap32 ComposeRoomSheetImage(int columns, bool grid) const {
        return rooms_.ComposeRoomSheetImage(columns, grid);
    }

    // --- Tiles --------------------------------------------------------------
    // Where each slot of the current pattern table reads its 16 bytes.
    PatternTileMap TileMap() const { return tiles_.TileMap(); }
    // The value 0..3 of pixel (x, y) of tile `tile` of the current pattern
    // table, read from the image; nothing for a slot no piece supplies or a
    // pixel outside the tile. Bytes outside the file read as 0.
    std::optional<int> TilePixelAt(int tile, int x, int y) const {
        return tiles_.TilePixelAt(tile, x, y);
    }
    // Gives pixels of tiles of the current pattern table their values, as an
    // undoable step: both bit-planes are written at the slot's file position,
    // so every slot placed on those bytes changes too. Pixels of one nonzero
    // `stroke` (the caller numbers its strokes) grow one step, as a drag
    // draws; 0 is a step of its own. When a tile's bytes lie outside the
    // file, or no piece supplies it, nothing changes and Notice says why.
    // Pixels that hold their values already are not recorded. Says whether a
    // step was recorded. `text` names the step in the undo history.
    bool DrawTilePixels(std::span<const TilePixelValue> pixels, std::uint64_t stroke = 0,
                        const QString& text = QStringLiteral("Draw Pixels")) {
        return tiles_.DrawTilePixels(pixels, stroke, text);
    }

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
    void SetBlockCells(std::int32_t block, std::span<const CellValue> cells) {
        table_.SetBlockCells(block, cells);
    }
    // Puts block numbers into room cells of the current table, in the order
    // given; the usage follows.
    void SetRoomCells(std::span<const RoomCellValue> cells) { rooms_.SetRoomCells(cells); }
    // Gives pixels of tiles of the current pattern table their values, in
    // the order given; slots whose bytes lie outside the file are left out.
    // Only the slots on the changed bytes are decoded again.
    void SetTilePixels(std::span<const TilePixelValue> pixels) { tiles_.SetTilePixels(pixels); }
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
    // What changed, for each step that changes what a view shows: each view
    // subscribes to this one signal and draws anew what it shows of it.
    void Changed(const quelmo::DocumentChange& change);
    // A line for the status bar, such as "NAME changed on disk and was reloaded".
    void Notice(const QString& text);
    // A file changed on disk could not be read again; the state is kept.
    // Told once until a read or save succeeds.
    void ReloadFailed(const QString& error);

  private:
    friend class RomSession;
    friend class BlockTableEdits;
    friend class GamePaletteEdits;
    friend class RoomEdits;
    friend class TileEdits;

    // What a level or a new pair of files gives the editor. Built aside, so
    // that a failure anywhere leaves the document untouched.
    struct EditingState {
        std::int32_t level = 0;
        BlockTable blocks;
        std::unique_ptr<Bitmap32> strip;
        NESPaletteTable palette{};
    };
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
    // Every write to the image goes through this, so that the file's bytes
    // are set aside first (the table's write-back aside: see UpdateModified).
    void WriteRom(std::int64_t position, std::uint8_t value);
    // The image is the file's content again.
    void ClearSavedBytes();
    // The image to write to, no longer shared with a snapshot.
    RomImage& WritableRom();
    // Makes `image` the document's image, as read from the file: nothing of
    // it is changed yet.
    void TakeRom(RomImage&& image);
    // Each emits Changed with one kind of news.
    void TellEditingStarted();
    void TellLevel(std::int32_t level);
    void TellBlock(std::int32_t block);
    // Block `block`'s look, or with -1 any block's.
    void TellBlockCells(std::int32_t block, std::uint32_t also = 0);
    void TellTile(int tile);
    void TellColours(); // a palette byte: the tiles were decoded again
    void TellPalette(int palette);
    void TellModified(bool modified);
    void TellRoom(std::int32_t room);
    void TellRoomCells(std::int32_t room);
    void TellUsage();

    // What the parts share: the definition and the image.
    TSADataFileStr definition_;
    std::shared_ptr<RomImage> image_ = std::make_shared<RomImage>(); // shared by RomSnapshot
    SavedBytes saved_; // beside the image: the bytes last read from or saved to the ROM file
    mutable std::optional<std::uint32_t> savedCrc_; // of those bytes, once asked for
    std::uint64_t fileEpoch_ = 0; // counts the times the file's content was read or saved
    bool modified_ = false;
    bool editing_ = false;
    NESPaletteTable palette_{};
    std::unique_ptr<Bitmap32> strip_;
    // The place.
    std::int32_t currentLevel_ = 0;
    std::int32_t currentBlock_ = 0;
    std::int32_t currentRoom_ = 0;
    int currentPalette_ = 0;
    std::int32_t selectedTile_ = 0;
    int selectionColumns_ = 1;
    int selectionRows_ = 1;

    // The parts, each with its own state.
    RomSession files_;
    BlockTableEdits table_;
    GamePaletteEdits palettes_;
    RoomEdits rooms_;
    TileEdits tiles_;
    QUndoStack undoStack_; // last: it goes first, while the parts its steps use are whole
};

} // namespace quelmo
