// SPDX-License-Identifier: GPL-3.0-or-later
// The peak memory of the tool on large rooms, measured on the real program
// in a process of its own, beside that of `quelmo-cli --version`.
#include <spawn.h>
#include <sys/wait.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/CliFixture.h"

extern char** environ;

namespace quelmo::testing {
namespace {

// Sanitizers' shadow memory and quarantine make a peak mean nothing.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeaksMeanSomething = false;
#else
constexpr bool kPeaksMeanSomething = true;
#endif

constexpr double kMiB = 1024.0 * 1024.0;

struct ProgramRun {
    int status = -1;
    double peakMiB = 0;
};

// Runs the tool with `arguments`, its output thrown away, through peak_run.
ProgramRun RunProgram(const TempDir& dir, const std::vector<std::string>& arguments) {
    const std::string result = dir.Path(QStringLiteral("peak.txt")).toStdString();
    std::vector<std::string> words{QUELMO_PEAK_RUN, result, QUELMO_CLI_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    ProgramRun run;
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    long kib = 0;
    std::istringstream(ReadFileBytes(QString::fromStdString(result))) >> run.status >> kib;
    run.peakMiB = double(kib) / 1024.0;
    return run;
}

// 100 rooms of 255 x 255 cells after the fixture ROM's CHR, each cell one of
// the 16 blocks: about 6.5 MB of rooms, and a JSON table of about 17 MB.
constexpr int kRoomCount = 100;
constexpr std::size_t kRoomCells = 255 * 255;

class CliMemoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!kPeaksMeanSomething)
            GTEST_SKIP() << "peak memory under a sanitizer";
        std::string image = MakeRom();
        const std::size_t start = image.size();
        image.resize(start + kRoomCount * kRoomCells);
        for (std::size_t i = 0; i < kRoomCount * kRoomCells; ++i)
            image[start + i] = char((i * 7 + i / 255) % 16);
        romBytes = double(image.size());
        definition =
            dir.Write("d.ini", std::string(kOneTable) + "RoomLocation=" + HexPosition(start) +
                                   "\nRoomWidth=255\nRoomHeight=255\nNumberOfRooms=" +
                                   std::to_string(kRoomCount) + "\n")
                .toStdString();
        rom = dir.Write("game.nes", image).toStdString();
        baseline = RunProgram(dir, {"--version"}).peakMiB;
        ASSERT_GT(baseline, 0);
    }

    static std::string HexPosition(std::size_t position) {
        return QString::number(qulonglong(position), 16).toUpper().toStdString();
    }

    // The rooms' JSON export, written by the tool in process.
    std::string ExportedRooms() {
        const CliResult result =
            RunTool({QStringLiteral("export"), QString::fromStdString(definition),
                     QString::fromStdString(rom), QStringLiteral("--rooms"),
                     QStringLiteral("--format"), QStringLiteral("json")});
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    TempDir dir;
    std::string definition, rom;
    double romBytes = 0;
    double baseline = 0;
};

// At most four times the table's size over the tool's own, the ROM
// included: the table is read once, where it lies, without a QJsonDocument.
TEST_F(CliMemoryTest, ApplyOfALargeRoomsTableTakesAtMostFourTimesItsSize) {
    const std::string json = ExportedRooms();
    ASSERT_GT(json.size(), 12u << 20);
    const std::string table = dir.Write("t.json", json).toStdString();
    const ProgramRun run = RunProgram(dir, {"apply", definition, rom, table});
    ASSERT_EQ(run.status, 0);
    EXPECT_LE(run.peakMiB - baseline, 4 * double(json.size()) / kMiB)
        << "baseline " << baseline << " MiB";
}

// A table with one room too many is refused on its count, before any room
// is decoded: the text and the ROM, little more.
TEST_F(CliMemoryTest, ApplyRefusesAWrongRoomCountBeforeDecoding) {
    std::string json = ExportedRooms();
    const std::size_t lastRoom = json.rfind("\n{\"cells\"");
    ASSERT_NE(lastRoom, std::string::npos);
    const std::string room = json.substr(lastRoom + 1, json.rfind('}') - lastRoom - 2);
    json.insert(lastRoom + 1, room + ",\n");
    const std::string table = dir.Write("t.json", json).toStdString();
    const ProgramRun run = RunProgram(dir, {"apply", definition, rom, table});
    ASSERT_EQ(run.status, 2);
    EXPECT_LE(run.peakMiB - baseline, (1.5 * double(json.size()) + romBytes) / kMiB)
        << "baseline " << baseline << " MiB";
}

// The rooms go out as they are made, to standard output and into a file
// alike: neither holds the text.
TEST_F(CliMemoryTest, RoomsExportIsNotHeldBeyondItsText) {
    const double text = double(ExportedRooms().size());
    const ProgramRun piped =
        RunProgram(dir, {"export", definition, rom, "--rooms", "--format", "json"});
    ASSERT_EQ(piped.status, 0);
    EXPECT_LE(piped.peakMiB - baseline, 2 * romBytes / kMiB + 8);
    const std::string out = dir.Path(QStringLiteral("rooms.json")).toStdString();
    const ProgramRun filed =
        RunProgram(dir, {"export", definition, rom, "--rooms", "--format", "json", "-o", out});
    ASSERT_EQ(filed.status, 0);
    EXPECT_LE(filed.peakMiB - baseline, 2 * romBytes / kMiB + 8)
        << "text " << text / kMiB << " MiB";
}

// A drawing is held once beside its PNG bytes, and an enlarged one not at
// all, since rows are enlarged as they are written: a room of about 16 M
// pixels (64 MiB as 32-bit pixels) drawn at scale 1, and the 128×128 pattern
// table enlarged 32 times.
TEST_F(CliMemoryTest, RenderHoldsOneImageBesideThePng) {
    const std::string out = dir.Path(QStringLiteral("out.png")).toStdString();
    const struct {
        const char* name;
        std::vector<std::string> options;
        double pixels;
    } cases[] = {
        {"room", {"--room", "0", out}, 4080.0 * 4080.0},
        {"pattern table", {"--pattern-table", out, "--scale", "32"}, 128.0 * 128.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"render", definition, rom};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = RunProgram(dir, arguments);
        ASSERT_EQ(run.status, 0);
        const double png = double(ReadFileBytes(QString::fromStdString(out)).size());
        EXPECT_LE(run.peakMiB - baseline, (4 * c.pixels + 1.25 * png + 2 * romBytes) / kMiB + 16)
            << "PNG " << png / kMiB << " MiB";
    }
}

} // namespace
} // namespace quelmo::testing
