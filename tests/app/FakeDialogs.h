// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>

#include <QAction>

#include "app/Dialogs.h"
#include "app/NewDefinitionDialog.h"
#include "app/Quelmo.h"
#include "support/TempDir.h"

namespace quelmo::testing {

// Answers the window's dialogs from a script and records what it showed.
class FakeDialogs final : public Dialogs {
  public:
    struct Request {
        QString title;
        QString filter;
        QString folder; // where an open dialog starts
    };

    std::deque<QString> answers; // next file choices; a null QString is Cancel
    std::vector<Request> requests;
    QStringList errors;
    QStringList messages;
    int aboutShown = 0;

    std::optional<QString> ChooseFileToOpen(QWidget*, const QString& title, const QString& filter,
                                            const QString& folder) override {
        requests.push_back({title, filter, folder});
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected open dialog: " << title.toStdString();
            return std::nullopt;
        }
        const QString answer = answers.front();
        answers.pop_front();
        if (answer.isNull())
            return std::nullopt;
        return answer;
    }
    std::deque<QString> saveFileAnswers; // next save choices; a null QString is Cancel
    std::vector<Request> saveFileRequests;
    std::optional<QString> ChooseFileToSave(QWidget*, const QString& title,
                                            const QString& filter) override {
        saveFileRequests.push_back({title, filter, QString()});
        if (saveFileAnswers.empty()) {
            ADD_FAILURE() << "unexpected save dialog: " << title.toStdString();
            return std::nullopt;
        }
        const QString answer = saveFileAnswers.front();
        saveFileAnswers.pop_front();
        if (answer.isNull())
            return std::nullopt;
        return answer;
    }

    std::vector<std::vector<Finding>> findingsShown;
    std::vector<std::int64_t> findingsRomSizes; // the romSize of each
    std::optional<std::size_t> findingChosen;   // the next double-click; nothing is Close
    bool findingInBytes = false;                // the next choice is Show Bytes
    std::optional<FindingChoice> ShowFindings(QWidget*, const std::vector<Finding>& findings,
                                              std::int64_t romSize) override {
        findingsShown.push_back(findings);
        findingsRomSizes.push_back(romSize);
        const bool inBytes = std::exchange(findingInBytes, false);
        if (const auto chosen = std::exchange(findingChosen, std::nullopt))
            return FindingChoice{*chosen, inBytes};
        return std::nullopt;
    }

    // When set, an error box moves the focus as a real modal box does.
    bool errorBoxTakesFocus = false;
    void ShowError(QWidget*, const QString& text) override {
        errors.append(text);
        if (errorBoxTakesFocus)
            TakeFocusAsAModalBoxDoes();
    }
    void ShowMessage(QWidget*, const QString& text) override { messages.append(text); }
    void ShowAbout(QWidget*) override { ++aboutShown; }

    // Plays the user's part in File > New Definition... and says whether
    // Save closed it; without it, the dialog is cancelled.
    std::function<bool(NewDefinitionDialog&)> newDefinition;
    int newDefinitionShown = 0;
    bool RunNewDefinition(QWidget*, NewDefinitionDialog& dialog) override {
        ++newDefinitionShown;
        return newDefinition ? newDefinition(dialog) : false;
    }

    std::deque<SaveChoice> saveAnswers; // next answers to the unsaved-changes question
    QStringList questions;
    SaveChoice AskToSave(QWidget*, const QString& question) override {
        questions.append(question);
        if (saveAnswers.empty()) {
            ADD_FAILURE() << "unexpected question: " << question.toStdString();
            return SaveChoice::Cancel;
        }
        const SaveChoice answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }

