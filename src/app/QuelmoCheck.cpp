// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include <QFileInfo>
#include <QFutureWatcher>
#include <QStatusBar>
#include <QtConcurrent/QtConcurrentRun>

#include "app/AppSetup.h"
#include "app/Quelmo.h"
#include "app/QuelmoGuarded.h"
#include "app/WidgetHelpers.h"
#include "check/DefinitionCheck.h"
#include "definitions/Error.h"
#include "rom/Crc32.h"
#include "views/BytesView.h"

// The definition checks, off the GUI thread: the window's own (the summary
// in the status bar after an editing start, the first malformed value of a
// definition that did not open) and File > Check Definition.

namespace quelmo {

namespace {

constexpr int kStatusShownMs = 15000;

} // namespace

void TfrmQuelmo::StartCheckSummary() {
    // How the definition was found shows at once; what the check has to say
    // follows it when the check is done.
    const QString note = foundNote_;
    foundNote_.clear();
    if (!note.isEmpty())
        StatusBar->showMessage(note, kStatusShownMs);
    // A large definition takes a while to check, and the window must not wait
    // for advice: the check runs off the GUI thread, on a copy of the
    // definition and a snapshot of the image. The check of
    // an older start only remembers its pair; what it found is dropped.
    auto* watcher = new QFutureWatcher<CheckSummary>(this);
    checkWatcher_ = watcher;
    const QString definitionName = document_->DefinitionFileName();
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, note, definitionName] {
        const CheckSummary result = watcher->result();
        watcher->deleteLater();
        if (result.romCrc)
            Remembered().RememberDefinition(*result.romCrc, definitionName);
        if (watcher != checkWatcher_)
            return;
        checkWatcher_ = nullptr;
        const std::optional<CheckCounts>& summary = result.check;
        QString check;
        if (summary && summary->counts.errors > 0)
            check = QString::fromStdString(FindingCountText(summary->counts)) +
                    Text(" in the definition");
        if (summary && summary->otherRom)
            check = check.isEmpty() ? Text("The definition is for another ROM")
                                    : check + Text(", which is for another ROM");
        if (!check.isEmpty())
            StatusBar->showMessage((note.isEmpty() ? QString() : note + Text(". ")) + check +
                                       Text(": File > Check Definition"),
                                   kStatusShownMs);
        emit CheckFinished();
    });
    // The check reads the document's image through a snapshot, so nothing
    // is copied or read again here. Without unsaved changes the image is the
    // file's bytes and its thread sums them; with them, the file's CRC-32
    // comes from the document.
    std::optional<std::uint32_t> fileCrc;
    if (document_->IsModified())
        fileCrc = document_->RomFileCrc32();
    watcher->setFuture(QtConcurrent::run(
        [fileName = document_->DefinitionFileName(), definition = document_->TSADataFile(),
         image = document_->RomSnapshot(), fileCrc, stop = NewSummaryStop()]() -> CheckSummary {
            CheckSummary result;
            try {
                const RomImage& rom = *image;
                result.romCrc = fileCrc ? *fileCrc : RomCrc32(rom);
                const std::vector<Finding> findings =
                    CheckDefinitionFile(fileName, definition, rom, stop);
                result.check =
                    CheckCounts{CountFindings(findings),
                                std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
                                    return f.code == CodeName(FindingCode::RomMismatch);
                                })};
            } catch (const std::exception&) {
                // Only advice: a file that cannot be read again says so when checked.
            }
            return result;
        }));
}

std::stop_token TfrmQuelmo::NewSummaryStop() {
    summaryStop_.request_stop(); // the summary before is no longer wanted
    summaryStop_ = std::stop_source();
    return summaryStop_.get_token();
}

void TfrmQuelmo::StartUnloadedSummary() {
    auto* watcher = new QFutureWatcher<CheckSummary>(this);
    checkWatcher_ = watcher;
    const QString fileName = unloadedDefinition_;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, fileName] {
        const CheckSummary result = watcher->result();
        watcher->deleteLater();
        if (watcher != checkWatcher_)
            return;
        checkWatcher_ = nullptr;
        if (fileName == unloadedDefinition_ && result.check && result.check->counts.errors > 0) {
            const FindingPlace& place = result.firstError;
            StatusBar->showMessage(
                Text("%1 line %2, %3: %4 in the definition: File > Check Definition")
                    .arg(QFileInfo(fileName).fileName())
                    .arg(place.line)
                    .arg(QString::fromStdString(place.key),
                         QString::fromStdString(FindingCountText(result.check->counts))),
                kStatusShownMs);
        } else if (fileName == unloadedDefinition_) {
            // Nothing the check can point at: the error box said it all.
            unloadedDefinition_.clear();
            UpdateActions();
        }
        emit CheckFinished();
    });
    const std::shared_ptr<const RomImage> rom =
        document_->RomFileName().isEmpty() ? nullptr : document_->RomSnapshot();
    watcher->setFuture(QtConcurrent::run([fileName, rom,
                                          stop = NewSummaryStop()]() -> CheckSummary {
        CheckSummary result;
        try {
            const std::vector<Finding> findings =
                CheckUnloadableDefinitionFile(fileName, rom.get(), stop);
            result.check = CheckCounts{CountFindings(findings), false};
            const auto first = std::find_if(findings.begin(), findings.end(), [](const Finding& f) {
                return f.severity == Severity::Error && f.place.line > 0;
            });
            if (first != findings.end())
                result.firstError = first->place;
            else
                result.check.reset();
        } catch (const std::exception&) {
            // Only advice: the error box has said why the file did not open.
        }
        return result;
    }));
}

