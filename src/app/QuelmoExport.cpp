// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFileInfo>
#include <QSettings>
#include <QStatusBar>

#include "app/Quelmo.h"
#include "app/QuelmoGuarded.h"
#include "app/WidgetHelpers.h"
#include "export/ImageExport.h"
#include "render/BlockSheet.h"
#include "render/PatternTableImage.h"

// The images the window exports, the emulator it starts on the image as
// edited, and the preferences that name the emulator.

namespace quelmo {

namespace {

// Renders the pattern table and the block sheet to PNG files and runs the edited ROM in an
// emulator. Both exports draw the picture in memory first, then ask for a file name, and write
// nothing when the dialog is cancelled. The emulator start and the preferences dialog meet in the
// stored settings: one reads its command from them, the other writes them, so preferences held in
// a variable are stale once the dialog has been accepted.
constexpr int kStatusShownMs = 15000;

} // namespace

void TfrmQuelmo::actExportPatternTableExecute() {
    Guarded([this] {
        if (!document_->IsEditing())
            return;
        const QByteArray png = PatternTablePng(document_->PatternStrip(), 1);
        const auto chosen = dialogs_->ChooseFileToSave(this, Text("Export Pattern Table"),
                                                       Text("PNG Images (*.png)"));
        if (chosen)
            WriteExportFile(*chosen, std::string_view(png.constData(), std::size_t(png.size())));
    });
}

void TfrmQuelmo::actExportBlocksExecute() {
    Guarded([this] {
        if (!document_->IsEditing())
            return;
        // Drawn first, so a table that cannot be drawn asks for no file name.
        const QByteArray png = BlockSheetPng(
            document_->TSABlocks(), document_->BlockStrips(),
            [this](std::size_t b) { return document_->BlockPalettes(std::int32_t(b)); },
            kDefaultSheetColumns, 1);
        const auto chosen =
            dialogs_->ChooseFileToSave(this, Text("Export Blocks"), Text("PNG Images (*.png)"));
        if (chosen)
            WriteExportFile(*chosen, std::string_view(png.constData(), std::size_t(png.size())));
    });
}

void TfrmQuelmo::actTestInEmulatorExecute() {
    Guarded([this] {
        if (!document_->IsEditing())
            return;
        EmulatorPreferences preferences = ReadEmulatorPreferences(*settings_);
        // Captures preferences by reference, so the same call gives a new answer after they are
        // read again below. The ROM name can stay empty because just the program part is used.
        auto program = [&] { return MakeEmulatorCommand(preferences, QString()).program; };
        if (program().isEmpty()) {
            dialogs_->ShowMessage(
                this, Text("No emulator is set, and none of fceux, nestopia and mednafen is on "
                           "PATH. Install one of the Debian packages fceux, nestopia or mednafen, "
                           "or name your emulator in the preferences."));
            if (!actPreferencesExecute())
                return;
            preferences = ReadEmulatorPreferences(*settings_);
            // Accepting the dialog does not prove that an emulator was named, so the program is
            // tested a second time.
            if (program().isEmpty())
                return;
        }
        // Has to come before RomSnapshot(), which supplies the image the emulator gets.
        document_->StoreBlocks(); // as a save would
        const QString romName = QFileInfo(document_->RomFileName()).fileName();
        emulator_->Start(*document_->RomSnapshot(), romName, preferences);
        StatusBar->showMessage(QStringLiteral("Started %1 on a copy of %2")
                                   .arg(QFileInfo(program()).fileName(), romName),
                               kStatusShownMs);
    });
}

// Returns true once the settings are written and false on cancel; actTestInEmulatorExecute() gives
// up on false.
bool TfrmQuelmo::actPreferencesExecute() {
    const auto chosen = dialogs_->EditPreferences(this, ReadEmulatorPreferences(*settings_));
    if (!chosen)
        return false;
    WriteEmulatorPreferences(*settings_, *chosen);
    return true;
}

} // namespace quelmo