    std::deque<ChangedOnDiskChoice> changedOnDiskAnswers; // next answers to that question
    QStringList changedOnDiskQuestions;
    ChangedOnDiskChoice AskAboutChangeOnDisk(QWidget*, const QString& question) override {
        changedOnDiskQuestions.append(question);
        if (changedOnDiskAnswers.empty()) {
            ADD_FAILURE() << "unexpected question: " << question.toStdString();
            return ChangedOnDiskChoice::Cancel;
        }
        const ChangedOnDiskChoice answer = changedOnDiskAnswers.front();
        changedOnDiskAnswers.pop_front();
        return answer;
    }

    std::deque<KeptCopyChoice> keptCopyAnswers; // next answers to the restore question
    QStringList keptCopyQuestions;
    KeptCopyChoice AskAboutKeptCopy(QWidget*, const QString& question) override {
        keptCopyQuestions.append(question);
        if (keptCopyAnswers.empty()) {
            ADD_FAILURE() << "unexpected question: " << question.toStdString();
            return KeptCopyChoice::Keep;
        }
        const KeptCopyChoice answer = keptCopyAnswers.front();
        keptCopyAnswers.pop_front();
        return answer;
    }

    // Edit > Preferences: what it showed, and the next answers (nothing is Cancel).
    std::vector<EmulatorPreferences> preferencesShown;
    std::deque<std::optional<EmulatorPreferences>> preferencesAnswers;
    std::optional<EmulatorPreferences>
    EditPreferences(QWidget*, const EmulatorPreferences& current) override {
        preferencesShown.push_back(current);
        if (preferencesAnswers.empty()) {
            ADD_FAILURE() << "unexpected preferences dialog";
            return std::nullopt;
        }
        const auto answer = preferencesAnswers.front();
        preferencesAnswers.pop_front();
        return answer;
    }

    // File > Export Patch's choice of the original: what it offered, and
    // the next answers (nothing is Cancel).
    std::vector<QStringList> originalChoices;
    std::deque<std::optional<int>> originalAnswers;
    // Find Bytes: each text is searched in turn; then the place at
    // findBytesPick of the last search is chosen (nothing: Cancel).
    QStringList findBytesTexts;
    std::optional<std::size_t> findBytesPick;
    std::vector<BytesFound> bytesFound;
    std::optional<std::int64_t> FindBytes(QWidget*, const ByteSearch& search) override {
        for (const QString& text : std::exchange(findBytesTexts, {}))
            bytesFound.push_back(search(text));
        const auto pick = std::exchange(findBytesPick, std::nullopt);
        if (!pick || bytesFound.empty() || *pick >= bytesFound.back().positions.size())
            return std::nullopt;
        return bytesFound.back().positions[*pick];
    }

    std::optional<int> ChooseOriginal(QWidget*, const QStringList& choices) override {
        originalChoices.push_back(choices);
        if (originalAnswers.empty()) {
            ADD_FAILURE() << "unexpected choice of the original";
            return std::nullopt;
        }
        const auto answer = originalAnswers.front();
        originalAnswers.pop_front();
        return answer;
    }

    // A modal box is a window of its own: it takes the focus while shown, and
    // when it has gone no control has the focus until the window system
    // activates the main window again, after the command has returned.
    static void TakeFocusAsAModalBoxDoes() {
        QWidget box;
        QPushButton ok(QStringLiteral("OK"), &box);
        box.show();
        box.activateWindow();
        if (!QTest::qWaitForWindowActive(&box))
            ADD_FAILURE() << "the stand-in box never became active";
        ok.setFocus();
    }
};

// A small game: 16 blocks of 2 x 2 tiles at $10 (block b holds tiles 4b..4b+3),
// 256 tiles at $50 where every pixel of tile t has value t % 4, and an iNES
// header so that positions count from the file's first byte.
inline constexpr int kBlocksAt = 0x10;
inline constexpr int kTilesAt = 0x50;

