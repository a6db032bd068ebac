// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/RomSession.h"

#include <new>
#include <utility>

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "definitions/Error.h"
#include "editor/QuelmoDocument.h"
#include "rom/INesHeader.h"

namespace quelmo {

namespace {

// Opens the definition and the ROM, saves the ROM and palette bytes, and takes in what other
// programs write to either file. New content is loaded into locals and the editing state is built
// from it before the document takes both, as building reads the image that is then moved away. A
// save runs in three steps, BeginRomSave, RunRomSave and FinishRomSave, and saving_ is up from the
// first to the last. A change on disk comes in through LookAtFilesOnDisk, which compares the ROM
// on another thread, or through CheckFilesOnDisk, which compares it at once.
QString ShownName(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

// Without watching, watch_ stays null and WatchFiles does nothing. The lambda holds this, so the
// session has to stay at its address for as long as the document can deliver the signal.
RomSession::RomSession(QuelmoDocument& document, bool watching) : doc_(document) {
    if (!watching)
        return;
    watch_ = new FileWatch(&document);
    QObject::connect(watch_, &FileWatch::Changed, &document, [this] { LookAtFilesOnDisk(); });
}

bool RomSession::IsPaletteModified() const {
    // Boxes count from 1 and savedPalette_ from 0, so box 4 is compared with element 3.
    for (int box = 1; box <= 4; ++box)
        if (DefinitionPaletteByte(doc_.definition_, box) != savedPalette_[std::size_t(box - 1)])
            return true;
    return false;
}

void RomSession::OpenDefinition(const QString& path) {
    // Asked before the file is opened; the notice goes out only when opening did not throw.
    const bool missing = !QFileInfo::exists(path);
    OpenDefinitionFile(path);
    // Opened all the same, as every key then has its default; but a mistyped
    // name should not pass unnoticed.
    if (missing)
        emit doc_.Notice(ShownName(path) +
                         QStringLiteral(" does not exist: every key has its default"));
}

void RomSession::OpenDefinitionFile(const QString& path) {
    // Loading works on a copy, so a definition that fails to load leaves the document's own
    // untouched.
    TSADataFileStr loaded = doc_.definition_;
    LoadDefinitionForRom(path, loaded, romFileName_.isEmpty() ? nullptr : &doc_.RomData());
    // Copied out here because loaded is moved into the document before savedPalette_ is set.
    const std::array<std::uint8_t, 4> palette = {loaded.PaletteByte1, loaded.PaletteByte2,
                                                 loaded.PaletteByte3, loaded.PaletteByte4};
    // With no ROM open there is nothing to build an editing state from: the definition is just
    // kept until OpenRom builds one.
    if (romFileName_.isEmpty()) {
        definitionFileName_ = path;
        doc_.definition_ = std::move(loaded);
        savedPalette_ = palette;
        WatchFiles();
        return;
    }
    // May throw when the definition does not suit the ROM. The file name, the definition and
    // savedPalette_ are assigned only after it, so they still describe the old definition then.
    QuelmoDocument::EditingState state =
        doc_.StartEditing(loaded, doc_.RomData(), doc_.currentLevel_);
    definitionFileName_ = path;
    doc_.definition_ = std::move(loaded);
    savedPalette_ = palette;
    doc_.undoStack_.clear(); // its levels and blocks meant the old definition's
    doc_.Adopt(std::move(state));
    doc_.UpdateModified();
    WatchFiles();
}

void RomSession::OpenRom(const QString& path) {
    RomImage loaded;
    LoadRomFile(path, loaded);
    romChangedOnDisk_ = false;
    reloadFailureTold_ = false;
    // The mirror of OpenDefinitionFile without a ROM: whichever of the two files is opened second
    // starts the editing.
    if (definitionFileName_.isEmpty()) {
        romFileName_ = path;
        doc_.TakeRom(std::move(loaded));
        WatchFiles();
        return;
    }
    // Positions written as CPU addresses or labels mean what this ROM's header
    // makes of them.
    TSADataFileStr definition = doc_.definition_;
    // Read again from its file, with the new ROM passed in. A definition without such positions
    // means the same for any ROM and is used as it is.
    if (definition.UsesRomPositions)
        LoadDefinitionForRom(definitionFileName_, definition, &loaded);
    QuelmoDocument::EditingState state = doc_.StartEditing(definition, loaded, doc_.currentLevel_);
    romFileName_ = path;
    doc_.definition_ = std::move(definition);
    doc_.TakeRom(std::move(loaded));
    // The commands on the stack hold changes to the ROM that was just replaced.
    doc_.undoStack_.clear();
    doc_.Adopt(std::move(state));
    doc_.UpdateModified();
    WatchFiles();
}

SaveOutcome RomSession::SaveRom() {
    std::optional<RomSaveJob> job = BeginRomSave(false);
    // BeginRomSave refused before it raised saving_, so FinishRomSave must not be called for this
    // save.
    if (!job)
        return SaveOutcome::ChangedOnDisk;
    return FinishRomSave(RunRomSave(std::move(*job)));
}

void RomSession::OverwriteRom() {
    // With true, BeginRomSave has no path that returns nullopt, so the job can be dereferenced
    // unchecked. The outcome is not needed either: an overwrite is saved or throws.
    std::optional<RomSaveJob> job = BeginRomSave(true);
    FinishRomSave(RunRomSave(std::move(*job)));
}

// Takes a snapshot for RunRomSave and raises saving_. Each job returned has to be followed by
// FinishRomSave, even when the save failed, or saving_ stays up and CheckFilesOnDisk keeps putting
// its work off.
std::optional<RomSaveJob> RomSession::BeginRomSave(bool overwrite) {
    // Block edits have to be in the image before it is compared with the saved bytes, or the
    // change list would lack them.
    doc_.StoreBlocks();
    if (romChangedOnDisk_ && !overwrite)
        return std::nullopt;
    RomSaveJob job;
    job.fileName = romFileName_;
    job.image = doc_.image_;
    job.overwrite = overwrite;
    // Records the file's old byte, not the new one, which RunRomSave takes from the image. For a
    // byte edited from 5 to 7 the entry holds 5.
    doc_.saved_.EachChange(doc_.RomData(), [&](std::size_t i, std::uint8_t file) {
        job.changes.push_back({i, char(file)});
    });
    saving_ = true;
    return job;
}

RomSaveResult RomSession::RunRomSave(RomSaveJob job) {
    RomSaveResult result;
    result.overwrite = job.overwrite;
    try {
        const RomImage& image = *job.image;
        // The overwrite neither reads nor compares the file, so no merged image or clash can come
        // of it.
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
            // Changes are matched by position, which means nothing between images of different
            // length. Equal sizes also keep the indexing below in range.
            if (merged.size() != image.size())
                return result;
            // Say the user changed byte 16 from 5 to 7. The save goes on if the file still holds 5
            // there; with 9, or even with 7 already, it stops and reports ChangedOnDisk.
            for (const ChangedByte& change : job.changes)
                if (merged[change.at] != std::uint8_t(change.old))
                    return result; // the file changed where the user did
            // The user's bytes go onto the file's current content.
            for (const ChangedByte& change : job.changes)
                merged[change.at] = image[change.at];
            // The stamp tells which state of the file merged was built from; when the write asks
            // for another go, the next attempt loads the file afresh. After eight such attempts
            // the loop ends and the outcome is still ChangedOnDisk.
            const SaveOnto written = SaveRomFileOnto(job.fileName, merged, job.changes, stamp);
            if (written.again)
                continue;
            // Bytes the write reports back are laid over merged, so that the comparison below and
            // the document see them too.
            for (const auto& [at, byte] : written.late)
                merged[at] = std::uint8_t(byte);
            // If the user changed byte 16 and another program byte 40, merged holds both and
            // differs from the image, so the document has to take it. Otherwise its own image
            // already equals the file.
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

SaveOutcome RomSession::FinishRomSave(RomSaveResult&& result) {
    // Lowered first: CheckFilesOnDisk, run by the guard below, would otherwise only put itself off
    // again.
    saving_ = false;
    // What the watch told of meanwhile is looked at once the save is in.
    struct LookAfter {
        RomSession* session;
        // As a destructor this runs on every way out, the rethrow and the refused save included.
        // The exchange lowers the flag before the check, so one request leads to one check.
        ~LookAfter() {
            if (std::exchange(session->checkAfterSave_, false))
                session->CheckFilesOnDisk();
        }
    } lookAfter{this};
    // Rethrown before the document is touched, so after a failed save the edits still count as
    // unsaved.
    if (result.error)
        std::rethrow_exception(result.error);
    if (result.outcome == SaveOutcome::ChangedOnDisk)
        return SaveOutcome::ChangedOnDisk;
    if (result.merged) {
        // The blocks and tiles shown are read from the merged image.
        QuelmoDocument::EditingState state =
            doc_.StartEditing(doc_.definition_, *result.merged, doc_.currentLevel_);
        // Unlike a reload, this path does not clear the undo stack: the user's own edits are part
        // of the merged image.
        doc_.TakeRom(std::move(*result.merged));
        doc_.Restart(std::move(state), doc_.currentBlock_, doc_.selectedTile_);
    } else {
        doc_.ClearSavedBytes();
    }
    // A merging save begins only while this flag is down, so just an overwrite has one to lower.
    if (result.overwrite)
        romChangedOnDisk_ = false;
    if (result.clash)
        emit doc_.Notice(ShownName(romFileName_) +
                         QStringLiteral(" was written by another program as it was saved, where "
                                        "you changed it too: your bytes were kept"));
    reloadFailureTold_ = false;
    doc_.UpdateModified();
    WatchFiles();
    return SaveOutcome::Saved;
}

// Drops unsaved changes: the file is read whole and replaces the image. Loading and StartEditing
// come before the document changes, so when either throws the old image is kept.
void RomSession::ReloadRom() {
    RomImage loaded;
    LoadRomFile(romFileName_, loaded);
    std::optional<QuelmoDocument::EditingState> state;
    if (doc_.editing_)
        state = doc_.StartEditing(doc_.definition_, loaded, doc_.currentLevel_, true);
    doc_.TakeRom(std::move(loaded));
    if (state) {
        doc_.undoStack_.clear(); // its edits were dropped with the old image
        doc_.Restart(std::move(*state), doc_.currentBlock_, doc_.selectedTile_);
    }
    romChangedOnDisk_ = false;
    reloadFailureTold_ = false;
    doc_.UpdateModified();
    WatchFiles();
}

// Called again after each open, save and reload, as the names may have changed. Either name can be
// empty while only one file is open.
void RomSession::WatchFiles() {
    if (watch_)
        watch_->Watch({definitionFileName_, romFileName_});
}

void RomSession::TellReloadFailed(const std::exception& error) {
    // Told once, not at each look at a file that stays broken. The flag is shared by ROM and
    // definition, and a later successful open of a ROM, save or reload of either lowers it.
    if (reloadFailureTold_)
        return;
    reloadFailureTold_ = true;
    // The text of bad_alloc differs between standard libraries and says little to a user, so it
    // gets words of its own.
    emit doc_.ReloadFailed(dynamic_cast<const std::bad_alloc*>(&error)
                               ? QStringLiteral("Out of memory")
                               : QString::fromStdString(error.what()));
}

void RomSession::CheckFilesOnDisk() {
    if (saving_) {
        checkAfterSave_ = true; // the file is being written: looked at once it is in
        return;
    }
    CheckRomOnDisk();
    CheckDefinitionOnDisk();
    WatchFiles();
}

// Compares on the calling thread, where LookAtRomLater leaves the reading to another one.
void RomSession::CheckRomOnDisk() {
    if (!romFileName_.isEmpty())
        AdoptRomOnDisk(LookAtRomFile(romFileName_, doc_.RomData(), FileChanges()));
}

std::vector<FileByte> RomSession::FileChanges() const {
    std::vector<FileByte> changes;
    doc_.saved_.EachChange(doc_.RomData(), [&changes](std::size_t position, std::uint8_t byte) {
        changes.push_back({position, byte});
    });
    return changes;
}

void RomSession::LookAtFilesOnDisk() {
    CheckDefinitionOnDisk();
    LookAtRomLater();
    WatchFiles();
}

void RomSession::LookAtRomLater() {
    if (romFileName_.isEmpty())
        return;
    // One look at a time: lookedAtImage_ and its companions describe a single look. Further
    // changes only raise lookAgain_, and RomLookDone then starts one new look for all of them.
    if (IsLookingAtRom()) {
        lookAgain_ = true; // the look under way may have read the file before this change
        return;
    }
    lookAgain_ = false;
    lookedAtImage_ = doc_.image_;
    lookedAtPath_ = romFileName_;
    lookedAtEpoch_ = doc_.fileEpoch_;
    // One watcher per look: a finished look's signal never meets a later one.
    auto* look = new QFutureWatcher<RomOnDisk>(&doc_);
    // Connected before setFuture, or a look that finishes at once could signal to nobody. With
    // doc_ as context the lambda runs on the document's thread.
    QObject::connect(look, &QFutureWatcherBase::finished, &doc_, [this, look] {
        look->deleteLater();
        RomLookDone(look->future().takeResult());
    });
    look->setFuture(
        QtConcurrent::run([path = romFileName_, image = lookedAtImage_, changes = FileChanges()] {
            return LookAtRomFile(path, *image, changes);
        }));
}

void RomSession::RomLookDone(const RomOnDisk& found) {
    // The result counts only if nothing it was measured against has moved. An edit during the look
    // gives the document another image, a save or reload another epoch, and OpenRom another path;
    // each of them calls for a new look.
    const bool current = !lookAgain_ && lookedAtImage_ == doc_.image_ &&
                         lookedAtEpoch_ == doc_.fileEpoch_ && lookedAtPath_ == romFileName_;
    lookedAtImage_.reset(); // before anything writes to the image
    if (!current) {
        // Works only because lookedAtImage_ was reset above: while it is set, LookAtRomLater would
        // just raise lookAgain_ and return.
        LookAtRomLater();
        return;
    }
    AdoptRomOnDisk(found);
    WatchFiles();
}

void RomSession::AdoptRomOnDisk(const RomOnDisk& found) {
    // A file that is gone (or being replaced) is looked at again on save.
    if (found.missing || (!found.change && !found.error))
        return; // unchanged: this program's own save, or a change that was undone
    const QString name = ShownName(romFileName_);
    // An error from the look is thrown again inside the try, so a file that cannot be read and one
    // that cannot be edited end in the same handler.
    try {
        if (found.error)
            std::rethrow_exception(found.error);
        // Unsaved edits are not replaced. romChangedOnDisk_ is left alone, so the next save still
        // tries to merge them onto the file.
        if (doc_.modified_) {
            emit doc_.Notice(name + QStringLiteral(" changed on disk"));
            return;
        }
        RomImage& disk = *found.change;
        if (doc_.editing_) {
            QuelmoDocument::EditingState state =
                doc_.StartEditing(doc_.definition_, disk, doc_.currentLevel_, true);
            doc_.TakeRom(std::move(disk));
            doc_.undoStack_.clear();
            doc_.Restart(std::move(state), doc_.currentBlock_, doc_.selectedTile_);
        } else {
            doc_.TakeRom(std::move(disk));
        }
        romChangedOnDisk_ = false;
        reloadFailureTold_ = false;
        doc_.UpdateModified();
        emit doc_.Notice(name + QStringLiteral(" changed on disk and was reloaded"));
    } catch (const std::exception& error) {
        romChangedOnDisk_ = true; // the next save asks
        TellReloadFailed(error);
    }
}

void RomSession::CheckDefinitionOnDisk() {
    // A definition file that is gone keeps the one in memory in use; loading it now would put
    // defaults in its place.
    if (definitionFileName_.isEmpty() || !QFileInfo::exists(definitionFileName_))
        return;
    const QString name = ShownName(definitionFileName_);
    try {
        TSADataFileStr loaded = doc_.definition_;
        LoadDefinitionForRom(definitionFileName_, loaded,
                             romFileName_.isEmpty() ? nullptr : &doc_.RomData());
        // A file that was touched or rewritten with the same values causes neither a notice nor a
        // restart of the editing.
        if (loaded == doc_.definition_)
            return;
        // A reload would replace palette bytes the user has not saved yet, so the user is only
        // told.
        if (IsPaletteModified()) {
            emit doc_.Notice(name + QStringLiteral(" changed on disk"));
            return;
        }
        const std::array<std::uint8_t, 4> palette = {loaded.PaletteByte1, loaded.PaletteByte2,
                                                     loaded.PaletteByte3, loaded.PaletteByte4};
        if (doc_.editing_) {
            doc_.StoreBlocks(); // the ROM's unsaved edits stay in the image
            QuelmoDocument::EditingState state =
                doc_.StartEditing(loaded, doc_.RomData(), doc_.currentLevel_);
            doc_.definition_ = std::move(loaded);
            savedPalette_ = palette;
            doc_.undoStack_.clear();
            doc_.Restart(std::move(state), doc_.currentBlock_, doc_.selectedTile_);
            doc_.UpdateModified();
        } else {
            doc_.definition_ = std::move(loaded);
            savedPalette_ = palette;
        }
        reloadFailureTold_ = false;
        emit doc_.Notice(name + QStringLiteral(" changed on disk and was reloaded"));
    } catch (const std::exception& error) {
        TellReloadFailed(error);
    }
}

void RomSession::SavePaletteConfig() {
    TSADataFileStr written = doc_.definition_;
    if (doc_.HasGamePalettes()) {
        // What the boxes show: the current palette's colours.
        written.PaletteByte1 = doc_.PaletteByte(1);
        written.PaletteByte2 = doc_.PaletteByte(2);
        written.PaletteByte3 = doc_.PaletteByte(3);
        written.PaletteByte4 = doc_.PaletteByte(4);
    }
    // Only the values that differ from those last read or saved are written,
    // so another program's change to another of them stays.
    std::array<bool, 4> changed{};
    // With saved bytes 15, 22, 39, 48 and 15, 22, 40, 48 to write, only the third flag is set and
    // only box 3 goes to the file.
    for (int box = 1; box <= 4; ++box)
        changed[std::size_t(box - 1)] =
            DefinitionPaletteByte(written, box) != savedPalette_[std::size_t(box - 1)];
    ::quelmo::SavePaletteConfig(definitionFileName_, written, changed);
    // Taken over only after the file was written: if that throws, the palette still counts as
    // modified.
    doc_.definition_ = std::move(written);
    // Read from definition_, as written has been moved from. It also has to precede the check
    // below, which would take a palette that still counts as modified for unsaved work and not
    // reload.
    savedPalette_ = {doc_.definition_.PaletteByte1, doc_.definition_.PaletteByte2,
                     doc_.definition_.PaletteByte3, doc_.definition_.PaletteByte4};
    // Another program's change to the file's other entries is taken in now.
    CheckDefinitionOnDisk();
    WatchFiles();
}

} // namespace quelmo
