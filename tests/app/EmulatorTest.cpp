// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>

#include "app/PreferencesDialog.h"
#include "editor/EmulatorLauncher.h"
#include "FakeDialogs.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Checks the F5 command, which starts an emulator on a copy of the edited ROM, with a shell script
// playing the emulator. The fixture points PATH, the cache folder and the stored preferences at
// scratch places before a test presses F5. The script leaves a record of each run on disk, and
// WaitForRuns reads the records back to be compared with the window's own list of copies. The last
// tests need no editor window: they cover the preferences dialog, the splitting of the argument
// text and the search of PATH.
QUELMO_PRINT_CASES_BY_NAME()

// What one run of the fake emulator saw.
struct EmulatorRun {
    QStringList arguments; // its own path first
    // Empty when no argument named an existing file, as the script then copies nothing.
    std::string bytes;     // of the argument that names a file
    QString output;        // where its standard output and error went
    QString errors;
};

EmulatorPreferences Preferences(const QString& program,
                                const QString& arguments = QStringLiteral("%f"),
                                bool logOutput = false, const QString& logFile = QString()) {
    // The values fill the struct by position, so their order has to match the order of its fields.
    return {program, arguments, logOutput, logFile};
}

// A stand-in for an emulator: a shell script that records its arguments,
// the bytes of the file among them and where its output goes, says a line on
// each of standard output and error, and then, while `hold` exists, stays
// until `release-<the copy's folder name>` does. It ends once the scratch
// folder has gone.
class FakeEmulator {
  public:
    // The folder has to exist before the first run: mktemp in the script makes the last folder of
    // its path, not the parents.
    explicit FakeEmulator(const TempDir& dir) : records_(dir.Path(QStringLiteral("records"))) {
        QDir().mkpath(records_);
    }

