// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdio>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QtConcurrent/QtConcurrentRun>
#include <QTimer>
#include <QUrl>

#include "app/AppSetup.h"
#include "app/NewDefinitionDialog.h"
#include "app/Quelmo.h"
#include "app/QuelmoGuarded.h"
#include "app/WidgetHelpers.h"
#include "definitions/AtomicFile.h"
#include "definitions/Error.h"
#include "editor/DefinitionLookup.h"
#include "editor/NewDefinition.h"

// The window's files: opening them (by the menu, Open Recent, a drop or the
// command line), asking about unsaved changes, and saving.

namespace quelmo {

namespace {

// Opens, saves and replaces the ROM and the definition that the window edits. The ways of opening
// first ask about unsaved edits where they can be lost, then end in OpenDefinitionFile() or
// OpenRomFile(), and a ROM given alone also starts a background look for its definition. Saving a
// ROM runs on a worker thread while a nested event loop keeps the window painted, so slots can run
// in the middle of a save and saving_ guards against a second one. Results that arrive late are
// compared with the files now open before they are used.
constexpr int kStatusShownMs = 15000;

} // namespace

// --- Unsaved changes ----------------------------------------------------------

bool TfrmQuelmo::MayDiscardChanges(Leaving leaving) {
    const QString when =
        leaving == Leaving::Window ? Text("closing") : Text("opening another file");
    // Answers whether leaving may go on. Discard says yes at once, while Save passes on the result
    // of the given method, so a save that fails or is cancelled keeps the current files open.
    auto ask = [&](const QString& question, bool (TfrmQuelmo::*save)()) {
        switch (dialogs_->AskToSave(this, question)) {
        case Dialogs::SaveChoice::Save:
            return (this->*save)();
        case Dialogs::SaveChoice::Discard:
            return true;
        case Dialogs::SaveChoice::Cancel:
            break;
        }
        return false;
    };
    // The ROM is asked about before the palette, and a refusal here skips the palette question.
    // Choosing Discard drops nothing by itself: if the palette question is then cancelled, the ROM
    // edits are still there.
    if (document_->IsModified() &&
        !ask(QStringLiteral("Save changes to %1 before %2?")
                 .arg(QFileInfo(document_->RomFileName()).fileName(), when),
             &TfrmQuelmo::SaveRomReporting))
        return false;
    // Opening a ROM keeps the definition, and with it the palette typed.
    if (leaving != Leaving::Rom && document_->IsPaletteModified() &&
        !ask(QStringLiteral("Save the palette to %1 before %2?")
                 .arg(QFileInfo(document_->DefinitionFileName()).fileName(), when),
             &TfrmQuelmo::SavePaletteReporting))
        return false;
    return true;
}

namespace {

// While the ROM is saved, the window takes no input, as under a modal box:
// every press, click, wheel turn, drop and shortcut is dropped. Painting,
// moving and resizing go on.
class InputRefusal final : public QObject {
  public:
    // Sits on the application object, so it sees an event before the widget does. The refusal
    // lasts as long as this object lives.
    explicit InputRefusal(QWidget* window) : window_(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputRefusal() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputRefusal(const InputRefusal&) = delete;
    InputRefusal& operator=(const InputRefusal&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken as the widget's own key, so no shortcut sees it.
            event->accept();
            return Ours(watched);
        // Dropped without asking Ours(): the target of a shortcut can be a QAction, which is no
        // widget and would not be recognised there.
        case QEvent::Shortcut:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return Ours(watched);
        default:
            return false;
        }
    }

  private:
    // Compares top-level windows, so a child widget at any depth counts as this window's, while a
    // dialog with a window of its own still takes input.
    bool Ours(QObject* watched) const {
        const auto* widget = qobject_cast<QWidget*>(watched);
        return widget && widget->window() == window_;
    }

