// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/QuelmoDocument.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <utility>

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include "definitions/Error.h"
#include "editor/FileWatch.h"
#include "editor/SetBlockAttributeCommand.h"
#include "editor/SetBlockCellCommand.h"
#include "editor/SetBlockCellsCommand.h"
#include "editor/SetColourCommand.h"
#include "editor/SetRoomCellCommand.h"
#include "nes/PatternStrip.h"
#include "render/Captions.h"
#include "rom/Crc32.h"
#include "rom/INesHeader.h"
#include "rom/TableLimits.h"

namespace quelmo {

// What a level or a new pair of files gives the editor. Built aside, so that
// a failure anywhere leaves the document untouched.
struct QuelmoDocument::EditingState {
    std::int32_t level = 0;
    BlockTable blocks;
    std::unique_ptr<Bitmap32> strip;
    NESPaletteTable palette{};
};

namespace {

QString ShownName(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

QuelmoDocument::QuelmoDocument(QObject* parent) : QObject(parent), watch_(new FileWatch(this)) {
    connect(watch_, &FileWatch::Changed, this, &QuelmoDocument::LookAtFilesOnDisk);
}

QuelmoDocument::~QuelmoDocument() = default;

std::int32_t QuelmoDocument::BlockCount() const {
    return CurrentBlockCount(definition_, currentLevel_);
}

namespace {

std::uint8_t DefinitionPaletteByte(const TSADataFileStr& definition, int box) {
    switch (box) {
    case 1:
        return definition.PaletteByte1;
    case 2:
        return definition.PaletteByte2;
    case 3:
        return definition.PaletteByte3;
    default:
        return definition.PaletteByte4;
    }
}

} // namespace

std::uint8_t QuelmoDocument::PaletteByte(int box) const {
    if (HasGamePalettes()) {
        const std::int64_t first = *BackgroundPalettePosition(definition_, currentLevel_);
        return ReadRomByte(RomData(), first + 4 * currentPalette_ + (box - 1));
    }
    return DefinitionPaletteByte(definition_, box);
}

std::uint32_t QuelmoDocument::RomFileCrc32() const {
    if (!savedCrc_)
        savedCrc_ = saved_.FileCrc32(RomData());
    return *savedCrc_;
}

bool QuelmoDocument::IsPaletteModified() const {
    for (int box = 1; box <= 4; ++box)
        if (DefinitionPaletteByte(definition_, box) != savedPalette_[std::size_t(box - 1)])
            return true;
    return false;
}

bool QuelmoDocument::HasGamePalettes() const {
    return editing_ && BackgroundPalettePosition(definition_, currentLevel_).has_value();
}

bool QuelmoDocument::HasAttributes() const {
    return editing_ && CurrentGamePalettes(definition_, currentLevel_).AttributeLocation;
}

CellPalettes QuelmoDocument::BlockPalettes(std::int32_t block) const {
    if (!editing_)
        return {};
    return BlockCellPalettes(definition_, currentLevel_, RomData(), block);
}

std::optional<std::int64_t> QuelmoDocument::AttributePositionOf(std::int32_t block) const {
    if (!editing_)
        return std::nullopt;
    return AttributePosition(definition_, currentLevel_, block);
}

std::optional<std::int64_t> QuelmoDocument::ColourPosition(int palette, int colour) const {
    if (!editing_)
        return std::nullopt;
    const auto first = BackgroundPalettePosition(definition_, currentLevel_);
    if (!first)
        return std::nullopt;
    return *first + 4 * palette + colour;
}

// --- Files -------------------------------------------------------------------

QuelmoDocument::EditingState QuelmoDocument::StartEditing(const TSADataFileStr& definition,
                                                          const RomImage& rom, std::int32_t level,
                                                          bool freshTiles) const {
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
    BuildPatternStrip(state.strip, definition, level, rom, state.palette);
    return state;
}

void QuelmoDocument::Adopt(EditingState&& state) {
    currentLevel_ = state.level;
    blocks_.swap(state.blocks);
    storeDue_ = false; // just read from the image
    tableBytes_.reset();
    strip_ = std::move(state.strip);
    palette_ = state.palette;
    currentBlock_ = 0;
    selectedTile_ = 0;
    selectionColumns_ = 1;
    selectionRows_ = 1;
    editing_ = true;
    currentPalette_ = 0;
    gameStrips_ = {};
    if (HasGamePalettes()) {
        currentPalette_ = BlockPalettes(0).At(0, 0);
        DecodeTiles();
    }
    TakeRooms();
    emit EditingStarted();
    emit Changed(DocumentChange::Of(DocumentChange::EditingStarted));
}

// As Adopt, but the block, the room and the picked tile stay (a block or
// room the new table lacks gives way to 0).
void QuelmoDocument::Restart(EditingState&& state, std::int32_t block, int tile) {
    const bool sameLevel = state.level == currentLevel_;
    const std::int32_t room = currentRoom_;
    Adopt(std::move(state));
    if (sameLevel && room > 0 && room < RoomCount())
        SelectRoom(room);
    if (tile != 0)
        SelectTile(tile);
    if (sameLevel && block > 0 && block < BlockCount()) {
        currentBlock_ = block;
        emit BlockChanged(block);
        emit Changed(DocumentChange::OfBlock(block));
    }
}

void QuelmoDocument::OpenDefinition(const QString& path) {
    const bool missing = !QFileInfo::exists(path);
    OpenDefinitionFile(path);
    // Opened all the same, as every key then has its default; but a mistyped
    // name should not pass unnoticed.
    if (missing)
        emit Notice(ShownName(path) + QStringLiteral(" does not exist: every key has its default"));
}

void QuelmoDocument::OpenDefinitionFile(const QString& path) {
    TSADataFileStr loaded = definition_;
    LoadDefinitionForRom(path, loaded, romFileName_.isEmpty() ? nullptr : &RomData());
    const std::array<std::uint8_t, 4> palette = {loaded.PaletteByte1, loaded.PaletteByte2,
                                                 loaded.PaletteByte3, loaded.PaletteByte4};
    if (romFileName_.isEmpty()) {
        definitionFileName_ = path;
        definition_ = std::move(loaded);
        savedPalette_ = palette;
        WatchFiles();
        return;
    }
    EditingState state = StartEditing(loaded, RomData(), currentLevel_);
    definitionFileName_ = path;
    definition_ = std::move(loaded);
    savedPalette_ = palette;
    undoStack_.clear(); // its levels and blocks meant the old definition's
    Adopt(std::move(state));
    UpdateModified();
    WatchFiles();
}

void QuelmoDocument::OpenRom(const QString& path) {
    RomImage loaded;
    LoadRomFile(path, loaded);
    romChangedOnDisk_ = false;
    reloadFailureTold_ = false;
    if (definitionFileName_.isEmpty()) {
        romFileName_ = path;
        TakeRom(std::move(loaded));
        WatchFiles();
        return;
    }
    // Positions written as CPU addresses or labels mean what this ROM's header
    // makes of them.
    TSADataFileStr definition = definition_;
    if (definition.UsesRomPositions)
        LoadDefinitionForRom(definitionFileName_, definition, &loaded);
    EditingState state = StartEditing(definition, loaded, currentLevel_);
    romFileName_ = path;
    definition_ = std::move(definition);
    TakeRom(std::move(loaded));
    undoStack_.clear();
    Adopt(std::move(state));
    UpdateModified();
    WatchFiles();
}

SaveOutcome QuelmoDocument::SaveRom() {
    std::optional<RomSaveJob> job = BeginRomSave(false);
    if (!job)
        return SaveOutcome::ChangedOnDisk;
    return FinishRomSave(RunRomSave(std::move(*job)));
}

void QuelmoDocument::OverwriteRom() {
    std::optional<RomSaveJob> job = BeginRomSave(true);
    FinishRomSave(RunRomSave(std::move(*job)));
}

std::optional<RomSaveJob> QuelmoDocument::BeginRomSave(bool overwrite) {
    StoreBlocks();
    if (romChangedOnDisk_ && !overwrite)
        return std::nullopt;
    RomSaveJob job;
    job.fileName = romFileName_;
    job.image = image_;
    job.overwrite = overwrite;
    saved_.EachChange(RomData(), [&](std::size_t i, std::uint8_t file) {
        job.changes.push_back({i, char(file)});
    });
    saving_ = true;
    return job;
}

RomSaveResult QuelmoDocument::RunRomSave(RomSaveJob job) {
    RomSaveResult result;
    result.overwrite = job.overwrite;
    try {
        const RomImage& image = *job.image;
        if (job.overwrite) {
            SaveRomFile(job.fileName, image);
            result.outcome = SaveOutcome::Saved;
            return result;
        }
        // The file is read, merged and written again when it changes under
        // the save; one that keeps changing is asked about.
        constexpr int kAttempts = 8;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            RomImage merged;
            FileStamp stamp;
            try {
                LoadRomFile(job.fileName, merged, &stamp);
            } catch (const QuelmoError&) {
                return result; // gone, or no longer a ROM this reads
            }
            if (merged.size() != image.size())
                return result;
            for (const ChangedByte& change : job.changes)
                if (merged[change.at] != std::uint8_t(change.old))
                    return result; // the file changed where the user did
            // The user's bytes go onto the file's current content.
            for (const ChangedByte& change : job.changes)
                merged[change.at] = image[change.at];
            const SaveOnto written = SaveRomFileOnto(job.fileName, merged, job.changes, stamp);
            if (written.again)
                continue;
            for (const auto& [at, byte] : written.late)
                merged[at] = std::uint8_t(byte);
            if (merged != image)
                result.merged = std::move(merged); // another program changed other bytes
            result.clash = written.clash;
            result.outcome = SaveOutcome::Saved;
            return result;
        }
    } catch (...) {
        result.error = std::current_exception();
    }
    return result;
}

SaveOutcome QuelmoDocument::FinishRomSave(RomSaveResult&& result) {
    saving_ = false;
    // What the watch told of meanwhile is looked at once the save is in.
    struct LookAfter {
        QuelmoDocument* document;
        ~LookAfter() {
            if (std::exchange(document->checkAfterSave_, false))
                document->CheckFilesOnDisk();
        }
    } lookAfter{this};
    if (result.error)
        std::rethrow_exception(result.error);
    if (result.outcome == SaveOutcome::ChangedOnDisk)
        return SaveOutcome::ChangedOnDisk;
    if (result.merged) {
        // The blocks and tiles shown are read from the merged image.
        EditingState state = StartEditing(definition_, *result.merged, currentLevel_);
        TakeRom(std::move(*result.merged));
        Restart(std::move(state), currentBlock_, selectedTile_);
    } else {
        ClearSavedBytes();
    }
    if (result.overwrite)
        romChangedOnDisk_ = false;
    if (result.clash)
        emit Notice(ShownName(romFileName_) +
                    QStringLiteral(" was written by another program as it was saved, where "
                                   "you changed it too: your bytes were kept"));
    reloadFailureTold_ = false;
    UpdateModified();
    WatchFiles();
    return SaveOutcome::Saved;
}

void QuelmoDocument::ReloadRom() {
    RomImage loaded;
    LoadRomFile(romFileName_, loaded);
    std::optional<EditingState> state;
    if (editing_)
        state = StartEditing(definition_, loaded, currentLevel_, true);
    TakeRom(std::move(loaded));
    if (state) {
        undoStack_.clear(); // its edits were dropped with the old image
        Restart(std::move(*state), currentBlock_, selectedTile_);
    }
    romChangedOnDisk_ = false;
    reloadFailureTold_ = false;
    UpdateModified();
    WatchFiles();
}

// --- Changes on disk ---------------------------------------------------------

void QuelmoDocument::WatchFiles() {
    watch_->Watch({definitionFileName_, romFileName_});
}

void QuelmoDocument::TellReloadFailed(const std::exception& error) {
    if (reloadFailureTold_)
        return;
    reloadFailureTold_ = true;
    emit ReloadFailed(dynamic_cast<const std::bad_alloc*>(&error)
                          ? QStringLiteral("Out of memory")
                          : QString::fromStdString(error.what()));
}

void QuelmoDocument::CheckFilesOnDisk() {
    if (saving_) {
        checkAfterSave_ = true; // the file is being written: looked at once it is in
        return;
    }
    CheckRomOnDisk();
    CheckDefinitionOnDisk();
    WatchFiles();
}

void QuelmoDocument::CheckRomOnDisk() {
    if (!romFileName_.isEmpty())
        AdoptRomOnDisk(LookAtRomFile(romFileName_, RomData(), FileChanges()));
}

std::vector<FileByte> QuelmoDocument::FileChanges() const {
    std::vector<FileByte> changes;
    saved_.EachChange(RomData(), [&changes](std::size_t position, std::uint8_t byte) {
        changes.push_back({position, byte});
    });
    return changes;
}

void QuelmoDocument::LookAtFilesOnDisk() {
    CheckDefinitionOnDisk();
    LookAtRomLater();
    WatchFiles();
}

void QuelmoDocument::LookAtRomLater() {
    if (romFileName_.isEmpty())
        return;
    if (IsLookingAtRom()) {
        lookAgain_ = true; // the look under way may have read the file before this change
        return;
    }
    lookAgain_ = false;
    lookedAtImage_ = image_;
    lookedAtPath_ = romFileName_;
    lookedAtEpoch_ = fileEpoch_;
    // One watcher per look: a finished look's signal never meets a later one.
    auto* look = new QFutureWatcher<RomOnDisk>(this);
    connect(look, &QFutureWatcherBase::finished, this, [this, look] {
        look->deleteLater();
        RomLookDone(look->future().takeResult());
    });
    look->setFuture(
        QtConcurrent::run([path = romFileName_, image = lookedAtImage_, changes = FileChanges()] {
            return LookAtRomFile(path, *image, changes);
        }));
}

void QuelmoDocument::RomLookDone(const RomOnDisk& found) {
    const bool current = !lookAgain_ && lookedAtImage_ == image_ && lookedAtEpoch_ == fileEpoch_ &&
                         lookedAtPath_ == romFileName_;
    lookedAtImage_.reset(); // before anything writes to the image
    if (!current) {
        LookAtRomLater();
        return;
    }
    AdoptRomOnDisk(found);
    WatchFiles();
}

void QuelmoDocument::AdoptRomOnDisk(const RomOnDisk& found) {
    // A file that is gone (or being replaced) is looked at again on save.
    if (found.missing || (!found.change && !found.error))
        return; // unchanged: this program's own save, or a change that was undone
    const QString name = ShownName(romFileName_);
    try {
        if (found.error)
            std::rethrow_exception(found.error);
        if (modified_) {
            emit Notice(name + QStringLiteral(" changed on disk"));
            return;
        }
        RomImage& disk = *found.change;
        if (editing_) {
            EditingState state = StartEditing(definition_, disk, currentLevel_, true);
            TakeRom(std::move(disk));
            undoStack_.clear();
            Restart(std::move(state), currentBlock_, selectedTile_);
        } else {
            TakeRom(std::move(disk));
        }
        romChangedOnDisk_ = false;
        reloadFailureTold_ = false;
        UpdateModified();
        emit Notice(name + QStringLiteral(" changed on disk and was reloaded"));
    } catch (const std::exception& error) {
        romChangedOnDisk_ = true; // the next save asks
        TellReloadFailed(error);
    }
}

void QuelmoDocument::CheckDefinitionOnDisk() {
    if (definitionFileName_.isEmpty() || !QFileInfo::exists(definitionFileName_))
        return;
    const QString name = ShownName(definitionFileName_);
    try {
        TSADataFileStr loaded = definition_;
        LoadDefinitionForRom(definitionFileName_, loaded,
                             romFileName_.isEmpty() ? nullptr : &RomData());
        if (loaded == definition_)
            return;
        if (IsPaletteModified()) {
            emit Notice(name + QStringLiteral(" changed on disk"));
            return;
        }
        const std::array<std::uint8_t, 4> palette = {loaded.PaletteByte1, loaded.PaletteByte2,
                                                     loaded.PaletteByte3, loaded.PaletteByte4};
        if (editing_) {
            StoreBlocks(); // the ROM's unsaved edits stay in the image
            EditingState state = StartEditing(loaded, RomData(), currentLevel_);
            definition_ = std::move(loaded);
            savedPalette_ = palette;
            undoStack_.clear();
            Restart(std::move(state), currentBlock_, selectedTile_);
            UpdateModified();
        } else {
            definition_ = std::move(loaded);
            savedPalette_ = palette;
        }
        reloadFailureTold_ = false;
        emit Notice(name + QStringLiteral(" changed on disk and was reloaded"));
    } catch (const std::exception& error) {
        TellReloadFailed(error);
    }
}

void QuelmoDocument::UpdateModified() {
    bool modified = false;
    if (editing_ && !saved_.Empty()) {
        // The blocks are written into the image for a moment, its changed
        // pieces compared with the file's, and put back as they were. The
        // write-back changes only pieces set aside: a cell that differs from
        // its byte was edited (KeepCells) or its byte was written since the
        // table was read (WriteRom); every other cell wrote back what it read.
        const std::vector<std::uint8_t> before = saved_.KeptPiecesOf(RomData());
        StoreTSABlocks(definition_, currentLevel_, blocks_, WritableRom());
        modified = saved_.Differs(RomData());
        saved_.PutBackKeptPieces(before, WritableRom());
    }
    if (modified != modified_) {
        modified_ = modified;
        emit ModifiedChanged(modified);
        emit Changed(DocumentChange::OfModified(modified));
    }
}

void QuelmoDocument::WriteRom(std::int64_t position, std::uint8_t value) {
    if (!InImage(RomData(), position))
        return;
    saved_.Keep(RomData(), position);
    WritableRom()[std::size_t(position)] = value;
    storeDue_ = true; // the table may lie on the byte
}

bool QuelmoDocument::OnTableCells(std::int64_t position) const {
    if (!editing_ || !InImage(RomData(), position))
        return false;
    if (!tableBytes_) {
        std::int64_t first = std::int64_t(RomData().size());
        std::int64_t last = -1;
        ForEachBlockCellPositions(definition_, currentLevel_,
                                  [&](std::int32_t, std::span<const std::int32_t> positions) {
                                      for (const std::int32_t p : positions)
                                          if (InImage(RomData(), p)) {
                                              first = std::min<std::int64_t>(first, p);
                                              last = std::max<std::int64_t>(last, p);
                                          }
                                      return true;
                                  });
        TableBytes bytes;
        if (last >= first) {
            bytes.first = first;
            bytes.cells.assign(std::size_t(last - first + 1), false);
            ForEachBlockCellPositions(definition_, currentLevel_,
                                      [&](std::int32_t, std::span<const std::int32_t> positions) {
                                          for (const std::int32_t p : positions)
                                              if (InImage(RomData(), p))
                                                  bytes.cells[std::size_t(p - first)] = true;
                                          return true;
                                      });
        }
        tableBytes_ = std::move(bytes);
    }
    const std::int64_t k = position - tableBytes_->first;
    return k >= 0 && std::size_t(k) < tableBytes_->cells.size() &&
           tableBytes_->cells[std::size_t(k)];
}

void QuelmoDocument::StoreBlocksBeforeWrite(bool onTable) {
    if (onTable)
        StoreBlocks();
}

void QuelmoDocument::StoreBlocksBeforeRead(std::int64_t position) {
    if (storeDue_)
        StoreBlocksBeforeWrite(OnTableCells(position));
}

void QuelmoDocument::ReadBlocksAfterWrite(bool onTable) {
    if (!onTable)
        return;
    BlockTable read;
    LoadTSABlocks(definition_, currentLevel_, RomData(), read);
    blocks_.swap(read);
    storeDue_ = false; // the table is the image's again
    emit BlocksEdited();
    emit Changed(DocumentChange::OfBlockCells(-1));
    emit BlockEdited(currentBlock_);
    emit Changed(DocumentChange::OfBlockCells(currentBlock_));
}

void QuelmoDocument::KeepCells(std::int32_t block) {
    for (int row = 0; row < definition_.TSADataHeight; ++row)
        for (int column = 0; column < definition_.TSADataWidth; ++column)
            if (const auto position = CellPosition(definition_, currentLevel_, block, row, column))
                saved_.Keep(RomData(), *position);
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
    image_ = std::make_shared<RomImage>(std::move(image));
    ClearSavedBytes();
    storeDue_ = true;
    tableBytes_.reset(); // cells past the old end may lie inside this one
}

void QuelmoDocument::ClearSavedBytes() {
    saved_.Clear();
    savedCrc_.reset();
    ++fileEpoch_; // a look at the file under way measured against the old content
}

void QuelmoDocument::SavePaletteConfig() {
    TSADataFileStr written = definition_;
    if (HasGamePalettes()) {
        // What the boxes show: the current palette's colours.
        written.PaletteByte1 = PaletteByte(1);
        written.PaletteByte2 = PaletteByte(2);
        written.PaletteByte3 = PaletteByte(3);
        written.PaletteByte4 = PaletteByte(4);
    }
    // Only the values that differ from those last read or saved are written,
    // so another program's change to another of them stays.
    std::array<bool, 4> changed{};
    for (int box = 1; box <= 4; ++box)
        changed[std::size_t(box - 1)] =
            DefinitionPaletteByte(written, box) != savedPalette_[std::size_t(box - 1)];
    ::quelmo::SavePaletteConfig(definitionFileName_, written, changed);
    definition_ = std::move(written);
    savedPalette_ = {definition_.PaletteByte1, definition_.PaletteByte2, definition_.PaletteByte3,
                     definition_.PaletteByte4};
    // Another program's change to the file's other entries is taken in now.
    CheckDefinitionOnDisk();
    WatchFiles();
}

// --- Navigation ----------------------------------------------------------------

void QuelmoDocument::StoreBlocks() {
    // Every block move comes here: with no cell edited and no byte of the
    // image written since the table was read or last written back, the
    // write-back would put every byte back as it is.
    if (!storeDue_)
        return;
    StoreTSABlocks(definition_, currentLevel_, blocks_, WritableRom());
    storeDue_ = false;
    if (blocksOnRooms_ && HasRooms()) {
        RecountUsage();
        emit RoomEdited(-1);
        emit Changed(DocumentChange::OfRoomCells(-1));
        emit UsageChanged();
        emit Changed(DocumentChange::Of(DocumentChange::Usage));
    }
}

void QuelmoDocument::NextBlock() {
    const std::int32_t count = BlockCount();
    if (count <= 0)
        return;
    ShowBlock(currentBlock_ >= count - 1 ? 0 : currentBlock_ + 1);
}

void QuelmoDocument::PreviousBlock() {
    const std::int32_t count = BlockCount();
    if (count <= 0)
        return;
    ShowBlock(currentBlock_ <= 0 ? count - 1 : currentBlock_ - 1);
}

void QuelmoDocument::SelectBlock(std::int32_t block) {
    if (BlockCount() <= 0 || block < 0)
        return;
    ShowBlock(block);
}

void QuelmoDocument::ShowBlock(std::int32_t block) {
    currentBlock_ = block;
    StoreBlocks();
    emit BlockChanged(currentBlock_);
    emit Changed(DocumentChange::OfBlock(currentBlock_));
    FollowBlockPalette();
}

void QuelmoDocument::SwitchLevel(std::int32_t level) {
    EditingState state;
    if (const auto rooms = RoomLayoutOf(CurrentRoomKeys(definition_, level)))
        CheckRoomLayoutLimits(*rooms);
    LoadTSABlocks(definition_, level, RomData(), state.blocks);
    if (strip_)
        state.strip = std::make_unique<Bitmap32>(*strip_);
    BuildPatternStrip(state.strip, definition_, level, RomData(), palette_);
    currentLevel_ = level;
    blocks_.swap(state.blocks);
    storeDue_ = false; // just read from the image
    tableBytes_.reset();
    strip_ = std::move(state.strip);
    currentBlock_ = 0;
    const bool gamePalettes = HasGamePalettes() || gameStrips_[0];
    if (gamePalettes) {
        currentPalette_ = HasGamePalettes() ? BlockPalettes(0).At(0, 0) : 0;
        DecodeTiles();
    }
    TakeRooms();
    emit LevelChanged(level);
    emit Changed(DocumentChange::OfLevel(level));
    if (gamePalettes) {
        emit CurrentPaletteChanged(currentPalette_);
        emit Changed(DocumentChange::OfPalette(currentPalette_));
    }
}

void QuelmoDocument::OpenLevel(std::int32_t level) {
    if (!editing_)
        return;
    if (!LevelsInUse(definition_))
        level = 0;
    StoreBlocks();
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
    if (level && *level != currentLevel_ && LevelsInUse(definition_) && *level >= 0 &&
        *level < definition_.NumberOfLevels) {
        StoreBlocks();
        SwitchLevel(*level);
    }
    const std::int64_t cellsPerBlock =
        std::int64_t(definition_.TSADataHeight) * definition_.TSADataWidth;
    if (!romPosition || cellsPerBlock == 0)
        return;
    std::optional<std::int32_t> found;
    ForEachBlockCellPositions(definition_, currentLevel_,
                              [&](std::int32_t block, std::span<const std::int32_t> positions) {
                                  if (std::find(positions.begin(), positions.end(), *romPosition) !=
                                      positions.end())
                                      found = block;
                                  return !found;
                              });
    if (found)
        SelectBlock(*found);
}

// --- Editing -----------------------------------------------------------------

void QuelmoDocument::SelectTile(int tile) {
    selectedTile_ = tile;
    selectionColumns_ = 1;
    selectionRows_ = 1;
    emit TileSelected(tile);
    emit Changed(DocumentChange::OfTile(tile));
}

void QuelmoDocument::SelectTiles(int cornerTile, int otherCornerTile) {
    const int left = std::min(cornerTile % 16, otherCornerTile % 16);
    const int top = std::min(cornerTile / 16, otherCornerTile / 16);
    const int first = 16 * top + left;
    selectedTile_ = first;
    selectionColumns_ = std::abs(cornerTile % 16 - otherCornerTile % 16) + 1;
    selectionRows_ = std::abs(cornerTile / 16 - otherCornerTile / 16) + 1;
    emit TileSelected(first);
    emit Changed(DocumentChange::OfTile(first));
}

std::optional<TSADataStr> QuelmoDocument::CurrentGrid() {
    if (currentBlock_ < 0 || std::size_t(currentBlock_) >= blocks_.size())
        return std::nullopt;
    return blocks_[std::size_t(currentBlock_)];
}

void QuelmoDocument::PushCells(std::vector<std::uint8_t> cells, const QString& text) {
    const auto grid = CurrentGrid();
    if (!grid || cells.size() != grid->Cells().size())
        return;
    std::vector<std::uint8_t> old(grid->Cells().begin(), grid->Cells().end());
    if (old == cells)
        return;
    undoStack_.push(new SetBlockCellsCommand(*this, currentLevel_, currentBlock_, std::move(old),
                                             std::move(cells), text));
}

void QuelmoDocument::PutTiles(int row, int column) {
    if (selectionColumns_ == 1 && selectionRows_ == 1) {
        SetCell(row, column);
        return;
    }
    const auto grid = CurrentGrid();
    if (!grid || row < 0 || column < 0 || row >= grid->Rows() || column >= grid->Columns())
        return;
    const int rows = std::min(selectionRows_, grid->Rows() - row);
    const int columns = std::min(selectionColumns_, grid->Columns() - column);
    std::vector<std::uint8_t> cells(grid->Cells().begin(), grid->Cells().end());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            cells[std::size_t(row + r) * std::size_t(grid->Columns()) + std::size_t(column + c)] =
                std::uint8_t((selectedTile_ + 16 * r + c) & 0xFF);
    PushCells(std::move(cells), QStringLiteral("Put %1\u00D7%2 Tiles").arg(columns).arg(rows));
}

void QuelmoDocument::PickCellTile(int row, int column) {
    const auto grid = CurrentGrid();
    if (!grid || row < 0 || column < 0 || row >= grid->Rows() || column >= grid->Columns())
        return;
    // The table reads a cell outside the file as 0, but an edit may have
    // given it a tile that can never be saved: it picks what the game has.
    const auto position = CellPosition(definition_, currentLevel_, currentBlock_, row, column);
    SelectTile(position && InImage(RomData(), *position) ? (*grid)[row][column] : 0);
}

void QuelmoDocument::FillBlock() {
    const auto grid = CurrentGrid();
    if (!grid)
        return;
    const std::uint8_t tile = std::uint8_t(selectedTile_ & 0xFF);
    PushCells(std::vector<std::uint8_t>(grid->Cells().size(), tile),
              QStringLiteral("Fill Block with Tile $") + BlockNumberText(tile));
}

std::optional<BlockClip> QuelmoDocument::CopyBlock() const {
    if (currentBlock_ < 0 || std::size_t(currentBlock_) >= blocks_.size())
        return std::nullopt;
    const ConstTSADataStr grid = blocks_[std::size_t(currentBlock_)];
    BlockClip clip{grid.Rows(), grid.Columns(), {grid.Cells().begin(), grid.Cells().end()}, {}};
    const auto position = AttributePositionOf(currentBlock_);
    if (HasAttributes() && position && InImage(RomData(), *position))
        clip.attribute = RomData()[std::size_t(*position)];
    return clip;
}

void QuelmoDocument::PasteBlock(const BlockClip& clip) {
    const auto grid = CurrentGrid();
    if (!grid || clip.rows != grid->Rows() || clip.columns != grid->Columns() ||
        clip.cells.size() != grid->Cells().size())
        return;
    const auto position = AttributePositionOf(currentBlock_);
    if (clip.attribute && HasAttributes() && position)
        StoreBlocksBeforeRead(*position);
    const bool newAttribute = clip.attribute && HasAttributes() && position &&
                              InImage(RomData(), *position) &&
                              RomData()[std::size_t(*position)] != *clip.attribute;
    const QString text = QStringLiteral("Paste Block");
    if (!newAttribute) {
        PushCells(clip.cells, text);
        return;
    }
    const std::uint8_t attribute = *clip.attribute;
    const AttributeFormatKind format =
        CurrentGamePalettes(definition_, currentLevel_).AttributeFormat;
    undoStack_.beginMacro(text);
    PushCells(clip.cells, text);
    undoStack_.push(new SetBlockAttributeCommand(*this, currentLevel_, currentBlock_,
                                                 RomData()[std::size_t(*position)], attribute,
                                                 CellPalette(format, attribute, 0, 0)));
    undoStack_.endMacro();
}

void QuelmoDocument::SetCell(int row, int column) {
    if (currentBlock_ < 0 || std::size_t(currentBlock_) >= blocks_.size())
        return;
    const TSADataStr grid = blocks_[std::size_t(currentBlock_)];
    if (row < 0 || column < 0 || row >= grid.Rows() || column >= grid.Columns())
        return;
    const std::uint8_t tile = std::uint8_t(selectedTile_ & 0xFF);
    if (grid[row][column] == tile)
        return;
    // push() runs the command's redo(), which writes the cell.
    undoStack_.push(new SetBlockCellCommand(*this, currentLevel_, currentBlock_, row, column,
                                            grid[row][column], tile));
}

void QuelmoDocument::SetPaletteByte(int box, std::uint8_t colourNumber) {
    if (HasGamePalettes()) {
        const int colour = std::clamp(box, 1, 4) - 1;
        const std::int64_t position =
            *BackgroundPalettePosition(definition_, currentLevel_) + 4 * currentPalette_ + colour;
        StoreBlocksBeforeRead(position);
        if (!InImage(RomData(), position) || RomData()[std::size_t(position)] == colourNumber)
            return;
        undoStack_.push(new SetColourCommand(*this, currentLevel_, currentPalette_, colour,
                                             RomData()[std::size_t(position)], colourNumber));
        return;
    }
    switch (box) {
    case 1:
        definition_.PaletteByte1 = colourNumber;
        break;
    case 2:
        definition_.PaletteByte2 = colourNumber;
        break;
    case 3:
        definition_.PaletteByte3 = colourNumber;
        break;
    default:
        definition_.PaletteByte4 = colourNumber;
        break;
    }
    BuildPatternStrip(strip_, definition_, currentLevel_, RomData(), palette_);
    emit PaletteChanged();
    emit Changed(DocumentChange::Of(DocumentChange::Colours | DocumentChange::Tiles));
}

void QuelmoDocument::SetPalette(const std::array<std::uint8_t, 4>& colourNumbers) {
    definition_.PaletteByte1 = colourNumbers[0];
    definition_.PaletteByte2 = colourNumbers[1];
    definition_.PaletteByte3 = colourNumbers[2];
    definition_.PaletteByte4 = colourNumbers[3];
    if (!editing_)
        return; // editing decodes them when it starts
    DecodeTiles();
    emit PaletteChanged();
    emit Changed(DocumentChange::Of(DocumentChange::Colours | DocumentChange::Tiles));
}

void QuelmoDocument::ReplaceBlocks(BlockTable blocks) {
    if (blocks.size() != blocks_.size() ||
        (!blocks.empty() &&
         (blocks.Rows() != blocks_.Rows() || blocks.Columns() != blocks_.Columns())))
        RaiseRangeCheckError();
    undoStack_.clear(); // its edits would undo into the new cells
    // The file's bytes of every cell that changes are set aside first.
    ForEachBlockCellPositions(
        definition_, currentLevel_, [&](std::int32_t b, std::span<const std::int32_t> positions) {
            if (std::size_t(b) >= blocks_.size())
                return false;
            const auto before = blocks_[std::size_t(b)].Cells();
            const auto after = blocks[std::size_t(b)].Cells();
            for (std::size_t k = 0; k < positions.size() && k < before.size(); ++k)
                if (before[k] != after[k])
                    saved_.Keep(RomData(), positions[k]);
            return true;
        });
    blocks_.swap(blocks);
    storeDue_ = true;
    emit BlockEdited(currentBlock_);
    emit Changed(DocumentChange::OfBlockCells(currentBlock_));
    UpdateModified();
}

void QuelmoDocument::GoTo(const Place& place) {
    if (!editing_)
        return;
    if (place.level != currentLevel_ && LevelsInUse(definition_)) {
        StoreBlocks(); // the level being left keeps its edits
        SwitchLevel(place.level);
    }
    if (place.block && *place.block != currentBlock_)
        ShowBlock(*place.block);
    if (place.room)
        SelectRoom(*place.room);
    if (place.palette)
        SelectPalette(*place.palette);
}

void QuelmoDocument::SetBlockCells(std::int32_t block, std::span<const CellValue> cells) {
    if (block < 0 || std::size_t(block) >= blocks_.size())
        return;
    TSADataStr grid = blocks_[std::size_t(block)];
    for (const CellValue& cell : cells) {
        if (cell.row < 0 || cell.column < 0 || cell.row >= grid.Rows() ||
            cell.column >= grid.Columns())
            continue;
        if (const auto position =
                CellPosition(definition_, currentLevel_, block, cell.row, cell.column))
            saved_.Keep(RomData(), *position);
        grid[cell.row][cell.column] = cell.tile;
    }
    storeDue_ = true;
    emit BlockEdited(block);
    emit Changed(DocumentChange::OfBlockCells(block));
    UpdateModified();
}

void QuelmoDocument::SetRoomCells(std::span<const RoomCellValue> changes) {
    if (!HasRooms() || changes.empty())
        return;
    const RoomLayout& layout = *roomLayout_;
    const bool onTable =
        blocksOnRooms_ && std::any_of(changes.begin(), changes.end(), [&](const RoomCellValue& c) {
            return OnTableCells(::quelmo::RoomCellPosition(layout, c.room, c.row, c.column));
        });
    StoreBlocksBeforeWrite(onTable); // before the counts are taken apart
    // The rooms whose bytes change are taken out of the counts before the
    // writes and put back after them; with many (rooms laid over each other)
    // all are counted afresh.
    constexpr std::size_t kMostRooms = 64;
    std::vector<std::int32_t> touched;
    bool recount = false;
    for (const RoomCellValue& change : changes) {
        const std::int64_t position =
            ::quelmo::RoomCellPosition(layout, change.room, change.row, change.column);
        if (OtherLevelRoomsAt(position)) { // counted apart: all are counted again
            recount = true;
            break;
        }
        const auto range = RoomsAt(layout, position);
        if (!range)
            continue;
        // A room dropped here would be neither taken out nor put back.
        if (std::size_t(range->last - range->first) >= kMostRooms) {
            recount = true;
            break;
        }
        for (std::int32_t r = range->first; r <= range->last; ++r)
            touched.push_back(r);
        if (touched.size() > 4 * kMostRooms) { // the same rooms again and again
            std::sort(touched.begin(), touched.end());
            touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
            if (touched.size() > kMostRooms) {
                recount = true;
                break;
            }
        }
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    recount = recount || touched.size() > kMostRooms;
    if (!recount)
        for (const std::int32_t r : touched)
            AddRoomUsage(RomData(), layout, r, -1, usage_);
    for (const RoomCellValue& change : changes)
        WriteRom(::quelmo::RoomCellPosition(layout, change.room, change.row, change.column),
                 change.block);
    if (recount)
        RecountUsage();
    else
        for (const std::int32_t r : touched)
            AddRoomUsage(RomData(), layout, r, +1, usage_);
    ReadBlocksAfterWrite(onTable);
    std::vector<std::int32_t> rooms;
    for (const RoomCellValue& change : changes)
        rooms.push_back(change.room);
    std::sort(rooms.begin(), rooms.end());
    rooms.erase(std::unique(rooms.begin(), rooms.end()), rooms.end());
    for (const std::int32_t room : rooms) {
        emit RoomEdited(room);
        emit Changed(DocumentChange::OfRoomCells(room));
    }
    emit UsageChanged();
    emit Changed(DocumentChange::Of(DocumentChange::Usage));
    UpdateModified();
}

void QuelmoDocument::SetImageBytes(std::span<const BytesAt> runs, ImageData data) {
    if (!editing_)
        return;
    if (data == ImageData::Any) {
        StoreBlocks(); // the bytes may be table cells
        for (const BytesAt& run : runs)
            for (std::size_t k = 0; k < run.bytes.size(); ++k)
                WriteRom(run.position + std::int64_t(k), run.bytes[k]);
        ReadBlocksAfterWrite(true);
        if (HasGamePalettes()) {
            currentPalette_ = BlockPalettes(currentBlock_).At(0, 0);
            emit CurrentPaletteChanged(currentPalette_);
            emit Changed(DocumentChange::OfPalette(currentPalette_));
        }
        DecodeTiles();
        emit PaletteChanged();
        emit Changed(DocumentChange::Of(DocumentChange::Colours | DocumentChange::Tiles));
        if (HasRooms()) {
            RecountUsage();
            emit RoomEdited(-1);
            emit Changed(DocumentChange::OfRoomCells(-1));
            emit UsageChanged();
            emit Changed(DocumentChange::Of(DocumentChange::Usage));
        }
        UpdateModified();
        return;
    }
    bool onTable = false;
    bool inRooms = false;
    for (const BytesAt& run : runs)
        for (std::size_t k = 0; k < run.bytes.size(); ++k) {
            const std::int64_t position = run.position + std::int64_t(k);
            onTable = onTable || OnTableCells(position);
            inRooms = inRooms || RoomBytesAt(position);
        }
    StoreBlocksBeforeWrite(onTable);
    for (const BytesAt& run : runs)
        for (std::size_t k = 0; k < run.bytes.size(); ++k)
            WriteRom(run.position + std::int64_t(k), run.bytes[k]);
    ReadBlocksAfterWrite(onTable);
    if (inRooms) {
        RecountUsage();
        emit RoomEdited(-1);
        emit Changed(DocumentChange::OfRoomCells(-1));
        emit UsageChanged();
        emit Changed(DocumentChange::Of(DocumentChange::Usage));
    }
    if (data == ImageData::Attribute) {
        emit BlockEdited(currentBlock_);
        emit Changed(DocumentChange::OfBlockCells(currentBlock_, DocumentChange::Attribute));
        FollowBlockPalette();
    } else {
        DecodeTiles();
        emit PaletteChanged();
        emit Changed(DocumentChange::Of(DocumentChange::Colours | DocumentChange::Tiles));
        emit CurrentPaletteChanged(currentPalette_);
        emit Changed(DocumentChange::OfPalette(currentPalette_));
    }
    UpdateModified();
}

RomImage QuelmoDocument::RomFileContent() const {
    RomImage content = CopyOfRom(RomData());
    saved_.EachChange(RomData(), [&content](std::size_t position, std::uint8_t byte) {
        content[position] = byte;
    });
    return content;
}

void QuelmoDocument::ReleasePatternStrip() {
    strip_.reset();
    gameStrips_ = {};
}

// --- Game palettes -----------------------------------------------------------

void QuelmoDocument::DecodeTiles() {
    const auto position = BackgroundPalettePosition(definition_, currentLevel_);
    if (!position) {
        gameStrips_ = {};
        BuildPatternStrip(strip_, definition_, currentLevel_, RomData(), palette_);
        return;
    }
    gameStrips_ = BuildGameStrips(definition_, currentLevel_, RomData(), palette_);
    BuildPatternStrip(strip_, definition_, currentLevel_, RomData(),
                      GamePaletteColours(ReadBackgroundPalettes(RomData(), *position),
                                         currentPalette_, palette_));
}

void QuelmoDocument::SetPaletteNow(int palette) {
    if (palette == currentPalette_)
        return;
    currentPalette_ = palette;
    DecodeTiles();
    emit PaletteChanged();
    emit Changed(DocumentChange::Of(DocumentChange::Colours | DocumentChange::Tiles));
    emit CurrentPaletteChanged(palette);
    emit Changed(DocumentChange::OfPalette(palette));
}

void QuelmoDocument::FollowBlockPalette() {
    if (HasGamePalettes())
        SetPaletteNow(BlockPalettes(currentBlock_).At(0, 0));
}

void QuelmoDocument::SelectPalette(int palette) {
    if (HasGamePalettes() && palette >= 0 && palette <= 3)
        SetPaletteNow(palette);
}

void QuelmoDocument::PushAttribute(std::uint8_t attribute, int palette) {
    const auto position = AttributePositionOf(currentBlock_);
    if (!position || !InImage(RomData(), *position))
        return;
    const std::uint8_t old = RomData()[std::size_t(*position)];
    if (old == attribute)
        return;
    undoStack_.push(
        new SetBlockAttributeCommand(*this, currentLevel_, currentBlock_, old, attribute, palette));
}

void QuelmoDocument::SetCellPalette(int row, int column, int palette) {
    if (!HasAttributes() || currentBlock_ < 0 || std::size_t(currentBlock_) >= blocks_.size())
        return;
    const ConstTSADataStr grid = blocks_[std::size_t(currentBlock_)];
    if (row < 0 || column < 0 || row >= grid.Rows() || column >= grid.Columns())
        return;
    const auto position = AttributePositionOf(currentBlock_);
    if (!position || !InImage(RomData(), *position))
        return;
    StoreBlocksBeforeRead(*position);
    const AttributeFormatKind format =
        CurrentGamePalettes(definition_, currentLevel_).AttributeFormat;
    PushAttribute(WithCellPalette(format, RomData()[std::size_t(*position)], row, column, palette),
                  palette);
}

void QuelmoDocument::SetBlockPalette(int palette) {
    if (!HasAttributes() || currentBlock_ < 0 || std::size_t(currentBlock_) >= blocks_.size())
        return;
    const ConstTSADataStr grid = blocks_[std::size_t(currentBlock_)];
    const auto position = AttributePositionOf(currentBlock_);
    if (!position || !InImage(RomData(), *position))
        return;
    StoreBlocksBeforeRead(*position);
    const AttributeFormatKind format =
        CurrentGamePalettes(definition_, currentLevel_).AttributeFormat;
    std::uint8_t attribute = RomData()[std::size_t(*position)];
    // Every quarter the block's cells cover; a 2x2 block keeps the other pairs.
    for (int r = 0; r < std::min(grid.Rows(), 4); r += 2)
        for (int c = 0; c < std::min(grid.Columns(), 4); c += 2)
            attribute = WithCellPalette(format, attribute, r, c, palette);
    PushAttribute(attribute, palette);
}

void QuelmoDocument::ReplaceGamePalettes(const std::vector<std::optional<std::uint8_t>>& attributes,
                                         const std::optional<BackgroundPalettes>& palettes) {
    if (!editing_)
        return;
    undoStack_.clear();
    std::vector<std::int64_t> positions;
    std::vector<std::uint8_t> values;
    if (HasAttributes()) {
        for (std::size_t b = 0; b < attributes.size() && b < blocks_.size(); ++b) {
            const auto position = AttributePositionOf(std::int32_t(b));
            if (attributes[b] && position) {
                positions.push_back(*position);
                values.push_back(*attributes[b]);
            }
        }
    }
    const auto first = BackgroundPalettePosition(definition_, currentLevel_);
    if (palettes && first) {
        for (int p = 0; p < 4; ++p)
            for (int c = 0; c < 4; ++c) {
                positions.push_back(*first + 4 * p + c);
                values.push_back((*palettes)[std::size_t(p)][std::size_t(c)]);
            }
    }
    std::vector<BytesAt> runs;
    for (std::size_t k = 0; k < values.size(); ++k)
        runs.push_back({positions[k], std::span(values).subspan(k, 1)});
    SetImageBytes(runs, ImageData::Any);
}

// --- Rooms ---------------------------------------------------------------------

namespace {

// The other levels' rooms counted with the current level's are bounded all
// together, as one level's are: past the bound, further levels are left out.
constexpr std::int64_t kMostSharedRoomCells = 4 * kMaxTableCells;

} // namespace

void QuelmoDocument::TakeRooms() {
    roomLayout_ = RoomLayoutOf(CurrentRoomKeys(definition_, currentLevel_));
    currentRoom_ = 0;
    blocksOnRooms_ = false;
    roomLevels_.clear();
    if (roomLayout_) {
        roomLevels_.push_back({currentLevel_, *roomLayout_});
        // The levels that show the same blocks: a block they use is not free.
        std::int64_t cells = std::int64_t(roomLayout_->Count) * roomLayout_->CellsPerRoom();
        for (std::int32_t level = 0; LevelsInUse(definition_) && level < definition_.NumberOfLevels;
             ++level) {
            if (level == currentLevel_ || !LevelsShareTable(definition_, currentLevel_, level))
                continue;
            const auto layout = RoomLayoutOf(CurrentRoomKeys(definition_, level));
            if (!layout || RoomLimitText(layout->Count, layout->Height, layout->Width) ||
                std::any_of(roomLevels_.begin(), roomLevels_.end(),
                            [&](const LevelRooms& taken) { return taken.layout == *layout; }))
                continue; // no rooms, or the same rooms counted already
            cells += std::int64_t(layout->Count) * layout->CellsPerRoom();
            if (cells > kMostSharedRoomCells)
                break;
            roomLevels_.push_back({level, *layout});
        }
        std::sort(roomLevels_.begin(), roomLevels_.end(),
                  [](const LevelRooms& a, const LevelRooms& b) { return a.level < b.level; });
        ForEachBlockCellPositions(definition_, currentLevel_,
                                  [&](std::int32_t, std::span<const std::int32_t> positions) {
                                      for (const std::int32_t position : positions)
                                          for (const LevelRooms& rooms : roomLevels_)
                                              if (InRoomSpan(rooms.layout, position))
                                                  blocksOnRooms_ = true;
                                      return !blocksOnRooms_;
                                  });
    }
    RecountUsage();
}

void QuelmoDocument::RecountUsage() {
    otherUses_.clear();
    otherLevelsUsing_.clear();
    if (!roomLayout_) {
        usage_ = BlockUsage();
        return;
    }
    const std::int32_t count = BlockCount();
    usage_ = CountBlockUsage(RomData(), *roomLayout_, count);
    if (roomLevels_.size() < 2)
        return;
    otherUses_.assign(usage_.Uses.size(), 0);
    otherLevelsUsing_.assign(usage_.Uses.size(), 0);
    // A cell is a byte: only blocks 0 to 255 can be used.
    const std::int32_t named = std::min(count, 256);
    for (const LevelRooms& rooms : roomLevels_) {
        if (rooms.level == currentLevel_)
            continue;
        const BlockUsage other = CountBlockUsage(RomData(), rooms.layout, named);
        for (std::size_t b = 0; b < other.Uses.size(); ++b) {
            otherUses_[b] += other.Uses[b];
            otherLevelsUsing_[b] += other.Uses[b] > 0 ? 1 : 0;
            usage_.Uses[b] += other.Uses[b];
            usage_.Rooms[b] += other.Rooms[b];
        }
    }
}

std::uint32_t QuelmoDocument::LevelsUsing(std::int32_t block) const {
    if (block < 0 || std::size_t(block) >= usage_.Uses.size())
        return 0;
    const auto b = std::size_t(block);
    if (otherUses_.empty())
        return usage_.Uses[b] > 0 ? 1 : 0;
    return otherLevelsUsing_[b] + (usage_.Uses[b] > otherUses_[b] ? 1 : 0);
}

bool QuelmoDocument::OtherLevelRoomsAt(std::int64_t position) const {
    return std::any_of(roomLevels_.begin(), roomLevels_.end(), [&](const LevelRooms& rooms) {
        return rooms.level != currentLevel_ && RoomsAt(rooms.layout, position);
    });
}

std::optional<FoundUse> QuelmoDocument::NextUse(std::int32_t block,
                                                std::optional<BlockUse> after) const {
    if (!HasRooms() || block < 0 || std::size_t(block) >= usage_.Uses.size() ||
        usage_.Uses[std::size_t(block)] == 0)
        return std::nullopt;
    const std::size_t levels = roomLevels_.size();
    std::size_t start = 0;
    if (after) {
        const auto at = std::find_if(roomLevels_.begin(), roomLevels_.end(),
                                     [&](const LevelRooms& r) { return r.level == after->level; });
        if (at == roomLevels_.end())
            after.reset(); // a level no longer counted: from the start
        else
            start = std::size_t(at - roomLevels_.begin());
    }
    // On from the use shown in its level, then through the levels after it,
    // round to the start of its own.
    for (std::size_t k = 0; k <= levels; ++k) {
        const std::size_t i = (start + k) % levels;
        const RoomLayout& layout = roomLevels_[i].layout;
        const std::optional<RoomCellPlace> from =
            k == 0 && after ? std::optional<RoomCellPlace>(after->place) : std::nullopt;
        const auto place = NextBlockInRooms(RomData(), layout, block, from);
        if (!place)
            continue;
        std::size_t before = BlockUsesBefore(RomData(), layout, block, *place);
        for (std::size_t j = 0; j < i; ++j)
            before += BlockUsesBefore(RomData(), roomLevels_[j].layout, block,
                                      {roomLevels_[j].layout.Count, 0, 0});
        return FoundUse{
            {roomLevels_[i].level, *place}, before + 1, usage_.Uses[std::size_t(block)]};
    }
    return std::nullopt;
}

void QuelmoDocument::GoToUse(std::int32_t block, const BlockUse& use) {
    Place place = Place::OfBlock(use.level, block);
    place.room = use.place.room;
    GoTo(place);
}

bool QuelmoDocument::RoomBytesAt(std::int64_t position) const {
    return HasRooms() && (RoomsAt(*roomLayout_, position) || OtherLevelRoomsAt(position));
}

void QuelmoDocument::SelectRoom(std::int32_t room) {
    if (!HasRooms() || room < 0 || room >= roomLayout_->Count)
        return;
    currentRoom_ = room;
    emit RoomChanged(room);
    emit Changed(DocumentChange::OfRoom(room));
}

int QuelmoDocument::RoomCellBlock(std::int32_t room, int row, int column) const {
    if (!HasRooms() || room < 0 || room >= roomLayout_->Count || row < 0 || column < 0 ||
        row >= roomLayout_->Height || column >= roomLayout_->Width)
        return -1;
    const std::int64_t position = ::quelmo::RoomCellPosition(*roomLayout_, room, row, column);
    return InImage(RomData(), position) ? RomData()[std::size_t(position)] : -1;
}

std::int64_t QuelmoDocument::RoomCellPosition(std::int32_t room, int row, int column) const {
    if (!HasRooms())
        return -1;
    return ::quelmo::RoomCellPosition(*roomLayout_, room, row, column);
}

std::vector<int> QuelmoDocument::RoomCells(std::int32_t room) const {
    if (!HasRooms() || room < 0 || room >= roomLayout_->Count)
        return {};
    return ReadRoom(RomData(), *roomLayout_, room);
}

void QuelmoDocument::PutBlockInRoom(std::int32_t room, int row, int column, std::uint64_t stroke) {
    if (!HasRooms() || currentBlock_ < 0 || currentBlock_ > 255 || currentBlock_ >= BlockCount())
        return;
    if (blocksOnRooms_)
        StoreBlocksBeforeRead(RoomCellPosition(room, row, column));
    const int old = RoomCellBlock(room, row, column);
    if (old < 0 || old == currentBlock_)
        return;
    undoStack_.push(new SetRoomCellCommand(
        *this, currentLevel_, stroke,
        RoomCellChange{room, row, column, std::uint8_t(old), std::uint8_t(currentBlock_)}));
}

std::vector<RoomCellPlace> QuelmoDocument::FindUses(std::int32_t block) const {
    if (!HasRooms())
        return {};
    return FindBlockInRooms(RomData(), *roomLayout_, block);
}

std::vector<std::vector<std::int32_t>> QuelmoDocument::RoomsUsingEachBlock() const {
    if (!HasRooms())
        return {};
    return RoomsUsingBlocks(RomData(), *roomLayout_, BlockCount());
}

void QuelmoDocument::ReplaceRooms(const std::vector<RoomCellValues>& rooms) {
    const std::int64_t cells = HasRooms() ? roomLayout_->CellsPerRoom() : 0;
    if (rooms.size() != std::size_t(RoomCount()) ||
        std::any_of(rooms.begin(), rooms.end(),
                    [&](const RoomCellValues& room) { return std::int64_t(room.size()) != cells; }))
        RaiseRangeCheckError();
    if (!HasRooms())
        return;
    undoStack_.clear(); // its puts would undo into the new cells
    const RoomLayout& layout = *roomLayout_;
    StoreBlocksBeforeWrite(blocksOnRooms_);
    bool onTable = false;
    for (std::int32_t room = 0; room < layout.Count; ++room)
        for (int row = 0; row < layout.Height; ++row)
            for (int column = 0; column < layout.Width; ++column) {
                const auto& value =
                    rooms[std::size_t(room)]
                         [std::size_t(row) * std::size_t(layout.Width) + std::size_t(column)];
                const std::int64_t position = ::quelmo::RoomCellPosition(layout, room, row, column);
                if (value) {
                    onTable = onTable || (blocksOnRooms_ && OnTableCells(position));
                    WriteRom(position, *value);
                }
            }
    ReadBlocksAfterWrite(onTable);
    RecountUsage();
    emit RoomEdited(-1);
    emit Changed(DocumentChange::OfRoomCells(-1));
    emit UsageChanged();
    emit Changed(DocumentChange::Of(DocumentChange::Usage));
    UpdateModified();
}

bool QuelmoDocument::PutRoomCells(const std::vector<RoomCellValues>& rooms, const QString& text) {
    const std::int64_t cells = HasRooms() ? roomLayout_->CellsPerRoom() : 0;
    if (rooms.size() != std::size_t(RoomCount()) ||
        std::any_of(rooms.begin(), rooms.end(),
                    [&](const RoomCellValues& room) { return std::int64_t(room.size()) != cells; }))
        RaiseRangeCheckError();
    if (!HasRooms())
        return false;
    const RoomLayout& layout = *roomLayout_;
    // Rooms that share bytes write them in turn, as ReplaceRooms does: a
    // byte's change holds the last value written, at the place of its first.
    std::vector<RoomCellChange> changes;
    std::unordered_map<std::int64_t, std::size_t> changeAt;
    for (std::int32_t room = 0; room < layout.Count; ++room)
        for (int row = 0; row < layout.Height; ++row)
            for (int column = 0; column < layout.Width; ++column) {
                const auto& value =
                    rooms[std::size_t(room)]
                         [std::size_t(row) * std::size_t(layout.Width) + std::size_t(column)];
                const std::int64_t position = ::quelmo::RoomCellPosition(layout, room, row, column);
                if (!value || !InImage(RomData(), position))
                    continue;
                if (blocksOnRooms_)
                    StoreBlocksBeforeRead(position);
                const auto [at, added] = changeAt.emplace(position, changes.size());
                if (added)
                    changes.push_back(RoomCellChange{room, row, column,
                                                     RomData()[std::size_t(position)], *value});
                else
                    changes[at->second].after = *value;
            }
    std::erase_if(changes, [](const RoomCellChange& c) { return c.before == c.after; });
    if (changes.empty())
        return false;
    undoStack_.push(new SetRoomCellCommand(*this, currentLevel_, 0, std::move(changes), text));
    return true;
}

RoomPainter QuelmoDocument::Painter(bool grid) const {
    return RoomPainter{blocks_, BlockStrips(),
                       [this](std::size_t block) { return BlockPalettes(std::int32_t(block)); },
                       grid};
}

Bitmap32 QuelmoDocument::ComposeRoomImage(std::int32_t room, bool grid) const {
    return ComposeRoom(RoomCells(room), RoomWidth(), RoomHeight(), Painter(grid));
}

Bitmap32 QuelmoDocument::ComposeRoomImageRegion(std::int32_t room, const SheetRegion& region,
                                                bool grid) const {
    return ComposeRoomRegion(RoomCells(room), RoomWidth(), RoomHeight(), Painter(grid), region);
}

Bitmap32 QuelmoDocument::ComposeRoomSheetImage(int columns, bool grid) const {
    if (!HasRooms())
        throw QuelmoError("There are no rooms to draw.");
    return ComposeRoomSheet(RomData(), *roomLayout_, Painter(grid), columns);
}

} // namespace quelmo