    // Writes the script as `path`, whose folder is made.
    QString WriteAs(const QString& path) const {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The script sets a PATH of its own because the one it inherits from the fixture leads to
        // no system tools. Arguments are written with a NUL after each, the one byte an argument
        // cannot hold. $$ stays the script's own process id even inside $(...), so readlink sees
        // the script's output and not the pipe of the substitution. `done` is written after all
        // other records, so a reader that finds it finds them complete. `hold` is looked at after
        // that, so a held run still counts as recorded.
        const QString script = QStringLiteral(R"sh(#!/bin/sh
PATH=/usr/bin:/bin
run=$(mktemp -d '%1/run.XXXXXX')
printf '%s\0' "$0" "$@" > "$run/args"
for a in "$@"; do
    if [ -f "$a" ]; then cp "$a" "$run/rom"; key=$(basename "$(dirname "$a")"); fi
done
output=$(readlink /proc/$$/fd/1)
errors=$(readlink /proc/$$/fd/2)
printf '%s' "$output" > "$run/output"
printf '%s' "$errors" > "$run/errors"
echo "fake emulator output"
echo "fake emulator errors" >&2
: > "$run/done"
if [ -e '%1/hold' ]; then
    while [ -e '%1/hold' ] && [ ! -e "%1/release-$key" ]; do sleep 0.02; done
fi
)sh")
                                   .arg(records_);
        WriteFileBytes(path, script.toStdString());
        // A newly written file is not executable as a rule, and starting it would then fail.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    }

    // Runs end held, until released.
    void Hold() const { WriteFileBytes(records_ + QStringLiteral("/hold"), ""); }
    // The script takes its key from the folder that holds the copy, and the name here is built the
    // same way: a copy at 12-ab/game.nes is released by `release-12-ab`. Other held runs go on
    // waiting.
    void Release(const QString& copy) const {
        WriteFileBytes(records_ + QStringLiteral("/release-") +
                           QFileInfo(QFileInfo(copy).absolutePath()).fileName(),
                       "");
    }

    // Waits until `count` runs have recorded, and returns them.
    std::vector<EmulatorRun> WaitForRuns(int count) const {
        QDir dir(records_);
        auto done = [&] {
            int n = 0;
            // A run folder appears before its records are written, so only those with `done` are
            // counted.
            for (const QString& run : dir.entryList({QStringLiteral("run.*")}, QDir::Dirs))
                n += QFile::exists(dir.filePath(run + QStringLiteral("/done")));
            return n;
        };
        // Gives up after about ten seconds of 20 ms steps. qWait keeps the event loop running, so
        // the window can go on handling its emulators meanwhile; a plain sleep would block it.
        for (int waited = 0; done() < count && waited < 10000; waited += 20)
            QTest::qWait(20);
        std::vector<EmulatorRun> runs;
        // The folders come sorted by name, and mktemp picks the names at random, so the runs are
        // not in the order they were started. A test that needs an order has to sort or search.
        for (const QString& name : dir.entryList({QStringLiteral("run.*")}, QDir::Dirs)) {
            const QString run = dir.filePath(name) + QLatin1Char('/');
            if (!QFile::exists(run + QStringLiteral("done")))
                continue;
            const QString args =
                QString::fromStdString(ReadFileBytes(run + QStringLiteral("args")));
            // Two arguments are stored as "a", NUL, "b", NUL and split into "a", "b" and an empty
            // piece, which is dropped next.
            QStringList arguments = args.split(QChar(0));
            arguments.removeLast(); // after the last NUL
            runs.push_back(
                {arguments,
                 QFile::exists(run + QStringLiteral("rom"))
                     ? ReadFileBytes(run + QStringLiteral("rom"))
                     : std::string(),
                 QString::fromStdString(ReadFileBytes(run + QStringLiteral("output"))).trimmed(),
                 QString::fromStdString(ReadFileBytes(run + QStringLiteral("errors"))).trimmed()});
        }
        // Fails on too few runs after the wait as well as on too many. The list is returned either
        // way, so a caller has to assert its size before it takes an element. The count covers the
        // whole test, not the runs since the last call.
        EXPECT_EQ(int(runs.size()), count);
        return runs;
    }

  private:
    QString records_;
};

// The window with the fake emulator set as the program, and the cache folder
// (where the copies go) and PATH in scratch folders.
class EmulatorTest : public EditorTest {
  protected:
    // The order matters. The environment changes before the base class creates the window, so the
    // window never meets the real cache folder. The preferences come after it, because the base
    // class clears the stored settings.
    void SetUp() override {
        oldPath_ = qgetenv("PATH");
        oldCache_ = qgetenv("XDG_CACHE_HOME");
        qputenv("PATH", QFile::encodeName(dir.Path(QStringLiteral("bin"))));
        SetCacheFolder(dir.Path(QStringLiteral("cache")));
        EditorTest::SetUp();
        program = fake.WriteAs(dir.Path(QStringLiteral("emulators/fake-emulator")));
        SetPreferences(Preferences(program));
    }
    void TearDown() override {
        // The window goes first, while the scratch folders are still in force.
        EditorTest::TearDown();
        qputenv("PATH", oldPath_);
        qputenv("XDG_CACHE_HOME", oldCache_);
    }

    void SetCacheFolder(const QString& folder) {
        QDir().mkpath(folder);
        qputenv("XDG_CACHE_HOME", QFile::encodeName(folder));
    }
    static void SetPreferences(const EmulatorPreferences& preferences) {
        WriteEmulatorPreferences(*OpenUserSettings(), preferences);
    }
    static QString ScratchFolder() {
        // Worked out anew at each call, so it follows a later SetCacheFolder; a path kept from
        // before that would be out of date.
        return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
               QStringLiteral("/emulator");
    }
    // Sends the key to the window instead of triggering the action, so the shortcut is tested too.
    void PressF5() { QTest::keyClick(window.get(), Qt::Key_F5); }

    // `dir` belongs to the base class and is therefore built before this member uses it.
    FakeEmulator fake{dir};
    QString program;

