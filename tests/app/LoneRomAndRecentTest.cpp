// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include "app/AppSetup.h"
#include "FakeDialogs.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Checks how files reach the editor: sorted by kind from the command line, dropped, picked again
// from Open Recent, or chosen in an open dialog. A ROM that arrives without a definition starts a
// lookup on another thread, so these tests call WaitForLookup before they read the outcome. That
// outcome is a definition found beside the ROM or remembered from earlier use, or else a hint in
// the empty window. Tests of a later session make a second window, which must find what the first
// one left behind.
QUELMO_PRINT_CASES_BY_NAME()

using Choice = Dialogs::SaveChoice;

// --- Files from the command line ------------------------------------------------

struct SortCase {
    const char* name;
    QStringList paths;
    QString definition;
    QString rom;
    QString error; // empty: none
};

class SortFilesTest : public ::testing::TestWithParam<SortCase> {};

// When the files are refused, both paths must be empty as well, so a caller can't open half of a
// bad set.
TEST_P(SortFilesTest, SortsByKindAsDropsDo) {
    const SortCase& c = GetParam();
    const SortedFiles sorted = SortFilesByKind(c.paths);
    EXPECT_EQ(sorted.error, c.error);
    EXPECT_EQ(sorted.definition, c.definition);
    EXPECT_EQ(sorted.rom, c.rom);
}

// Order and letter case don't matter: G.INI after g.nes is still the definition. Whatever lacks
// the .ini ending counts as a ROM, as g.bin does. The number of files is judged before their
// kinds, so three files give the "Too many files" text although two of them would count as ROMs.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, SortFilesTest,
    ::testing::Values(
        SortCase{"Nothing", {}, "", "", ""},
        SortCase{"DefinitionThenRom", {"g.ini", "g.nes"}, "g.ini", "g.nes", ""},
        SortCase{"RomThenDefinition", {"g.nes", "G.INI"}, "G.INI", "g.nes", ""},
        SortCase{"LoneRom", {"g.nes"}, "", "g.nes", ""},
        SortCase{"AnyOtherFileIsARom", {"g.ini", "g.bin"}, "g.ini", "g.bin", ""},
        SortCase{"TwoDefinitions",
                 {"a.ini", "b.ini"},
                 "",
                 "",
                 "Two definitions (.ini) given: a.ini and b.ini. Give one definition and one ROM."},
        SortCase{"TwoRoms",
                 {"a.nes", "b.nes"},
                 "",
                 "",
                 "Two ROMs given: a.nes and b.nes. Give one definition (.ini) and one ROM."},
        SortCase{"ThreeFiles",
                 {"a.ini", "b.nes", "c.txt"},
                 "",
                 "",
                 "Too many files (3): give at most a definition (.ini) and a ROM."}),
    CaseName());

class LoneRomTest : public EditorTest {
  protected:
    // The test ROM alone in a folder of its own (no definition beside it).
    QString LoneRom(const QString& name = QStringLiteral("lone.nes")) {
        // The bytes are those of MakeRom whatever the name, so copies under different names share
        // one CRC-32.
        return elsewhere.Write(name, MakeRom());
    }
    QString Message() const { return window->StatusBar->currentMessage(); }
    // The lone ROM's definition is looked for on another thread.
    static void WaitForLookup(const TfrmQuelmo& w) {
        // Returns at once if no lookup is running, and fails after 5 seconds. The window is a
        // parameter because some tests wait on a second one.
        EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.IsLookingForDefinition(); }, 5000));
    }
    QStringList RecentCaptions() {
        // Opening the menu would emit this signal; emitting it by hand brings the entries up to
        // date before they are read.
        emit window->Menu("mnuOpenRecent")->aboutToShow();
        QStringList captions;
        for (const QAction* item : window->Menu("mnuOpenRecent")->actions())
            captions.append(item->text());
        return captions;
    }

    // A different folder from the one that holds game.ini, so a ROM written here has no definition
    // beside it.
    TempDir elsewhere;
};