inline std::string MakeRom() {
    std::string rom = std::string("NES\x1A\x01\x01", 6) + std::string(10, '\0');
    for (int b = 0; b < 16; ++b)
        for (int k = 0; k < 4; ++k)
            rom.push_back(char(4 * b + k));
    for (int t = 0; t < 256; ++t) {
        const char plane0 = (t & 1) ? char(0xFF) : char(0);
        const char plane1 = (t & 2) ? char(0xFF) : char(0);
        rom += std::string(8, plane0) + std::string(8, plane1);
    }
    return rom;
}

inline const char* const kDefinition = "[General]\r\n"
                                       "GameName=Test Quest\r\n"
                                       "TSADataHeight=2\r\n"
                                       "TSADataWidth=2\r\n"
                                       "TSABlockSizeMultiplier=2\r\n"
                                       "PaletteByte1=0F\r\n"
                                       "PaletteByte2=16\r\n"
                                       "PaletteByte3=27\r\n"
                                       "PaletteByte4=30\r\n"
                                       "NumberOfBlocksToLoad=16\r\n"
                                       "TSADataLocation=10\r\n"
                                       "PatternTableLocation=50\r\n";

// The window with scripted dialogs, shown offscreen.
// Runs a command as a user would: through its action, which must be shown
// and enabled.
inline void Trigger(TfrmQuelmo& window, const char* name) {
    QAction* action = window.Action(name);
    if (!action) {
        ADD_FAILURE() << "no command " << name;
        return;
    }
    if (!action->isVisible() || !action->isEnabled()) {
        ADD_FAILURE() << name << " is not there for the user: "
                      << (action->isVisible() ? "disabled" : "hidden");
        return;
    }
    action->trigger();
}

class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test starts with nothing remembered.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quelmo", "Quelmo").clear();
        NewWindowNotShown();
        // As a user meets it: the window shows, and its first frame is
        // painted before any menu can be used.
        ShowFirstFrame();
        romPath = dir.Write("game.nes", MakeRom());
        definitionPath = dir.Write("game.ini", kDefinition);
    }
    void TearDown() override { window.reset(); }

    // A fresh window, not yet shown: files given on the command line start
    // editing before its first frame.
    void NewWindowNotShown() {
        window.reset();
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<TfrmQuelmo>(std::move(fake));
        window->SetExitHandler([this] { ++exits; });
    }
    void ShowFirstFrame() {
        QSignalSpy painted(window.get(), &TfrmQuelmo::FirstFramePainted);
        window->show();
        ASSERT_TRUE(painted.wait(5000)) << "no first frame";
    }

    void OpenDefinition(const QString& path) {
        dialogs->answers.push_back(path);
        Trigger(*window, "actOpenTSADefFiles");
    }
    void OpenRom(const QString& path) {
        dialogs->answers.push_back(path);
        Trigger(*window, "actOpenROM");
    }
    void OpenBoth() {
        OpenDefinition(definitionPath);
        OpenRom(romPath);
    }
    // Puts `tile` into the top-left cell of the current block, which the
    // image holds only once the blocks are written back.
    void Put(int tile) {
        window->Document().SelectTile(tile);
        window->imgTSABlockMouseUp(0, 0);
    }
    // File > Check Definition, waited for until its findings are shown.
    void CheckDefinition() {
        QSignalSpy finished(window.get(), &TfrmQuelmo::DefinitionCheckFinished);
        Trigger(*window, "actCheckDefinition");
        if (window->IsDefinitionCheckRunning()) {
            ASSERT_TRUE(finished.wait(20000)) << "the check did not report";
        }
    }
    // Waits until the check of the last editing start has reported.
    void WaitForCheck() {
        if (!window->IsCheckRunning())
            return;
        QSignalSpy finished(window.get(), &TfrmQuelmo::CheckFinished);
        ASSERT_TRUE(finished.wait(20000)) << "the check did not report";
    }

    TempDir dir;
    FakeDialogs* dialogs = nullptr;
    std::unique_ptr<TfrmQuelmo> window;
    QString romPath;
    QString definitionPath;
    int exits = 0;
};

} // namespace quelmo::testing
