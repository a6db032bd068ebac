// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "check/Finding.h"
#include "editor/EmulatorLauncher.h"

class QWidget;

namespace quelmo {

class NewDefinitionDialog;

// What Edit > Find Bytes... found for a text: the places, each with its
// caption ("ROM $2B56 (PRG $2B46, CPU $AB46)"), or why the text is no byte
// sequence.
struct BytesFound {
    QString error;
    std::vector<std::int64_t> positions; // the first of them, when there are many
    QStringList texts;
    std::size_t total = 0;
    // "3 places", "1 place", "No place", "The first 1000 of 4096 places".
    QString Summary() const;
};
using ByteSearch = std::function<BytesFound(const QString& text)>;

// Everything modal the main window shows goes through here, so that tests
// can run every command without a dialog on screen.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // The open dialog: returns the full path chosen, or nothing on cancel.
    // `filter` is in Qt's form, e.g. "INI Files (*.ini)". It starts in
    // `folder` when one is given.
    virtual std::optional<QString> ChooseFileToOpen(QWidget* parent, const QString& title,
                                                    const QString& filter,
                                                    const QString& folder) = 0;

    // The save dialog: returns the full path chosen, or nothing on cancel.
    // It asks before replacing a file that exists.
    virtual std::optional<QString> ChooseFileToSave(QWidget* parent, const QString& title,
                                                    const QString& filter) = 0;

    // The error box: critical icon, one OK button.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;

    // A confirmation: no icon, one OK button.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;

    // Help > About...: modal, freed when closed.
    virtual void ShowAbout(QWidget* parent) = 0;

    // File > Check Definition...: the findings in a table, one row each;
    // modal. Returns the finding double-clicked, or shown in the bytes view
    // with Show Bytes (for a finding with a ROM byte below `romSize`, 0
    // when no ROM is open), either of which closes it, or nothing when it
    // was closed otherwise.
    struct FindingChoice {
        std::size_t index = 0;
        bool inBytes = false; // Show Bytes, not a double-click
    };
    virtual std::optional<FindingChoice>
    ShowFindings(QWidget* parent, const std::vector<Finding>& findings, std::int64_t romSize) = 0;

    // The unsaved-changes question: Save (the default), Discard or Cancel.
    enum class SaveChoice { Save, Discard, Cancel };
    virtual SaveChoice AskToSave(QWidget* parent, const QString& question) = 0;

    // The question when the ROM changed on disk where the user changed it:
    // Overwrite, Reload or Cancel (the default).
    enum class ChangedOnDiskChoice { Overwrite, Reload, Cancel };
    virtual ChangedOnDiskChoice AskAboutChangeOnDisk(QWidget* parent, const QString& question) = 0;

    // The question when a file about to be opened has a copy that a save
    // which did not finish left beside it: Restore the file from the copy
    // (the default), Delete the copy, or Keep both as they are.
    enum class KeptCopyChoice { Restore, Delete, Keep };
    virtual KeptCopyChoice AskAboutKeptCopy(QWidget* parent, const QString& question) = 0;

    // Edit > Preferences...: shows `current`; returns what OK accepted, or
    // nothing on Cancel.
    virtual std::optional<EmulatorPreferences>
    EditPreferences(QWidget* parent, const EmulatorPreferences& current) = 0;

    // File > Export Patch...: the file the patch starts from, among
    // `choices` (their captions, the first proposed). Returns the index of
    // the one chosen, or nothing on Cancel.
    virtual std::optional<int> ChooseOriginal(QWidget* parent, const QStringList& choices) = 0;

    // File > New Definition...: runs the dialog; true when Save closed it.
    virtual bool RunNewDefinition(QWidget* parent, NewDefinitionDialog& dialog);

    // Edit > Find Bytes...: looks for the texts typed with `search` and
    // lists what it finds. Returns the position chosen, or nothing on Cancel.
    virtual std::optional<std::int64_t> FindBytes(QWidget* parent, const ByteSearch& search) = 0;
};

// The real dialogs. One open dialog is shared by both open commands, so it
// starts from the last chosen name, whichever kind of file that was.
[[nodiscard]] std::unique_ptr<Dialogs> MakeQtDialogs();

// The caption of every message box.
inline const char* const kApplicationTitle = "Quelmo v1.0";

// Error texts get a closing full stop unless they end in "." or a character
// that sorts before it.
[[nodiscard]] QString ErrorBoxText(const QString& errorText);

} // namespace quelmo