// The ROM is given before the definition on purpose. The second half uses a fresh window, so the
// empty paths at its end prove that neither of the two ROMs was opened.
TEST_F(LoneRomTest, CommandLineInAnyOrderOrRefusedWithNothingOpen) {
    window->OpenCommandLineFiles({romPath, definitionPath});
    EXPECT_TRUE(window->Document().IsEditing());

    auto fake = std::make_unique<FakeDialogs>();
    // The window takes ownership of the fake, so a plain pointer is kept to read its errors; it is
    // valid as long as the window lives.
    FakeDialogs* shown = fake.get();
    TfrmQuelmo second(std::move(fake));
    second.OpenCommandLineFiles({romPath, LoneRom()});
    EXPECT_EQ(shown->errors,
              QStringList{QStringLiteral("Two ROMs given: %1 and %2. Give one definition (.ini) "
                                         "and one ROM.")
                              .arg(romPath, elsewhere.Path("lone.nes"))});
    EXPECT_TRUE(second.Document().RomFileName().isEmpty());
    EXPECT_TRUE(second.Document().DefinitionFileName().isEmpty());
}

// A ROM that comes alone by the command line, a drop or Open Recent opens
// the definition beside it and says so; File > Open ROM does not look.
struct RouteCase {
    const char* name;
    std::function<void(TfrmQuelmo&, FakeDialogs&, const QString& rom)> open;
    // False for the route that opens the ROM and leaves it at that.
    bool looks;
};

// LoneRomTest brings the fixture, so just the parameter interface is added.
class LoneRomRouteTest : public LoneRomTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(LoneRomRouteTest, FindsTheDefinitionBesideIt) {
    // All routes get the same ROM, with game.ini beside it, so a difference in the outcome comes
    // from the route alone.
    GetParam().open(*window, *dialogs, romPath);
    WaitForLookup(*window);
    EXPECT_EQ(window->Document().RomFileName(), QFileInfo(romPath).absoluteFilePath());
    // Without a lookup the ROM is open but editing doesn't start, and no hint appears either.
    if (!GetParam().looks) {
        EXPECT_FALSE(window->Document().IsEditing());
        EXPECT_TRUE(window->lblDefinitionHint->isHidden());
        return;
    }
    EXPECT_TRUE(window->Document().IsEditing());
    EXPECT_EQ(window->Document().DefinitionFileName(),
              QFileInfo(definitionPath).absoluteFilePath());
    EXPECT_EQ(Message(), "Opened game.ini, found beside the ROM");
}

// An Open Recent pair with an empty definition stands for a ROM that was opened alone.
INSTANTIATE_TEST_SUITE_P(
    Routes, LoneRomRouteTest,
    ::testing::Values(RouteCase{"CommandLine",
                                [](TfrmQuelmo& w, FakeDialogs&, const QString& rom) {
                                    w.OpenCommandLineFiles({rom});
                                },
                                true},
                      RouteCase{"Drop",
                                [](TfrmQuelmo& w, FakeDialogs&, const QString& rom) {
                                    w.OpenFiles({rom}, true);
                                },
                                true},
                      RouteCase{"OpenRecent",
                                [](TfrmQuelmo& w, FakeDialogs&, const QString& rom) {
                                    w.OpenRecentPair({QString(), rom});
                                },
                                true},
                      RouteCase{"OpenRomCommand",
                                [](TfrmQuelmo& w, FakeDialogs& d, const QString& rom) {
                                    // The fake dialog answers from this queue, so the path must be
                                    // in it before the command asks.
                                    d.answers.push_back(rom);
                                    Trigger(w, "actOpenROM");
                                },
                                false}),
    CaseName());

// The hint names the ROM, is centred across the client area and lasts until a definition opens.
// The space in the file name checks that the name is shown whole.
TEST_F(LoneRomTest, WithoutADefinitionTheEmptyWindowSaysHowToOpenOne) {
    window->OpenCommandLineFiles({LoneRom("game one.nes")});
    WaitForLookup(*window);
    EXPECT_FALSE(window->Document().IsEditing());
    ASSERT_TRUE(window->lblDefinitionHint->isVisible());
    EXPECT_EQ(window->lblDefinitionHint->text(),
              "Open a TSA definition for game one.nes: File > Open TSA Definition File (Ctrl+T)");
    EXPECT_EQ(window->lblDefinitionHint->geometry().center().x(),
              window->ClientArea->rect().center().x());
    EXPECT_EQ(window->StatusPanel->text(), "game one.nes, waiting for a TSA definition");

    OpenDefinition(definitionPath); // editing starts: the hint goes
    EXPECT_TRUE(window->Document().IsEditing());
    EXPECT_TRUE(window->lblDefinitionHint->isHidden());
    EXPECT_EQ(window->StatusPanel->text(), "game one.nes");

    window->OpenCommandLineFiles({LoneRom("other.nes")}); // the open definition serves
    // Read without waiting: with a definition already open, a lone ROM must not start a lookup at
    // all.
    EXPECT_FALSE(window->IsLookingForDefinition());
    EXPECT_TRUE(window->lblDefinitionHint->isHidden());
}