// --- File > Check Definition ---------------------------------------------------

void TfrmQuelmo::actCheckDefinitionExecute() {
    if (!unloadedDefinition_.isEmpty() && !definitionCheckWatcher_) {
        CheckUnloadedDefinition();
        return;
    }
    if (!document_->IsEditing() || definitionCheckWatcher_)
        return;
    // The check of a large definition takes a while: it runs on a snapshot, off
    // the GUI thread, and its findings show when it is done. An editing start
    // in between makes them stale, so they are dropped.
    struct Outcome {
        std::vector<Finding> findings;
        std::optional<QString> error; // what the check raised
    };
    auto* watcher = new QFutureWatcher<Outcome>(this);
    definitionCheckWatcher_ = watcher;
    const int start = editingStarts_;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, start] {
        const Outcome outcome = watcher->result();
        definitionCheckWatcher_ = nullptr;
        watcher->deleteLater();
        if (start == editingStarts_ && document_->IsEditing()) {
            Guarded([&] {
                if (outcome.error)
                    throw QuelmoError(outcome.error->toStdString());
                const std::vector<Finding>& findings = outcome.findings;
                const auto chosen = dialogs_->ShowFindings(
                    this, findings, std::int64_t(document_->RomData().size()));
                if (!chosen)
                    return;
                const FindingPlace& place = findings[chosen->index].place;
                if (chosen->inBytes && place.romPosition)
                    dckBytes->ShowPosition(*place.romPosition);
                else
                    document_->GoToPlace(findings[chosen->index].level, place.romPosition);
            });
        }
        emit DefinitionCheckFinished();
    });
    definitionCheckStop_ = std::stop_source();
    watcher->setFuture(QtConcurrent::run(
        [fileName = document_->DefinitionFileName(), definition = document_->TSADataFile(),
         rom = document_->RomSnapshot(), stop = definitionCheckStop_.get_token()]() -> Outcome {
            try {
                return Outcome{CheckDefinitionFile(fileName, definition, *rom, stop), std::nullopt};
            } catch (const std::bad_alloc&) {
                return Outcome{{}, Text("Out of memory")};
            } catch (const std::exception& e) {
                return Outcome{{}, QString::fromStdString(e.what())};
            }
        }));
}

void TfrmQuelmo::CheckUnloadedDefinition() {
    // As the check of the open files, but of the file that failed to open:
    // its findings show, and none leads anywhere, as no table of it is open.
    using Outcome = std::pair<std::vector<Finding>, std::optional<QString>>;
    auto* watcher = new QFutureWatcher<Outcome>(this);
    definitionCheckWatcher_ = watcher;
    const QString fileName = unloadedDefinition_;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, fileName] {
        const Outcome outcome = watcher->result();
        definitionCheckWatcher_ = nullptr;
        watcher->deleteLater();
        if (fileName == unloadedDefinition_) {
            Guarded([&] {
                if (outcome.second)
                    throw QuelmoError(outcome.second->toStdString());
                // Only the bytes view, with the ROM open, can show a place.
                const auto chosen = dialogs_->ShowFindings(
                    this, outcome.first, std::int64_t(document_->RomData().size()));
                if (chosen && chosen->inBytes && outcome.first[chosen->index].place.romPosition)
                    dckBytes->ShowPosition(*outcome.first[chosen->index].place.romPosition);
            });
        }
        emit DefinitionCheckFinished();
    });
    const std::shared_ptr<const RomImage> rom =
        document_->RomFileName().isEmpty() ? nullptr : document_->RomSnapshot();
    definitionCheckStop_ = std::stop_source();
    watcher->setFuture(
        QtConcurrent::run([fileName, rom, stop = definitionCheckStop_.get_token()]() -> Outcome {
            try {
                return {CheckUnloadableDefinitionFile(fileName, rom.get(), stop), std::nullopt};
            } catch (const std::bad_alloc&) {
                return {{}, Text("Out of memory")};
            } catch (const std::exception& e) {
                return {{}, QString::fromStdString(e.what())};
            }
        }));
}

} // namespace quelmo
