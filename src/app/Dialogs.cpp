// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include "app/About.h"
#include "app/FindBytesDialog.h"
#include "app/FindingsDialog.h"
#include "app/NewDefinitionDialog.h"
#include "app/PreferencesDialog.h"
#include "definitions/Error.h"

namespace quelmo {

// Puts the program's modal questions on screen with Qt and turns each answer into a plain value:
// an enum, or an optional that is empty on cancel. Callers reach the implementing class through
// the Dialogs interface, from the object that MakeQtDialogs returns. Its calls block until the
// user has answered. The one thing remembered between calls is the last path chosen, which the
// open and save dialogs share. The two text helpers, for error sentences and for search counts,
// use none of that state.
QString ErrorBoxText(const QString& errorText) {
    return QString::fromStdString(ShownErrorText(errorText.toStdString()));
}

// The caller builds and owns the dialog, so it can still read the fields after this returns, and
// the parent passed here goes unused. QtDialogs does not override this body; a test double can, to
// answer without a screen.
bool Dialogs::RunNewDefinition(QWidget*, NewDefinitionDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

// Does not look at `error`: a failed search with total 0 would read "No place", so callers test
// `error` first.
QString BytesFound::Summary() const {
    if (total == 0)
        return QStringLiteral("No place");
    // The list may be cut short while `total` counts every match: 1000 positions of 4096 give "The
    // first 1000 of 4096 places".
    if (positions.size() < total)
        return QStringLiteral("The first %1 of %2 places").arg(positions.size()).arg(total);
    return total == 1 ? QStringLiteral("1 place") : QStringLiteral("%1 places").arg(total);
}

namespace {

// The start folder lives in the object, so it carries over from one dialog to the next only while
// the same object is used.
class QtDialogs final : public Dialogs {
  public:
    std::optional<QString> ChooseFileToOpen(QWidget* parent, const QString& title,
                                            const QString& filter, const QString& folder) override {
        QFileDialog dialog(parent, title);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // A typed name of a file that does not exist is accepted: a missing
        // definition file reads as all defaults.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(filter);
        // The folder only: a name left in the box from a dialog for the other
        // kind of file would be typed onto, and a full path typed after it
        // names no file, so Open stays greyed.
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            dialog.setDirectory(folder);
        else if (!lastChosen_.isEmpty())
            dialog.setDirectory(QFileInfo(lastChosen_).absolutePath());
        // The emptiness test has to come before constFirst() below, which must not be called on an
        // empty list. Cancelling leaves lastChosen_ as it was.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        lastChosen_ = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
        return lastChosen_;
    }

    std::optional<QString> ChooseFileToSave(QWidget* parent, const QString& title,
                                            const QString& filter) override {
        QFileDialog dialog(parent, title);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(filter);
        // A name typed without an extension gets the filter's first one.
        const QRegularExpressionMatch suffix =
            QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
        // "INI Files (*.ini)" captures "ini", so "game" is saved as "game.ini". A filter with no
        // such pattern, such as "All Files (*)", sets no suffix and the name stays as typed.
        if (suffix.hasMatch())
            dialog.setDefaultSuffix(suffix.captured(1));
        if (!lastChosen_.isEmpty())
            dialog.setDirectory(QFileInfo(lastChosen_).absolutePath());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        // The next open dialog also starts in this folder, unless its caller names another that
        // exists.
        lastChosen_ = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
        return lastChosen_;
    }

    std::optional<FindingChoice> ShowFindings(QWidget* parent, const std::vector<Finding>& findings,
                                              std::int64_t romSize) override {
        FindingsDialog dialog(findings, romSize, parent);
        dialog.exec();
        // The result of exec() is not needed, because the dialog records a row only when one is
        // picked. A table with no current row reports -1, which the cast to size_t would turn into
        // a huge index.
        if (const auto row = dialog.ChosenRow(); row && *row >= 0)
            return FindingChoice{std::size_t(*row), dialog.ChosenInBytes()};
        return std::nullopt;
    }

    // Shows the text as passed; the closing full stop comes from ErrorBoxText, which is not called
    // here.
    void ShowError(QWidget* parent, const QString& text) override {
        QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle), text,
                        QMessageBox::Ok, parent);
        box.exec();
    }

    void ShowMessage(QWidget* parent, const QString& text) override {
        QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kApplicationTitle), text,
                        QMessageBox::Ok, parent);
        box.exec();
    }

    void ShowAbout(QWidget* parent) override { TfrmAbout::ShowModal(parent); }

    SaveChoice AskToSave(QWidget* parent, const QString& question) override {
        QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kApplicationTitle), question,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
        box.setDefaultButton(QMessageBox::Save);
        // Escape and the window's close button count as Cancel, so dismissing the box never
        // discards changes.
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Save:
            return SaveChoice::Save;
        case QMessageBox::Discard:
            return SaveChoice::Discard;
        default:
            return SaveChoice::Cancel;
        }
    }

    ChangedOnDiskChoice AskAboutChangeOnDisk(QWidget* parent, const QString& question) override {
        QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kApplicationTitle), question,
                        QMessageBox::NoButton, parent);
        // Buttons with captions of their own have no standard code for exec() to return, so the
        // pointers are kept and compared with clickedButton() afterwards.
        QPushButton* overwrite =
            box.addButton(QStringLiteral("Overwrite"), QMessageBox::DestructiveRole);
        QPushButton* reload = box.addButton(QStringLiteral("Reload"), QMessageBox::ResetRole);
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        // Enter and Escape both land on Cancel, so overwriting takes a deliberate click or key
        // press on that button.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == overwrite)
            return ChangedOnDiskChoice::Overwrite;
        if (box.clickedButton() == reload)
            return ChangedOnDiskChoice::Reload;
        return ChangedOnDiskChoice::Cancel;
    }

    KeptCopyChoice AskAboutKeptCopy(QWidget* parent, const QString& question) override {
        QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kApplicationTitle), question,
                        QMessageBox::NoButton, parent);
        QPushButton* restore = box.addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
        QPushButton* remove =
            box.addButton(QStringLiteral("Delete Copy"), QMessageBox::DestructiveRole);
        QPushButton* keep = box.addButton(QStringLiteral("Keep Both"), QMessageBox::RejectRole);
        box.setDefaultButton(restore);
        // Closing the box without a choice gives Keep, the answer that neither restores nor
        // deletes.
        box.setEscapeButton(keep);
        box.exec();
        if (box.clickedButton() == restore)
            return KeptCopyChoice::Restore;
        if (box.clickedButton() == remove)
            return KeptCopyChoice::Delete;
        return KeptCopyChoice::Keep;
    }

    std::optional<EmulatorPreferences>
    EditPreferences(QWidget* parent, const EmulatorPreferences& current) override {
        // The emulator is looked up afresh each time the dialog opens. `current` is not changed;
        // the caller has to store what is returned.
        PreferencesDialog dialog(current, FindKnownEmulator(), parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.Values();
    }

    // The captions in `choices` must differ: the answer comes back as text, and indexOf finds the
    // first match, so the second of two equal captions could never be returned.
    std::optional<int> ChooseOriginal(QWidget* parent, const QStringList& choices) override {
        bool ok = false;
        const QString chosen =
            QInputDialog::getItem(parent, QStringLiteral("Export Patch"),
                                  QStringLiteral("The patch turns this file into the ROM as "
                                                 "it is now:"),
                                  choices, 0, false, &ok);
        // The returned text cannot tell a cancel from a choice; only this flag can.
        if (!ok)
            return std::nullopt;
        return int(choices.indexOf(chosen));
    }

    std::optional<std::int64_t> FindBytes(QWidget* parent, const ByteSearch& search) override {
        // The dialog keeps a reference to `search`, not a copy, so it has to stay alive until
        // exec() returns.
        FindBytesDialog dialog(search, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.Chosen();
    }

  private:
    // Full path of the last file accepted, empty until then; the dialogs strip the name and use
    // its folder.
    QString lastChosen_;
};

} // namespace

// Each call makes an object with its own, empty memory of the last path.
std::unique_ptr<Dialogs> MakeQtDialogs() {
    return std::make_unique<QtDialogs>();
}

} // namespace quelmo