TEST_F(LoneRomTest, AnotherOpenFileTakesTheHintAway) {
    window->OpenFiles({LoneRom()}, true);
    WaitForLookup(*window);
    ASSERT_TRUE(window->lblDefinitionHint->isVisible());
    // This ROM has game.ini beside it, but this route doesn't look, so the hint goes although no
    // definition was opened.
    OpenRom(romPath); // File > Open ROM
    EXPECT_TRUE(window->lblDefinitionHint->isHidden());
    EXPECT_EQ(window->StatusPanel->text(), "ROM Not Loaded") << "nothing waits any more";
}

// A file opened while the definition is looked for wins: the look's result
// is dropped.
TEST_F(LoneRomTest, AFileOpenedDuringTheLookIsKept) {
    window->OpenCommandLineFiles({romPath}); // game.ini lies beside it
    // The test means something only while the lookup is still pending, so it stops here otherwise.
    ASSERT_TRUE(window->IsLookingForDefinition());
    OpenRom(LoneRom()); // File > Open ROM, before the look ends
    WaitForLookup(*window);
    EXPECT_EQ(window->Document().RomFileName(), elsewhere.Path("lone.nes"));
    // An empty name shows that the late result, game.ini, was not opened for the wrong ROM.
    EXPECT_TRUE(window->Document().DefinitionFileName().isEmpty());
    EXPECT_TRUE(window->lblDefinitionHint->isHidden());
}

// The copy has another name and another folder, so neither can lead to game.ini; what links them
// is the ROM's content.
TEST_F(LoneRomTest, TheDefinitionUsedBeforeWithThisRomIsRemembered) {
    // Using the two files together is what makes the editor remember the pair.
    OpenBoth();
    const QString copy = LoneRom("renamed.nes"); // same bytes, same CRC-32
    window.reset();                              // a later session
    auto fake = std::make_unique<FakeDialogs>();
    TfrmQuelmo later(std::move(fake));
    later.OpenCommandLineFiles({copy});
    WaitForLookup(later);
    EXPECT_TRUE(later.Document().IsEditing());
    EXPECT_EQ(later.Document().DefinitionFileName(), QFileInfo(definitionPath).absoluteFilePath());
    // The wording tells the two sources apart: "used before" here, "found beside the ROM" when the
    // folder supplied it.
    EXPECT_EQ(later.StatusBar->currentMessage(), "Opened game.ini, used before with this ROM");
}

TEST_F(LoneRomTest, ADefinitionForAnotherRomIsReportedAfterTheStart) {
    // Adds a checksum that isn't the test ROM's. It must be written before OpenBoth reads the
    // file.
    WriteFileBytes(definitionPath, std::string(kDefinition) + "RomCRC32=0BADF00D\r\n");
    OpenBoth();
    EXPECT_TRUE(window->Document().IsEditing());
    // The mismatch doesn't stop editing; the report comes from a check that ends later.
    WaitForCheck();
    EXPECT_EQ(Message(), "The definition is for another ROM: File > Check Definition");

    TfrmQuelmo later(std::make_unique<FakeDialogs>());
    // Made before the files open, so that no signal is missed.
    QSignalSpy checked(&later, &TfrmQuelmo::CheckFinished);
    later.OpenCommandLineFiles({romPath}); // found beside it, but written for another
    WaitForLookup(later);
    // The check may have ended during WaitForLookup. QSignalSpy::wait waits for a new signal, so
    // calling it then would time out; it is called just while the check still runs.
    ASSERT_TRUE(later.IsCheckRunning() ? checked.wait(20000) : true) << "the check did not report";
    // The check's report is added to the lookup's message and must not replace it.
    EXPECT_EQ(later.StatusBar->currentMessage(), "Opened game.ini, found beside the ROM. The "
                                                 "definition is for another ROM: File > Check "
                                                 "Definition");
}

