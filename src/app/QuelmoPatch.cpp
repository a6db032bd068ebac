// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include <QFileInfo>
#include <QStatusBar>
#include <QUndoStack>

#include "app/Quelmo.h"
#include "app/QuelmoGuarded.h"
#include "editor/ApplyPatchCommand.h"
#include "export/ImageExport.h"
#include "patch/Patch.h"
#include "rom/Crc32.h"

// The window's handlers of File > Export Patch... and Apply Patch....

namespace quelmo {

namespace {

// Writes the difference between an original ROM and the one being edited as a patch file, and
// applies such a patch as a step that can be undone. Both handlers run inside Guarded, so an error
// ends the command and shows in the error box, while a cancelled dialog just returns. Export
// settles the original and the target name first and only then loads, compares and writes. Apply
// has a command built from the patch and hands it to the document's undo stack.
constexpr int kStatusShownMs = 15000;

} // namespace

void TfrmQuelmo::actExportPatchExecute() {
    Guarded([this] {
        if (!document_->IsEditing())
            return;
        document_->StoreBlocks(); // as a save would
        // The originals offered: a remembered ROM that is the one the
        // definition was written for comes first, unless the ROM file is.
        QStringList choices{Text("The ROM file as last read or saved")};
        // Stays empty unless a remembered ROM matches. It also tells later whether entry 0 is that
        // ROM or the ROM file, as the match is put in front of the list.
        std::optional<QString> clean;
        const std::optional<std::uint32_t> crc = document_->TSADataFile().RomCRC32;
        if (crc && document_->RomFileCrc32() != *crc) {
            for (const RecentPair& pair : Remembered().RecentPairs()) {
                if (pair.rom.isEmpty() || pair.rom == document_->RomFileName())
                    continue;
                RomImage rom;
                // A try of its own: left to Guarded, one ROM that can't be loaded would end the
                // whole export instead of being passed over.
                try {
                    LoadRomFile(pair.rom, rom);
                } catch (const QuelmoError&) {
                    continue; // gone or unreadable: not offered
                }
                if (RomCrc32(rom) == *crc) {
                    clean = pair.rom;
                    break;
                }
            }
        }
        if (clean)
            choices.prepend(QStringLiteral("%1 (its CRC-32 is the definition's RomCRC32)")
                                .arg(QFileInfo(*clean).fileName()));
        choices.append(Text("Another file..."));
        const std::optional<int> chosen = dialogs_->ChooseOriginal(this, choices);
        // With a match the entries are 0 the remembered ROM, 1 the ROM file, 2 another file;
        // without one they are 0 the ROM file and 1 another file.
        if (!chosen || *chosen < 0 || *chosen >= choices.size())
            return;
        std::optional<QString> originalFile;
        if (clean && *chosen == 0)
            originalFile = clean;
        // The file dialog's entry is last in both lists, so it is found by the list's size. The
        // ROM file's own entry leaves originalFile empty.
        if (*chosen == choices.size() - 1) {
            originalFile = dialogs_->ChooseFileToOpen(this, Text("Please select the original ROM"),
                                                      Text("NES ROM (*.nes);;All Files (*)"),
                                                      Remembered().OpenFolder(OpenDialogKind::Rom));
            if (!originalFile)
                return;
        }
        const auto name = dialogs_->ChooseFileToSave(
            this, Text("Export Patch"), Text("IPS Patches (*.ips);;BPS Patches (*.bps)"));
        if (!name)
            return;
        // The ending of the name alone picks the format, whatever filter was chosen in the dialog.
        // An unknown ending throws here, before a file is written.
        const std::optional<PatchFormat> format = PatchFormatOfName(*name);
        if (!format)
            throw QuelmoError("A patch's name must end in .ips or .bps.");
        RomImage original;
        if (originalFile)
            LoadRomFile(*originalFile, original);
        else
            original = document_->RomFileContent();
        // The order matters: the patch leads from the original to the ROM as edited now.
        const PatchBytes patch = CreatePatch(*format, original, document_->RomData());
        WriteExportFile(
            *name, std::string_view(reinterpret_cast<const char*>(patch.data()), patch.size()));
        StatusBar->showMessage(
            QStringLiteral("Wrote the %1 patch %2, %3 bytes")
                .arg(QString::fromLatin1(PatchFormatName(*format)), QFileInfo(*name).fileName())
                .arg(patch.size()),
            kStatusShownMs);
    });
}

void TfrmQuelmo::actApplyPatchExecute() {
    Guarded([this] {
        if (!document_->IsEditing())
            return;
        const auto chosen = dialogs_->ChooseFileToOpen(
            this, Text("Apply Patch"), Text("IPS and BPS Patches (*.ips *.bps);;All Files (*)"),
            QString());
        if (!chosen)
            return;
        const QString name = QFileInfo(*chosen).fileName();
        const PatchBytes patch = ReadPatchFile(*chosen);
        std::unique_ptr<ApplyPatchCommand> step = MakeApplyPatchCommand(*document_, patch, name);
        // No command means the patch would change nothing, so the undo stack gets no empty step.
        if (!step) {
            StatusBar->showMessage(QStringLiteral("%1 changes nothing in this ROM").arg(name),
                                   kStatusShownMs);
            return;
        }
        // Read before the push: release() empties step, and the undo stack then owns the command
        // and may delete it.
        const std::size_t changed = step->ChangedBytes();
        document_->UndoStack().push(step.release());
        StatusBar->showMessage(QStringLiteral("Applied %1: %2 bytes changed; Save ROM writes them")
                                   .arg(name)
                                   .arg(changed),
                               kStatusShownMs);
    });
}

} // namespace quelmo
