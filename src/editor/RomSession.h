// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "definitions/AtomicFile.h"
#include "editor/FileWatch.h"
#include "rom/RomImage.h"

namespace quelmo {

class QuelmoDocument;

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

// The document's files: opening the definition and the ROM, saving the ROM
// onto what the file holds now, watching both on disk and reloading them.
// QuelmoDocument's comments tell what each step does.
class RomSession {
  public:
    RomSession(QuelmoDocument& document, bool watching);

    void OpenDefinition(const QString& path);
    void OpenRom(const QString& path);
    SaveOutcome SaveRom();
    void OverwriteRom();
    std::optional<RomSaveJob> BeginRomSave(bool overwrite);
    [[nodiscard]] static RomSaveResult RunRomSave(RomSaveJob job);
    SaveOutcome FinishRomSave(RomSaveResult&& result);
    void ReloadRom();
    void SavePaletteConfig();
    bool IsPaletteModified() const;
    void CheckFilesOnDisk();
    void LookAtFilesOnDisk();
    bool IsLookingAtRom() const { return lookedAtImage_ != nullptr; }

  private:
    friend class QuelmoDocument;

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

    QuelmoDocument& doc_;
    QString definitionFileName_;
    QString romFileName_;
    std::array<std::uint8_t, 4> savedPalette_{}; // as last read from or saved to the definition
    // The ROM changed on disk in a way no reload took in: the next save asks.
    bool romChangedOnDisk_ = false;
    bool saving_ = false;         // between BeginRomSave and FinishRomSave
    bool checkAfterSave_ = false; // a change the watch told of meanwhile
    bool reloadFailureTold_ = false;
    FileWatch* watch_ = nullptr; // a child of the document; none when not watching
    // What the ROM look under way on another thread compares: the image,
    // held so that a write meanwhile goes to a copy and shows, and the file's
    // content it measures against, counted by the document's file epoch.
    std::shared_ptr<const RomImage> lookedAtImage_;
    QString lookedAtPath_;
    std::uint64_t lookedAtEpoch_ = 0;
    bool lookAgain_ = false; // a change came while the look was under way
};

} // namespace quelmo