    QWidget* window_;
};

} // namespace

// Returns when the save is over, though events are handled meanwhile. Without a job from
// BeginRomSave() it returns before any state is changed, so the caller can ask the user and call
// again with overwrite set. The work has three steps: begin and finish on the calling thread, and
// RunRomSave() on a worker.
SaveOutcome TfrmQuelmo::SaveRomInBackground(bool overwrite) {
    std::optional<RomSaveJob> job = document_->BeginRomSave(overwrite);
    if (!job)
        return SaveOutcome::ChangedOnDisk;
    // Set before the nested loop starts, as a slot run by that loop may ask for another save.
    saving_ = true;
    StatusBar->showMessage(
        Text("Saving %1...").arg(QFileInfo(document_->RomFileName()).fileName()));
    QApplication::setOverrideCursor(Qt::BusyCursor);
    RomSaveResult result;
    {
        // Ends with this block, so the window takes input again before the callers show their
        // message boxes.
        const InputRefusal refusal(this);
        QEventLoop loop;
        QFutureWatcher<RomSaveResult> watcher;
        // The watcher lives on this thread, so its signal arrives through the loop and ends it.
        connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        // Started from the loop, so that the window shows the save before its
        // work begins, and what was waiting for the loop runs first.
        QMetaObject::invokeMethod(
            &watcher,
            [&watcher, &job] {
                // The job is moved twice, into the task and then into RunRomSave(), and the second
                // move needs the lambda to be mutable. Capturing job by reference outside is sound
                // because this function stays in loop.exec() until the task has finished.
                watcher.setFuture(QtConcurrent::run([moved = std::move(*job)]() mutable {
                    return QuelmoDocument::RunRomSave(std::move(moved));
                }));
            },
            Qt::QueuedConnection);
        loop.exec();
        // The loop ended on the finished signal, so this does not wait; it moves the result out
        // instead of copying it.
        result = watcher.future().takeResult();
    }
    QApplication::restoreOverrideCursor();
    StatusBar->clearMessage();
    saving_ = false;
    // Reading and clearing the flag in one step makes one request close the window once. The close
    // is queued because FinishRomSave() below still has to take the result.
    if (std::exchange(closeAfterSave_, false))
        QTimer::singleShot(0, this, [this] {
            // The window may have been closed by other means before the timer fires.
            if (isVisible())
                close();
        });
    return document_->FinishRomSave(std::move(result));
}

// Returns true when no ROM edits are left unsaved, which is what MayDiscardChanges() needs to
// know. The flag is set after the work has returned, so an exception on the way leaves it false.
bool TfrmQuelmo::SaveRomReporting() {
    if (saving_)
        return false; // one save at a time
    bool saved = false;
    Guarded([this, &saved] {
        if (SaveRomInBackground(false) == SaveOutcome::ChangedOnDisk) {
            const QString question =
                QStringLiteral("%1 changed on disk since it was opened. Overwrite it with "
                               "Quelmo's version, reload it and lose the unsaved edits, or cancel?")
                    .arg(QFileInfo(document_->RomFileName()).fileName());
            switch (dialogs_->AskAboutChangeOnDisk(this, question)) {
            case Dialogs::ChangedOnDiskChoice::Overwrite:
                SaveRomInBackground(true);
                break;
            case Dialogs::ChangedOnDiskChoice::Reload:
                document_->ReloadRom();
                saved = true; // nothing is left unsaved
                // Leaves the lambda early, so a reload is not announced as a save.
                return;
            case Dialogs::ChangedOnDiskChoice::Cancel:
                // With saved still false, a cancel here also cancels the opening or closing that
                // led to the save.
                return;
            }
        }
        saved = true;
        dialogs_->ShowMessage(this, Text("Changes saved."));
    });
    return saved;
}

// Returns true once SavePaletteConfig() has returned without throwing.
bool TfrmQuelmo::SavePaletteReporting() {
    bool saved = false;
    Guarded([this, &saved] {
        document_->SavePaletteConfig();
        saved = true;
        dialogs_->ShowMessage(this, Text("Changes updated."));
    });
    return saved;
}

// --- Opening and saving ----------------------------------------------------

void TfrmQuelmo::actOpenTSADefFilesExecute() {
    // Asked before the file dialog, so a refusal never gets as far as choosing a file.
    if (!MayDiscardChanges(Leaving::Definition))
        return;
    Guarded([this] {
        const auto chosen = dialogs_->ChooseFileToOpen(
            this, Text("Please select a TSA Definition file"), Text("INI Files (*.ini)"),
            Remembered().OpenFolder(OpenDialogKind::Definition));
        if (!chosen)
            return;
        // Remembered before the file is opened, so the next dialog starts in this folder even if
        // the opening fails.
        Remembered().SetOpenFolder(OpenDialogKind::Definition, QFileInfo(*chosen).absolutePath());
        OpenDefinitionFile(*chosen);
    });
}

void TfrmQuelmo::actOpenROMExecute() {
    if (!MayDiscardChanges(Leaving::Rom))
        return;
    Guarded([this] {
        const auto chosen = dialogs_->ChooseFileToOpen(
            this, Text("Please select a NES ROM"), Text("NES ROM (*.nes)"),
            Remembered().OpenFolder(OpenDialogKind::Rom));
        if (!chosen)
            return;
        Remembered().SetOpenFolder(OpenDialogKind::Rom, QFileInfo(*chosen).absolutePath());
        OpenRomFile(*chosen);
    });
}

// Has to run before the file is read, since Restore works on the file at that path. Without a kept
// copy it does nothing, and Keep lets the opening go on with the file as it stands.
void TfrmQuelmo::OfferKeptCopy(const QString& path) {
    const std::optional<QString> copy = FindKeptCopy(path);
    if (!copy)
        return;
    const QString question =
        Text("A save of %1 did not finish, and the copy of its content from before that save "
             "is still beside it, as %2. The file may be incomplete. Restore it from the copy, "
             "delete the copy, or keep both as they are?")
            .arg(QFileInfo(path).fileName(), QFileInfo(*copy).fileName());
    switch (dialogs_->AskAboutKeptCopy(this, question)) {
    case Dialogs::KeptCopyChoice::Restore:
        RestoreKeptCopy(path, *copy);
        break;
    case Dialogs::KeptCopyChoice::Delete:
        DiscardKeptCopies(path);
        break;
    case Dialogs::KeptCopyChoice::Keep:
        break;
    }
}

// Returns whether the document took the definition. On failure, the path of an existing file is
// kept in unloadedDefinition_, so that File > Check Definition can examine it.
bool TfrmQuelmo::OpenDefinitionFile(const QString& path) {
    bool opened = false;
    Guarded([&] {
        OfferKeptCopy(QFileInfo(path).absoluteFilePath());
        document_->OpenDefinition(QFileInfo(path).absoluteFilePath());
        opened = true;
        HideDefinitionHint(); // another file is open
    });
    // StartCheckSummary() takes the note when editing starts. A note still here belongs to an
    // opening that did not get that far and must not show with a later one.
    foundNote_.clear();
    unloadedDefinition_.clear();
    if (!opened && QFileInfo(path).isFile()) {
        // StartUnloadedSummary() reads this member, so it is set first. A path that is no file is
        // left out, as there is nothing to check.
        unloadedDefinition_ = QFileInfo(path).absoluteFilePath();
        StartUnloadedSummary();
    }
    UpdateActions(); // Check Definition checks a file that failed to open
    return opened;
}

// Works with a ROM alone, without editing. Unsaved changes are asked about at the start because
// the new definition replaces the open one at the end.
void TfrmQuelmo::actNewDefinitionExecute() {
    if (document_->RomFileName().isEmpty() || !MayDiscardChanges(Leaving::Definition))
        return;
    // Labels files are looked for beside the ROM, where the definition is
    // proposed to go.
    NewDefinitionDialog dialog(document_->RomData(),
                               QFileInfo(document_->RomFileName()).absolutePath(), *dialogs_, this);
    if (!dialogs_->RunNewDefinition(this, dialog))
        return;
    const auto chosen =
        dialogs_->ChooseFileToSave(this, Text("Save New Definition"), Text("INI Files (*.ini)"));
    if (!chosen)
        return;
    bool written = false;
    Guarded([&] {
        const std::string text = NewDefinitionText(dialog.Fields());
        ReplaceFileAtomically(*chosen, text.data(), text.size());
        written = true;
    });
    // The file is opened again from disk like any other definition, and not at all if writing it
    // threw.
    if (written)
        OpenDefinitionFile(*chosen);
}

void TfrmQuelmo::actEditDefinitionExecute() {
    const QString fileName = document_->DefinitionFileName();
    if (!document_->IsEditing() || !MayDiscardChanges(Leaving::Definition))
        return;
    // With levels, the dialog shows the current level's table, as it opens again.
    const std::optional<std::int32_t> level = LevelsInUse(document_->TSADataFile())
                                                  ? std::optional(document_->CurrentLevel())
                                                  : std::nullopt;
    bool written = false;
    Guarded([&] {
        // Read afresh from disk, so the update starts from the file's present content and not from
        // what the document loaded earlier.
        MemIniFile ini = MemIniFile::FromFile(fileName);
        // Kept beside the dialog's fields so that WriteChangedKeys() has both states to compare.
        const NewDefinitionFields before = FieldsOfDefinition(ini, level);
        NewDefinitionDialog dialog(document_->RomData(), QFileInfo(fileName).absolutePath(),
                                   *dialogs_, this);
        dialog.setWindowTitle(Text("Edit Definition"));
        dialog.SetFields(before);
        if (!dialogs_->RunNewDefinition(this, dialog))
            return;
        WriteChangedKeys(ini, before, dialog.Fields(), level);
        ini.UpdateFile(fileName);
        written = true;
    });
    // The edit may have lowered the number of levels. Levels count from 0: with level 7 shown and
    // 8 levels left, 7 < 8 opens it again; with 7 left, 7 < 7 fails and the level chosen by the
    // opening stays.
    if (written && OpenDefinitionFile(fileName) && level &&
        *level < document_->TSADataFile().NumberOfLevels)
        document_->OpenLevel(*level);
}

bool TfrmQuelmo::OpenRomFile(const QString& path) {
    bool opened = false;
    Guarded([&] {
        const QString rom = QFileInfo(path).absoluteFilePath();
        OfferKeptCopy(rom);
        document_->OpenRom(rom);
        opened = true;
        UpdateActions(); // New Definition needs a ROM, not editing
        // The hint goes for every opened ROM; OpenLoneRom() puts it back if its look finds no
        // definition.
        HideDefinitionHint();
        // Open Recent lists a ROM opened alone until it is used with a definition.
        if (document_->DefinitionFileName().isEmpty())
            Remembered().AddRecentPair({QString(), rom});
    });
    return opened;
}

// For a ROM given without a definition. If a definition is already open the work ends with
// OpenRomFile(); otherwise a worker looks for one, and the finished handler either opens it or
// shows the hint.
void TfrmQuelmo::OpenLoneRom(const QString& path) {
    const QString rom = QFileInfo(path).absoluteFilePath();
    if (!OpenRomFile(rom) || !document_->DefinitionFileName().isEmpty())
        return; // not opened, or editing started with the open definition
    const std::uint32_t crc = document_->RomFileCrc32();
    // The candidates beside the ROM may be many and large: they are read on
    // another thread, and a later lone ROM's look replaces this one.
    delete lookupWatcher_;
    // Deleting the earlier watcher took its connection along, so an older look can no longer
    // report, even if its worker is still running.
    lookupWatcher_ = new QFutureWatcher<std::optional<FoundDefinition>>(this);
    lookupRom_ = rom;
    // Connected before setFuture(), so a look that ends at once is not missed.
    connect(lookupWatcher_, &QFutureWatcherBase::finished, this, [this] {
        const std::optional<FoundDefinition> found = lookupWatcher_->result();
        // This handler runs inside the watcher's own signal, so deletion has to wait for the event
        // loop. The pointer is cleared now, or the next lone ROM would delete the watcher a second
        // time.
        lookupWatcher_->deleteLater();
        lookupWatcher_ = nullptr;
        // Another file opened meanwhile: the look is no longer wanted.
        if (document_->RomFileName() != lookupRom_ || !document_->DefinitionFileName().isEmpty())
            return;
        if (!found) {
            ShowDefinitionHint(QFileInfo(lookupRom_).fileName());
            return;
        }
        // Must be set before the opening: StartCheckSummary() shows it, and OpenDefinitionFile()
        // clears what is left.
        foundNote_ =
            Text("Opened %1, %2")
                .arg(QFileInfo(found->path).fileName(), DefinitionSourceText(found->source));
        OpenDefinitionFile(found->path);
    });
    // The task gets copies, and the remembered definition is looked up here on the GUI thread, so
    // the worker touches neither the window nor its settings.
    lookupWatcher_->setFuture(
        QtConcurrent::run([rom, crc, remembered = Remembered().RememberedDefinition(crc)] {
            return FindDefinitionFor(rom, crc, remembered);
        }));
}

void TfrmQuelmo::ShowDefinitionHint(const QString& romName) {
    lblDefinitionHint->setText(
        Text("Open a TSA definition for %1: File > Open TSA Definition File (Ctrl+T)")
            .arg(romName));
    lblDefinitionHint->show();
    ShowStatusPanel(Text("%1, waiting for a TSA definition").arg(romName));
}

void TfrmQuelmo::HideDefinitionHint() {
    lblDefinitionHint->hide();
    if (!document_->IsEditing())
        ShowStatusPanel(Text("ROM Not Loaded"));
}

void TfrmQuelmo::OpenFiles(const QStringList& paths, bool ask) {
    // One definition in the list is enough to put the typed palette at risk, which decides what
    // MayDiscardChanges() asks about.
    const bool definitionGiven = std::any_of(paths.begin(), paths.end(), IsDefinitionFile);
    if (paths.isEmpty() ||
        (ask && !MayDiscardChanges(definitionGiven ? Leaving::Definition : Leaving::Rom)))
        return;
    if (!definitionGiven && paths.size() == 1) {
        OpenLoneRom(paths[0]);
        return;
    }
    // Two passes put definitions before ROMs whatever the order given: a ROM listed first still
    // opens after the definition.
    for (const QString& path : paths)
        if (IsDefinitionFile(path))
            OpenDefinitionFile(path);
    for (const QString& path : paths)
        if (!IsDefinitionFile(path))
            OpenRomFile(path);
}

void TfrmQuelmo::OpenCommandLineFiles(const QStringList& paths) {
    const SortedFiles sorted = SortFilesByKind(paths);
    // An error in the list stops everything, so no file is opened from a command line that was
    // partly understood.
    if (!sorted.error.isEmpty()) {
        ReportCommandLineError(sorted.error);
        return;
    }
    if (sorted.definition.isEmpty() && !sorted.rom.isEmpty()) {
        OpenLoneRom(sorted.rom);
        return;
    }
    if (!sorted.definition.isEmpty())
        OpenDefinitionFile(sorted.definition);
    if (!sorted.rom.isEmpty())
        OpenRomFile(sorted.rom);
}

void TfrmQuelmo::ReportCommandLineError(const QString& error) {
    // Goes to the terminal in the locale's encoding as well as to a box.
    std::fprintf(stderr, "quelmo: %s\n", error.toLocal8Bit().constData());
    dialogs_->ShowError(this, ErrorBoxText(error));
}

// --- Open Recent ---------------------------------------------------------------

void TfrmQuelmo::ShowRecentPairs() {
    QMenu* recent = Menu("mnuOpenRecent");
    // The menu is rebuilt from the remembered pairs on each call, so old items have to go first.
    recent->clear();
    const std::vector<RecentPair> pairs = Remembered().RecentPairs();
    if (pairs.empty()) {
        recent->addAction(Text("No recent files"))->setEnabled(false);
        return;
    }
    // Counts from 1 and gives each item its shortcut digit. A first pair of a&b.ini and a&b.nes
    // becomes "&1 a&&b.ini, a&&b.nes", which the menu shows as "1 a&b.ini, a&b.nes" with the 1
    // underlined.
    int number = 0;
    for (const RecentPair& pair : pairs) {
        const QString rom = QFileInfo(pair.rom).fileName();
        const QString files = pair.definition.isEmpty()
                                  ? rom
                                  : QFileInfo(pair.definition).fileName() + Text(", ") + rom;
        // Names may hold "&", which would otherwise mark a shortcut letter.
        QString caption =
            Text("&%1 %2").arg(++number).arg(QString(files).replace(u'&', Text("&&")));
        QAction* item = recent->addAction(caption);
        item->setStatusTip(pair.definition.isEmpty() ? pair.rom
                                                     : pair.definition + Text(", ") + pair.rom);
        // The pair is captured by value, as the list it comes from is gone when the item is
        // chosen.
        connect(item, &QAction::triggered, this, [this, pair] { OpenRecentPair(pair); });
    }
}

void TfrmQuelmo::OpenRecentPair(const RecentPair& pair) {
    if (!MayDiscardChanges(pair.definition.isEmpty() ? Leaving::Rom : Leaving::Definition))
        return;
    // One missing file is enough to drop the whole pair and open nothing. The definition is tested
    // first, so it is the one named when both are missing.
    QString gone;
    if (!pair.definition.isEmpty() && !QFileInfo(pair.definition).isFile())
        gone = pair.definition;
    else if (!QFileInfo(pair.rom).isFile())
        gone = pair.rom;
    if (!gone.isEmpty()) {
        Remembered().RemoveRecentPair(pair);
        StatusBar->showMessage(
            Text("%1 is gone; removed from Open Recent").arg(QFileInfo(gone).fileName()),
            kStatusShownMs);
        return;
    }
    if (pair.definition.isEmpty()) {
        OpenLoneRom(pair.rom);
        return;
    }
    OpenDefinitionFile(pair.definition);
    OpenRomFile(pair.rom);
}

void TfrmQuelmo::dragEnterEvent(QDragEnterEvent* event) {
    // One local file among the URLs is enough to accept the drag; dropEvent() leaves out the
    // others.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
    }
}

void TfrmQuelmo::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    OpenFiles(paths, true);
}

void TfrmQuelmo::actSaveROMExecute() {
    SaveRomReporting();
}

void TfrmQuelmo::mnuSaveCurrentPaletteConfigClick() {
    SavePaletteReporting();
}

void TfrmQuelmo::mnuExitClick() {
    if (!MayDiscardChanges(Leaving::Window))
        return;
    exitConfirmed_ = true; // quitting closes the window, which must not ask again
    // Reached after the questions are settled; a refusal above leaves exitConfirmed_ as it was and
    // the program running.
    exitHandler_();
}

} // namespace quelmo