  private:
    QByteArray oldPath_;
    QByteArray oldCache_;
};

TEST_F(EmulatorTest, TheCopyHoldsTheUnsavedEditsAndTheRomFileIsNotWritten) {
    EXPECT_FALSE(window->Action("actTestInEmulator")->isEnabled()) << "nothing to test yet";
    EXPECT_EQ(window->Action("actTestInEmulator")->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(window->Action("mnuTestInEmulator")->text(), "Test in Emulator\tF5");
    OpenBoth();
    Put(0x16); // in the block, not yet written back into the image
    PressF5();
    const std::vector<EmulatorRun> runs = fake.WaitForRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    const QString copy = runs[0].arguments.last();
    // The program's own path and the copy: the default text "%f" adds one argument.
    EXPECT_EQ(runs[0].arguments.size(), 2);
    EXPECT_EQ(runs[0].arguments[0], program);
    EXPECT_TRUE(copy.startsWith(ScratchFolder() + u'/')) << copy.toStdString();
    EXPECT_EQ(QFileInfo(copy).fileName(), "game.nes") << "the game's name, for its saves";
    // The expected image is the plain ROM with one byte changed: block 0 starts at kBlocksAt, and
    // its top-left tile goes from 0 to 0x16.
    std::string edited = MakeRom();
    edited[kBlocksAt] = char(0x16);
    EXPECT_EQ(runs[0].bytes, edited);
    EXPECT_EQ(ReadFileBytes(romPath), MakeRom()) << "testing is not saving";
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(window->StatusBar->currentMessage().startsWith("Started fake-emulator"))
        << window->StatusBar->currentMessage().toStdString();
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

// Nothing in the path is read as a separator or a quote: it reaches the
// emulator as one argument, wherever the preferences put it.
TEST_F(EmulatorTest, APathWithSpacesQuotesAndSemicolonsIsOneArgument) {
    // A shell that read this path would run the touch command and leave a file named `pwned`,
    // which is looked for below. The %f in the name shows whether a path already put in is
    // searched for placeholders again.
    SetCacheFolder(dir.Path(QStringLiteral("cache \"quoted\" it's; $(touch pwned) `x` %f")));
    const QString odd = fake.WriteAs(dir.Path(QStringLiteral("my emulators; 'x'/fake \"emu\"")));
    // One placeholder inside a word and one alone. With the program's path first, the script has
    // to see four arguments.
    SetPreferences(Preferences(odd, QStringLiteral("--rom=%f \"two words\" %f")));
    OpenDefinition(definitionPath);
    const QString oddRom = dir.Write(QStringLiteral("my game; \"v2\" 'x'.nes"), MakeRom());
    OpenRom(oddRom);
    PressF5();
    const std::vector<EmulatorRun> runs = fake.WaitForRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    const QString copy = runs[0].arguments.last();
    EXPECT_EQ(QFileInfo(copy).fileName(), "my game; \"v2\" 'x'.nes");
    EXPECT_TRUE(copy.startsWith(ScratchFolder() + u'/')) << copy.toStdString();
    // Makes sure the odd folder name really took effect; without it the checks above could pass on
    // a plain path.
    EXPECT_TRUE(ScratchFolder().contains("it's; $(touch pwned)"));
    EXPECT_EQ(runs[0].arguments,
              (QStringList{odd, QStringLiteral("--rom=") + copy, "two words", copy}));
    EXPECT_EQ(runs[0].bytes, MakeRom());
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned")));
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

TEST_F(EmulatorTest, AProgramThatDoesNotStartIsNamedWithTheReason) {
    const QString missing = dir.Path(QStringLiteral("no such emulator"));
    SetPreferences(Preferences(missing));
    OpenBoth();
    PressF5();
    // Read without waiting, so the failure has to be reported before the key press returns.
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_EQ(dialogs->errors[0],
              "Cannot start the emulator " + missing + ": execv: No such file or directory.");
    EXPECT_TRUE(window->Emulator().Copies().isEmpty());
    // Folders are listed as well as files, so an empty folder left behind by the copy would fail
    // here too.
    EXPECT_EQ(QDir(ScratchFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList())
        << "the copy goes with the failed start";
}

// Without an emulator set or found, F5 says which packages give one and opens
// the preferences; what they name is started at once.
TEST_F(EmulatorTest, WithoutAnEmulatorF5NamesThePackagesAndOpensThePreferences) {
    // No program is set, and the fixture's PATH leads to no known emulator, so both ways to find
    // one come up empty.
    SetPreferences(EmulatorPreferences());
    OpenBoth();
    dialogs->preferencesAnswers.push_back(std::nullopt); // Cancel
    PressF5();
    ASSERT_EQ(dialogs->messages.size(), 1);
    for (const char* package : {"fceux", "nestopia", "mednafen"})
        EXPECT_TRUE(dialogs->messages[0].contains(package)) << package;
    EXPECT_TRUE(dialogs->messages[0].contains("Debian packages"));
    ASSERT_EQ(dialogs->preferencesShown.size(), 1u);
    EXPECT_EQ(dialogs->preferencesShown[0], EmulatorPreferences{});
    EXPECT_TRUE(window->Emulator().Copies().isEmpty());

    // Cancel stored nothing, so the second press gives the message and the dialog again. This time
    // the answer names a program, and the run has to follow without a third press.
    dialogs->preferencesAnswers.push_back(Preferences(program));
    PressF5();
    EXPECT_EQ(dialogs->messages.size(), 2);
    EXPECT_EQ(fake.WaitForRuns(1).size(), 1u);
    EXPECT_EQ(ReadEmulatorPreferences(*OpenUserSettings()).program, program) << "kept";
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

// Each press is a copy and a start of its own; a copy goes when its emulator
// ends, and not before.
TEST_F(EmulatorTest, TwoPressesStartTwoEmulatorsOnTwoCopies) {
    // Has to come before the first press. Otherwise the script could end at once, and its copy
    // would be gone before the list of copies is read.
    fake.Hold();
    OpenBoth();
    Put(0x16);
    PressF5();
    ASSERT_EQ(fake.WaitForRuns(1).size(), 1u);
    Put(0x17);
    PressF5();
    std::vector<EmulatorRun> runs = fake.WaitForRuns(2);
    ASSERT_EQ(runs.size(), 2u);
    const QStringList copies = window->Emulator().Copies();
    ASSERT_EQ(copies.size(), 2);
    EXPECT_NE(copies[0], copies[1]);
    EXPECT_EQ(QFileInfo(copies[0]).fileName(), QFileInfo(copies[1]).fileName());
    // Brings the runs into the order of the presses by the tile each copy holds, 0x16 before 0x17.
    // The checks below expect the launcher to list its copies in that same order.
    std::sort(runs.begin(), runs.end(), [](const EmulatorRun& a, const EmulatorRun& b) {
        return a.bytes[std::size_t(kBlocksAt)] < b.bytes[std::size_t(kBlocksAt)];
    });
    EXPECT_EQ(runs[0].arguments.last(), copies[0]);
    EXPECT_EQ(runs[0].bytes[std::size_t(kBlocksAt)], 0x16);
    EXPECT_EQ(runs[1].arguments.last(), copies[1]);
    EXPECT_EQ(runs[1].bytes[std::size_t(kBlocksAt)], 0x17);

    // Set up before the release, so the signal cannot be missed.
    QSignalSpy removed(&window->Emulator(), &EmulatorLauncher::CopyRemoved);
    fake.Release(copies[0]);
    ASSERT_TRUE(removed.wait(10000)) << "the first emulator ended";
    EXPECT_EQ(removed.takeFirst().at(0).toString(), copies[0]);
    // The whole folder has to go, not just the ROM in it, since an emulator may have put its own
    // files beside the copy.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copies[0]).absolutePath()));
    EXPECT_TRUE(QFileInfo::exists(copies[1])) << "its emulator still runs";
    EXPECT_EQ(window->Emulator().Copies(), QStringList{copies[1]});
    fake.Release(copies[1]);
    // wait() looks for a new signal, so the first removal cannot satisfy it.
    ASSERT_TRUE(removed.wait(10000)) << "the second emulator ended";
    EXPECT_FALSE(QFileInfo::exists(copies[1]));
    EXPECT_TRUE(window->Emulator().Copies().isEmpty());
    EXPECT_EQ(ReadFileBytes(romPath), MakeRom());
}

// Copies an earlier run of the program left to emulators that outlived it go
// at the next start; those of a program still running stay.
TEST_F(EmulatorTest, LeftoverCopiesOfEndedRunsGoAtTheNextStart) {
    // Gives a process id that was real but no longer runs. waitForFinished also lets the system
    // forget the child; until then its id would still count as existing.
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    // A copy's folder begins with the id of the process that made it. Only the first row names one
    // that has ended. `notes` has no id at all, so nothing shows that it is a leftover and it has
    // to stay.
    const struct {
        QString folder;
        bool kept;
    } leftovers[] = {
        {QString::number(endedPid) + QStringLiteral("-aaaaaa"), false},
        {QStringLiteral("1-bbbbbb"), true}, // init never ends
        {QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-cccccc"), true},
        {QStringLiteral("notes"), true},
    };
    // The window already exists at this point, so it is the F5 below that has to clear the
    // folders, not the creation of the window.
    for (const auto& leftover : leftovers) {
        QDir().mkpath(ScratchFolder() + u'/' + leftover.folder);
        WriteFileBytes(ScratchFolder() + u'/' + leftover.folder + QStringLiteral("/game.nes"), "x");
    }
    OpenBoth();
    PressF5();
    ASSERT_EQ(fake.WaitForRuns(1).size(), 1u);
    for (const auto& leftover : leftovers)
        EXPECT_EQ(QFileInfo::exists(ScratchFolder() + u'/' + leftover.folder), leftover.kept)
            << leftover.folder.toStdString();
}

// The output goes nowhere, or, when asked, is appended to the log.
TEST_F(EmulatorTest, OutputIsLoggedOnlyWhenAsked) {
    OpenBoth();
    PressF5();
    std::vector<EmulatorRun> runs = fake.WaitForRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].output, "/dev/null");
    EXPECT_EQ(runs[0].errors, "/dev/null");

    const QString log = dir.Path(QStringLiteral("logs/emulator.log"));
    SetPreferences(Preferences(program, QStringLiteral("%f"), true, log));
    PressF5();
    // The first run's record is still there, so two are waited for, and the one that logged is
    // found by its output and not by its place.
    runs = fake.WaitForRuns(2);
    ASSERT_EQ(runs.size(), 2u);
    const auto logged = std::find_if(
        runs.begin(), runs.end(), [](const EmulatorRun& run) { return run.output != "/dev/null"; });
    ASSERT_NE(logged, runs.end());
    EXPECT_EQ(logged->output, log);
    // Both streams have to lead to the one file.
    EXPECT_EQ(logged->errors, log);
    // The script says its lines before it records that it is done.
    const std::string text = ReadFileBytes(log);
    EXPECT_NE(text.find("fake emulator output\n"), std::string::npos) << text;
    EXPECT_NE(text.find("fake emulator errors\n"), std::string::npos) << text;

    // Logging is on but no file is named, so the default log has to be used.
    SetPreferences(Preferences(program, QStringLiteral("%f"), true));
    PressF5();
    EXPECT_EQ(fake.WaitForRuns(3).size(), 3u);
    EXPECT_TRUE(QFileInfo(DefaultEmulatorLog()).isFile()) << "the cache folder's log";
}

TEST_F(EmulatorTest, PreferencesAreKeptAndShownAgain) {
    const EmulatorPreferences chosen{QStringLiteral("nestopia"), QStringLiteral("-f %f"), true,
                                     QStringLiteral("/tmp/nes.log")};
    // The answers are used in turn: the first dialog is accepted with these values, the second is
    // cancelled.
    dialogs->preferencesAnswers = {chosen, std::nullopt};
    Trigger(*window, "actPreferences");
    EXPECT_EQ(ReadEmulatorPreferences(*OpenUserSettings()), chosen);
    Trigger(*window, "actPreferences"); // Cancel keeps them
    ASSERT_EQ(dialogs->preferencesShown.size(), 2u);
    // The second dialog has to open with what the first one stored.
    EXPECT_EQ(dialogs->preferencesShown[1], chosen);
    EXPECT_EQ(ReadEmulatorPreferences(*OpenUserSettings()), chosen);
}

TEST(PreferencesDialog, ShowsTheValuesAndGivesWhatTheBoxesHold) {
    const EmulatorPreferences shown{QStringLiteral("/opt/emu"), QStringLiteral("-x %f"), false,
                                    QString()};
    PreferencesDialog dialog(shown, QStringLiteral("/usr/games/fceux"));
    EXPECT_EQ(dialog.Values(), shown);
    EXPECT_EQ(dialog.txtProgram->placeholderText(), "/usr/games/fceux");
    EXPECT_FALSE(dialog.txtLogFile->isEnabled()) << "no log asked for";
    EXPECT_EQ(dialog.txtLogFile->placeholderText(), DefaultEmulatorLog());
    // The spaces around the program are dropped in Values(). The arguments keep their quotes,
    // which matter only when the text is split for a start.
    dialog.txtProgram->setText(QStringLiteral("  mednafen "));
    dialog.txtArguments->setText(QStringLiteral("\"%f\" -video 1"));
    dialog.chkLogOutput->setChecked(true);
    EXPECT_TRUE(dialog.txtLogFile->isEnabled());
    dialog.txtLogFile->setText(QStringLiteral("/tmp/a log"));
    EXPECT_EQ(dialog.Values(),
              (EmulatorPreferences{QStringLiteral("mednafen"), QStringLiteral("\"%f\" -video 1"),
                                   true, QStringLiteral("/tmp/a log")}));
    // Nothing found: the empty box says what it would look for.
    PreferencesDialog none(EmulatorPreferences{}, QString());
    EXPECT_TRUE(none.txtProgram->placeholderText().contains("fceux"));
}

// The user's text is split once; the path goes in after, whole.
struct CommandCase {
    const char* name;
    const char* arguments;
    QStringList expected; // "P" is the path
};

class EmulatorCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(EmulatorCommandTest, SplitsTheTextThenPutsInThePath) {
    // Holds a space, quotes, shell characters and a %f. Splitting after the path is put in would
    // break it apart, and a second round of replacement would change its own %f.
    const QString path = QStringLiteral("/tmp/a b/\"q\" it's; %f & $(x).nes");
    QStringList expected;
    // Every capital P is replaced, also inside a word: "--rom=P" becomes "--rom=" and the path. No
    // other word in the cases may contain one.
    for (const QString& word : GetParam().expected)
        expected.append(QString(word).replace(QStringLiteral("P"), path));
    const EmulatorCommand command = MakeEmulatorCommand(
        Preferences(QStringLiteral(" /usr/games/fceux "), QString::fromUtf8(GetParam().arguments)),
        path);
    EXPECT_EQ(command.program, "/usr/games/fceux");
    EXPECT_EQ(command.arguments, expected);
}

// Without a placeholder the path is added at the end, so "--fullscreen 1" gives three arguments.
// With one it goes only where the text asks: "-a %f -b" stays at three and gets no extra path.
INSTANTIATE_TEST_SUITE_P(
    Arguments, EmulatorCommandTest,
    ::testing::Values(
        CommandCase{"JustThePath", "%f", {"P"}}, CommandCase{"NothingGivesThePathLast", "", {"P"}},
        CommandCase{"NoPlaceholderGivesThePathLast", "--fullscreen 1", {"--fullscreen", "1", "P"}},
        CommandCase{"InTheMiddle", "-a %f -b", {"-a", "P", "-b"}},
        CommandCase{"InsideAWord", "--rom=%f", {"--rom=P"}},
        CommandCase{"QuotedWords", "\"two words\" %f", {"two words", "P"}},
        CommandCase{"QuotedPlaceholder", "\"%f\"", {"P"}},
        CommandCase{"Twice", "%f %f", {"P", "P"}}),
    CaseName());

// The first of fceux, nestopia and mednafen on PATH.
struct KnownCase {
    const char* name;
    // Created in this order. FceuxFirst lists fceux last, so the answer has to come from the
    // search order and not from the order of the files.
    QStringList onPath;
    // The bare name; empty when nothing is to be found.
    QString found;
};

class KnownEmulatorTest : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownEmulatorTest, IsTheFirstFoundInOrder) {
    TempDir dir;
    const QByteArray oldPath = qgetenv("PATH");
    const QString bin = dir.Path(QStringLiteral("bin"));
    QDir().mkpath(bin);
    for (const QString& name : GetParam().onPath) {
        const QString path = dir.Write(QStringLiteral("bin/") + name, "#!/bin/sh\n");
        // Marked executable, as a search for programs passes over files that are not.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    }
    WriteFileBytes(bin + QStringLiteral("/readme"), "not a program");
    qputenv("PATH", QFile::encodeName(bin));
    const QString found = FindKnownEmulator();
    // Put back before the check, so PATH is restored whether or not the check holds. This test has
    // no fixture that would do it.
    qputenv("PATH", oldPath);
    EXPECT_EQ(found, GetParam().found.isEmpty() ? QString() : bin + u'/' + GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Search, KnownEmulatorTest,
    ::testing::Values(KnownCase{"None", {}, {}},
                      KnownCase{"FceuxFirst", {"mednafen", "nestopia", "fceux"}, "fceux"},
                      KnownCase{"ThenNestopia", {"mednafen", "nestopia"}, "nestopia"},
                      KnownCase{"ThenMednafen", {"mednafen"}, "mednafen"},
                      KnownCase{"OthersAreNotEmulators", {"higan"}, {}}),
    CaseName());

} // namespace
} // namespace quelmo::testing
