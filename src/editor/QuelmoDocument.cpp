// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/QuelmoDocument.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <utility>

#include "nes/PatternStrip.h"
#include "rom/TableLimits.h"

namespace quelmo {

// Keeps the state of one ROM being edited and announces its changes through the Changed signal.
// The helper objects for files, table, palettes, rooms and tiles refer back to this document and
// share its image, definition and current selection. Edited cells wait in the table until
// StoreBlocks puts them into the image, which has to happen before a level is left. Editing starts
// in two steps: StartEditing builds a state on the side and Adopt takes it over. Image bytes are
// written through WritableRom, and saved_ keeps what is needed to compare the image with the file.
QuelmoDocument::QuelmoDocument(QObject* parent, FileWatching watching)
    : QObject(parent), files_(*this, watching == FileWatching::On), table_(*this), palettes_(*this),
      rooms_(*this), tiles_(*this) {}

QuelmoDocument::~QuelmoDocument() = default;

std::int32_t QuelmoDocument::BlockCount() const {
    return CurrentBlockCount(definition_, currentLevel_);
}

std::uint32_t QuelmoDocument::RomFileCrc32() const {
    // Worked out on the first request and then kept. Edits do not make it stale, since it is the
    // sum of the file's content and not of the edited image; ClearSavedBytes drops it when that
    // content changes.
    if (!savedCrc_)
        savedCrc_ = saved_.FileCrc32(RomData());
    return *savedCrc_;
}

// --- Starting to edit --------------------------------------------------------

QuelmoDocument::EditingState QuelmoDocument::StartEditing(const TSADataFileStr& definition,
                                                          const RomImage& rom, std::int32_t level,
                                                          bool freshTiles) const {
    // Everything is built in a local state and the document stays untouched, so an exception from
    // a load or a limit check leaves the current editing as it was.
    EditingState state;
    // A newly opened definition may have fewer levels than the one before.
    if (LevelsInUse(definition) && (level < 0 || level >= definition.NumberOfLevels))
        level = 0;
    state.level = level;
    BuildNESPalette(state.palette);
    if (const auto rooms = RoomLayoutOf(CurrentRoomKeys(definition, level)))
        CheckRoomLayoutLimits(*rooms);
    LoadTSABlocks(definition, level, rom, state.blocks);
    // Tile slots a build does not reach keep what they showed before.
    if (strip_ && !freshTiles)
        state.strip = std::make_unique<Bitmap32>(*strip_);
    // Draws into the copy made above, because strip_ must stay as it is until Adopt.
    BuildPatternStrip(state.strip, definition, level, rom, state.palette);
    return state;
}

void QuelmoDocument::Adopt(EditingState&& state) {
    currentLevel_ = state.level;
    table_.blocks_.swap(state.blocks);
    table_.storeDue_ = false; // just read from the image
    // Worked out for the table just swapped out, so it must not be used for the new one.
    table_.tableBytes_.reset();
    strip_ = std::move(state.strip);
    palette_ = state.palette;
    currentBlock_ = 0;
    selectedTile_ = 0;
    selectionColumns_ = 1;
    selectionRows_ = 1;
    // Must come before HasGamePalettes below, which answers false as long as this is not set.
    editing_ = true;
    currentPalette_ = 0;
    palettes_.gameStrips_ = {};
    if (HasGamePalettes()) {
        // Assigned directly, without a palette signal: TellEditingStarted at the end covers the
        // whole new state, and by then the tiles are decoded and the rooms taken.
        currentPalette_ = BlockPalettes(0).At(0, 0);
        palettes_.DecodeTiles();
    }
    rooms_.TakeRooms();
    TellEditingStarted();
}

// As Adopt, but the block, the room and the picked tile stay (a block or
// room the new table lacks gives way to 0).
void QuelmoDocument::Restart(EditingState&& state, std::int32_t block, int tile) {
    // Compared before Adopt, which overwrites currentLevel_. On another level the old block and
    // room numbers would point at something else, so they are dropped.
    const bool sameLevel = state.level == currentLevel_;
    const std::int32_t room = currentRoom_;
    Adopt(std::move(state));
    if (sameLevel && room > 0 && room < RoomCount())
        SelectRoom(room);
    // Adopt has already picked tile 0, so only another tile needs a call.
    if (tile != 0)
        SelectTile(tile);
    if (sameLevel && block > 0 && block < BlockCount()) {
        currentBlock_ = block;
        TellBlock(block);
    }
}

// --- The image -----------------------------------------------------------------

void QuelmoDocument::UpdateModified() {
    bool modified = false;
    // With nothing set aside no byte has been changed, and the costly comparison is skipped.
    if (editing_ && !saved_.Empty()) {
        // The blocks are written into the image for a moment, its changed
        // pieces compared with the file's, and put back as they were. The
        // write-back changes only pieces set aside: a cell that differs from
        // its byte was edited (SetBlockCells) or its byte was written since the
        // table was read (WriteRom); every other cell wrote back what it read.
        const std::vector<std::uint8_t> before = saved_.KeptPiecesOf(RomData());
        StoreTSABlocks(definition_, currentLevel_, table_.blocks_, WritableRom());
        modified = saved_.Differs(RomData());
        // Put back before any signal goes out, so that no listener sees the image with the blocks
        // written in for the test.
        saved_.PutBackKeptPieces(before, WritableRom());
    }
    // Told only when the answer flips: a row of edits gives one signal, and setting the last
    // changed byte back to the file's value gives another.
    if (modified != modified_) {
        modified_ = modified;
        TellModified(modified);
    }
}

void QuelmoDocument::WriteRom(std::int64_t position, std::uint8_t value) {
    if (!InImage(RomData(), position))
        return;
    // Must come before the write, as afterwards the old byte is gone. No signal is sent from here;
    // a caller writes all its bytes and then calls UpdateModified once.
    saved_.Keep(RomData(), position);
    WritableRom()[std::size_t(position)] = value;
    table_.storeDue_ = true; // the table may lie on the byte
}

RomImage& QuelmoDocument::WritableRom() {
    // A snapshot's holder may be reading the image on another thread: it
    // keeps that one, and the write goes to a copy.
    if (image_.use_count() > 1)
        image_ = std::make_shared<RomImage>(*image_);
    else
        std::atomic_thread_fence(std::memory_order_acquire); // after the holder's last read
    return *image_;
}

void QuelmoDocument::TakeRom(RomImage&& image) {
    // A new object instead of an assignment into the old one, so that a snapshot's holder keeps
    // the image it has.
    image_ = std::make_shared<RomImage>(std::move(image));
    // The kept bytes belong to the image just replaced and would make a false comparison with this
    // one.
    ClearSavedBytes();
    table_.storeDue_ = true;
    table_.tableBytes_.reset(); // cells past the old end may lie inside this one
}

void QuelmoDocument::ClearSavedBytes() {
    saved_.Clear();
    savedCrc_.reset();
    ++fileEpoch_; // a look at the file under way measured against the old content
}

// --- Navigation ----------------------------------------------------------------

void QuelmoDocument::NextBlock() {
    const std::int32_t count = BlockCount();
    if (count <= 0)
        return;
    // Wraps round: with 64 blocks, 63 is followed by 0. A current block past the end also goes to
    // 0.
    ShowBlock(currentBlock_ >= count - 1 ? 0 : currentBlock_ + 1);
}

void QuelmoDocument::PreviousBlock() {
    const std::int32_t count = BlockCount();
    if (count <= 0)
        return;
    ShowBlock(currentBlock_ <= 0 ? count - 1 : currentBlock_ - 1);
}

void QuelmoDocument::SelectBlock(std::int32_t block) {
    // There is no upper limit: a number past the count becomes the current block, so code that
    // uses its cells has to check that the table has it.
    if (BlockCount() <= 0 || block < 0)
        return;
    ShowBlock(block);
}

void QuelmoDocument::ShowBlock(std::int32_t block) {
    currentBlock_ = block;
    // Comes before the signal and the palette step, as both may lead to reading bytes of the
    // image.
    StoreBlocks();
    TellBlock(currentBlock_);
    palettes_.FollowBlockPalette();
}

void QuelmoDocument::SwitchLevel(std::int32_t level) {
    // The caller must have stored the blocks, which are swapped away below, and must pass a level
    // that exists. As in StartEditing, all that can fail is done on a local state before
    // currentLevel_ changes. Unlike OpenLevel, the undo stack and the picked tile stay.
    EditingState state;
    if (const auto rooms = RoomLayoutOf(CurrentRoomKeys(definition_, level)))
        CheckRoomLayoutLimits(*rooms);
    LoadTSABlocks(definition_, level, RomData(), state.blocks);
    if (strip_)
        state.strip = std::make_unique<Bitmap32>(*strip_);
    BuildPatternStrip(state.strip, definition_, level, RomData(), palette_);
    currentLevel_ = level;
    table_.blocks_.swap(state.blocks);
    table_.storeDue_ = false; // just read from the image
    table_.tableBytes_.reset();
    strip_ = std::move(state.strip);
    currentBlock_ = 0;
    // currentLevel_ is already the new level, so HasGamePalettes speaks for that one, while the
    // strips still tell whether the level being left had game palettes. Either is reason enough to
    // decode again.
    const bool gamePalettes = HasGamePalettes() || palettes_.gameStrips_[0];
    if (gamePalettes) {
        // A level without game palettes goes back to palette 0.
        currentPalette_ = HasGamePalettes() ? BlockPalettes(0).At(0, 0) : 0;
        palettes_.DecodeTiles();
    }
    rooms_.TakeRooms();
    TellLevel(level);
    if (gamePalettes) {
        TellPalette(currentPalette_);
    }
}

void QuelmoDocument::OpenLevel(std::int32_t level) {
    if (!editing_)
        return;
    if (!LevelsInUse(definition_))
        level = 0;
    StoreBlocks();
    // Comes before the undo stack is cleared, so that a level that fails to load does not cost the
    // history. Fresh tiles are asked for, so nothing of the old strip shows through.
    EditingState state = StartEditing(definition_, RomData(), level, true);
    undoStack_.clear(); // its cells were on the level before
    Adopt(std::move(state));
    UpdateModified();
}

void QuelmoDocument::NextLevel() {
    if (!editing_ || !LevelsInUse(definition_))
        return;
    StoreBlocks(); // the level being left keeps its edits
    const std::int32_t last = definition_.NumberOfLevels - 1;
    // Wraps round: with 3 levels, level 2 is followed by 0.
    SwitchLevel(currentLevel_ >= last ? 0 : currentLevel_ + 1);
}

void QuelmoDocument::PreviousLevel() {
    if (!editing_ || !LevelsInUse(definition_))
        return;
    StoreBlocks();
    const std::int32_t last = definition_.NumberOfLevels - 1;
    SwitchLevel(currentLevel_ <= 0 ? last : currentLevel_ - 1);
}

void QuelmoDocument::GoToPlace(std::optional<std::int32_t> level,
                               std::optional<std::int64_t> romPosition) {
    if (!editing_)
        return;
    // A level out of range is ignored, and the position is then looked for in the current level.
    if (level && *level != currentLevel_ && LevelsInUse(definition_) && *level >= 0 &&
        *level < definition_.NumberOfLevels) {
        StoreBlocks();
        SwitchLevel(*level);
    }
    const std::int64_t cellsPerBlock =
        std::int64_t(definition_.TSADataHeight) * definition_.TSADataWidth;
    // With a height or width of 0 a block has no cells, so no position can match.
    if (!romPosition || cellsPerBlock == 0)
        return;
    std::optional<std::int32_t> found;
    ForEachBlockCellPositions(definition_, currentLevel_,
                              [&](std::int32_t block, std::span<const std::int32_t> positions) {
                                  if (std::find(positions.begin(), positions.end(), *romPosition) !=
                                      positions.end())
                                      found = block;
                                  // Returning false ends the walk, so where several blocks use the
                                  // same byte the first one visited is shown.
                                  return !found;
                              });
    if (found)
        SelectBlock(*found);
}

// --- Editing -----------------------------------------------------------------

void QuelmoDocument::SelectTile(int tile) {
    // Also takes back a larger selection made by SelectTiles.
    selectedTile_ = tile;
    selectionColumns_ = 1;
    selectionRows_ = 1;
    TellTile(tile);
}

void QuelmoDocument::SelectTiles(int cornerTile, int otherCornerTile) {
    // Tiles are numbered 16 to a row, and the corners may come in either order. Tiles 35 and 17
    // are row 2, column 3 and row 1, column 1: the selection starts at 17 and is 3 columns by 2
    // rows. Tiles 33 and 19 give the same.
    const int left = std::min(cornerTile % 16, otherCornerTile % 16);
    const int top = std::min(cornerTile / 16, otherCornerTile / 16);
    const int first = 16 * top + left;
    selectedTile_ = first;
    selectionColumns_ = std::abs(cornerTile % 16 - otherCornerTile % 16) + 1;
    selectionRows_ = std::abs(cornerTile / 16 - otherCornerTile / 16) + 1;
    TellTile(first);
}

void QuelmoDocument::PickCellTile(int row, int column) {
    const auto grid = table_.CurrentGrid();
    if (!grid || row < 0 || column < 0 || row >= grid->Rows() || column >= grid->Columns())
        return;
    // The table reads a cell outside the file as 0, but an edit may have
    // given it a tile that can never be saved: it picks what the game has.
    const auto position = CellPosition(definition_, currentLevel_, currentBlock_, row, column);
    SelectTile(position && InImage(RomData(), *position) ? (*grid)[row][column] : 0);
}

void QuelmoDocument::GoTo(const Place& place) {
    if (!editing_)
        return;
    // The level goes first, because block and room numbers count within it and a switch sets the
    // block to 0.
    if (place.level != currentLevel_ && LevelsInUse(definition_)) {
        StoreBlocks(); // the level being left keeps its edits
        SwitchLevel(place.level);
    }
    if (place.block && *place.block != currentBlock_)
        ShowBlock(*place.block);
    if (place.room)
        SelectRoom(*place.room);
    // Must come last: showing a block makes that block's palette current and would override the
    // one asked for.
    if (place.palette)
        SelectPalette(*place.palette);
}

void QuelmoDocument::SetImageBytes(std::span<const BytesAt> runs, ImageData data) {
    if (!editing_)
        return;
    // Bytes of these two kinds may lie anywhere in the image, so everything drawn from it is
    // brought up to date. The other kinds take the narrower path below.
    if (data == ImageData::Any || data == ImageData::Imported) {
        StoreBlocks(); // the bytes may be table cells
        // Any counts as touching the table from the start, so the blocks are read again in any
        // case; Imported does so only when one of its bytes lies on a cell.
        bool onTable = data == ImageData::Any;
        for (const BytesAt& run : runs)
            for (std::size_t k = 0; k < run.bytes.size(); ++k) {
                const std::int64_t position = run.position + std::int64_t(k);
                onTable = onTable || table_.OnTableCells(position);
                WriteRom(position, run.bytes[k]);
            }
        if (onTable) {
            table_.ReadBlocksAfterWrite(true);
        } else {
            // Attribute bytes give every block its look anew.
            TellBlockCells(-1);
            TellBlockCells(currentBlock_);
        }
        if (HasGamePalettes()) {
            // Set directly and not through SetPaletteNow, which returns early for an unchanged
            // number, although the colours behind it may have changed. DecodeTiles runs below in
            // either case.
            currentPalette_ = BlockPalettes(currentBlock_).At(0, 0);
            TellPalette(currentPalette_);
        }
        palettes_.DecodeTiles();
        TellColours();
        if (HasRooms()) {
            rooms_.RecountUsage();
            TellRoomCells(-1);
            TellUsage();
        }
        UpdateModified();
        return;
    }
    // The first pass only looks and writes nothing: whether the blocks need storing has to be
    // known before the first byte changes.
    bool onTable = false;
    bool inRooms = false;
    for (const BytesAt& run : runs)
        for (std::size_t k = 0; k < run.bytes.size(); ++k) {
            const std::int64_t position = run.position + std::int64_t(k);
            onTable = onTable || table_.OnTableCells(position);
            inRooms = inRooms || rooms_.RoomBytesAt(position);
        }
    table_.StoreBlocksBeforeWrite(onTable);
    for (const BytesAt& run : runs)
        for (std::size_t k = 0; k < run.bytes.size(); ++k)
            WriteRom(run.position + std::int64_t(k), run.bytes[k]);
    // Reads back what the write changed under the table, so that a later store does not put the
    // old cells over the new bytes.
    table_.ReadBlocksAfterWrite(onTable);
    if (inRooms) {
        rooms_.RecountUsage();
        TellRoomCells(-1);
        TellUsage();
    }
    if (data == ImageData::Attribute) {
        TellBlockCells(currentBlock_, DocumentChange::Attribute);
        // The block's palette may now be another one. When it is not, nothing is decoded, since an
        // attribute changes no colours.
        palettes_.FollowBlockPalette();
    } else {
        palettes_.DecodeTiles();
        TellColours();
        TellPalette(currentPalette_);
    }
    // Comes last, when the image and the table agree again.
    UpdateModified();
}

RomImage QuelmoDocument::RomFileContent() const {
    RomImage content = CopyOfRom(RomData());
    // Works on a copy, setting each changed byte back to the file's value; the edited image is
    // left alone.
    saved_.EachChange(RomData(), [&content](std::size_t position, std::uint8_t byte) {
        content[position] = byte;
    });
    return content;
}

void QuelmoDocument::ReleasePatternStrip() {
    // Both kinds of strip are dropped together, as they show the same tiles. StartEditing and
    // SwitchLevel test strip_ before copying it, so building again from nothing works.
    strip_.reset();
    palettes_.gameStrips_ = {};
}

// --- Rooms ---------------------------------------------------------------------

void QuelmoDocument::GoToUse(std::int32_t block, const BlockUse& use) {
    Place place = Place::OfBlock(use.level, block);
    // Only the room is taken over from the use. The palette stays unset, so GoTo leaves it to the
    // block.
    place.room = use.place.room;
    GoTo(place);
}

void QuelmoDocument::SelectRoom(std::int32_t room) {
    // HasRooms is asked first, as roomLayout_ is read only when there are rooms.
    if (!HasRooms() || room < 0 || room >= rooms_.roomLayout_->Count)
        return;
    currentRoom_ = room;
    TellRoom(room);
}

// --- What changed ------------------------------------------------------------

void QuelmoDocument::TellEditingStarted() {
    // Directly connected slots run before emit returns, so the Tell methods should be called only
    // once the state they announce is complete.
    emit Changed(DocumentChange::Of(DocumentChange::EditingStarted));
}

void QuelmoDocument::TellLevel(std::int32_t level) {
    emit Changed(DocumentChange::OfLevel(level));
}

void QuelmoDocument::TellBlock(std::int32_t block) {
    emit Changed(DocumentChange::OfBlock(block));
}

void QuelmoDocument::TellBlockCells(std::int32_t block, std::uint32_t also) {
    // A block of -1 stands for every block, and also adds further flags to the same signal, as
    // SetImageBytes does for an attribute.
    emit Changed(DocumentChange::OfBlockCells(block, also));
}

void QuelmoDocument::TellTile(int tile) {
    emit Changed(DocumentChange::OfTile(tile));
}

void QuelmoDocument::TellColours() {
    // The strips hold finished colours, so a change of colours is always a change of the tiles
    // too.
    emit Changed(DocumentChange::Of(DocumentChange::Colours | DocumentChange::Tiles));
}

void QuelmoDocument::TellPalette(int palette) {
    emit Changed(DocumentChange::OfPalette(palette));
}

void QuelmoDocument::TellModified(bool modified) {
    emit Changed(DocumentChange::OfModified(modified));
}

void QuelmoDocument::TellRoom(std::int32_t room) {
    emit Changed(DocumentChange::OfRoom(room));
}

void QuelmoDocument::TellRoomCells(std::int32_t room) {
    emit Changed(DocumentChange::OfRoomCells(room));
}

void QuelmoDocument::TellUsage() {
    emit Changed(DocumentChange::Of(DocumentChange::Usage));
}

} // namespace quelmo