// --- File > Open Recent --------------------------------------------------------

TEST_F(LoneRomTest, OpenRecentListsPairsAndDropsOneThatIsGone) {
    // An empty list still has one entry, which says so.
    EXPECT_EQ(RecentCaptions(), QStringList{"No recent files"});
    const QString lone = LoneRom();
    window->OpenCommandLineFiles({lone});
    WaitForLookup(*window);
    EXPECT_EQ(RecentCaptions(), QStringList{"&1 lone.nes"}) << "a ROM opened alone";
    OpenBoth(); // game.ini opens with lone.nes first, then game.nes replaces it
    // The newest pair comes first. The entry for lone.nes alone is gone, because the pair with
    // game.ini took its place. The extra parentheses keep the macro from splitting its arguments
    // at the comma inside the braces.
    EXPECT_EQ(RecentCaptions(), (QStringList{"&1 game.ini, game.nes", "&2 game.ini, lone.nes"}));

    // The question comes first; Cancel leaves everything as it was.
    dialogs->answers.push_back(QString());
    // Picks tile $01 and puts it in the block's first cell, which held $00, so there is a change
    // to ask about.
    window->imgPatternTableMouseUp(20, 4);
    window->imgTSABlockMouseUp(1, 1);
    ASSERT_TRUE(window->Document().IsModified());
    dialogs->saveAnswers.push_back(Choice::Cancel);
    window->OpenRecentPair({definitionPath, lone});
    // One question covers the pair, not one for each file.
    EXPECT_EQ(dialogs->questions.size(), 1);
    EXPECT_EQ(window->Document().RomFileName(), QFileInfo(romPath).absoluteFilePath());

    // Gone: removed, said so, and nothing opens.
    QFile::remove(lone);
    // The change is still unsaved after Cancel, so the question comes again. Discard gets past it,
    // which leaves the missing file as the reason that nothing opens.
    dialogs->saveAnswers.push_back(Choice::Discard);
    window->OpenRecentPair({definitionPath, lone});
    EXPECT_EQ(Message(), "lone.nes is gone; removed from Open Recent");
    // The files already open stay open, although the user agreed to discard the change.
    EXPECT_EQ(window->Document().RomFileName(), QFileInfo(romPath).absoluteFilePath());
    EXPECT_EQ(RecentCaptions(), QStringList{"&1 game.ini, game.nes"});

    // Choosing the entry opens both files of the pair.
    auto fake = std::make_unique<FakeDialogs>();
    // The entry was made by the first window, so finding it here shows that the list is kept
    // outside the window.
    TfrmQuelmo later(std::move(fake));
    emit later.Menu("mnuOpenRecent")->aboutToShow();
    // constFirst needs a list that isn't empty, so the menu must have been filled by the signal
    // above.
    later.Menu("mnuOpenRecent")->actions().constFirst()->trigger();
    EXPECT_TRUE(later.Document().IsEditing());
    EXPECT_EQ(later.Document().DefinitionFileName(), QFileInfo(definitionPath).absoluteFilePath());
}

// Definition and ROM dialogs take turns, with their files in different folders, so a folder shared
// by both would show up in the requests.
TEST_F(LoneRomTest, EachOpenDialogStartsInItsOwnLastFolder) {
    OpenDefinition(definitionPath);
    OpenRom(LoneRom());
    OpenDefinition(definitionPath);
    OpenRom(romPath);
    // The requests are read by index below, so a missing one must stop the test.
    ASSERT_EQ(dialogs->requests.size(), 4u);
    EXPECT_EQ(dialogs->requests[0].folder, "") << "nothing remembered yet";
    // A definition has been opened by now, yet the ROM dialog still has no folder to start in.
    EXPECT_EQ(dialogs->requests[1].folder, "");
    EXPECT_EQ(dialogs->requests[2].folder, QFileInfo(definitionPath).absolutePath());
    // The folder of the ROM opened before, not that of the definition opened in between.
    EXPECT_EQ(dialogs->requests[3].folder, QFileInfo(elsewhere.Path("lone.nes")).absolutePath());
}

} // namespace
} // namespace quelmo::testing
