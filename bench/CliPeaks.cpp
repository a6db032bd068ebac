// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliPeaks.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "cli/Cli.h"
#include "Games.h"
#include "WorstCases.h"

namespace quelmo::bench {
namespace {

constexpr int kRooms = 230;           // of 255 x 255 cells: 15 M cells
constexpr int kRoomCells = 255 * 255; // of 100..255, so that most take 3 digits
// A double, so that sizes divided by it keep their fractions.
constexpr double kMiB = 1024.0 * 1024.0;

double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median peak of `runs` fresh `self --peak-cli arguments...`, in MiB.
double PeakOf(const char* self, const QStringList& arguments, int runs) {
    // The child is this same program: main sees --peak-cli and hands over to CliPeakChild, which
    // takes the rest as the tool's arguments.
    std::string command = "'" + std::string(self) + "' --peak-cli";
    for (const QString& argument : arguments)
        command += " '" + argument.toStdString() + "'";
    std::vector<double> peaks;
    for (int i = 0; i < runs; ++i) {
        FILE* child = popen(command.c_str(), "r");
        if (!child)
            continue;
        long kib = 0;
        const bool read = std::fscanf(child, "%ld", &kib) == 1;
        // The exit status doesn't matter here: CliPeakChild returns 0 even if the command was
        // refused, since the peak of a refusal is one of the wanted figures.
        pclose(child);
        if (read)
            peaks.push_back(double(kib) / 1024.0);
    }
    return MedianOf(peaks);
}

double FileMiB(const QString& path) {
    return double(QFile(path).size()) / kMiB;
}

// The refused table: the valid one's rooms over and over, to just under
// 255 MiB, written a room at a time so that this process stays small.
bool WriteOversizedTable(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    // Relies on the exported table's layout: the first line opens the list and the second is one
    // whole room.
    const QByteArray head = in.readLine();
    QByteArray room = in.readLine();
    // Removes the separator or the bare line break, so the room can be repeated with a separator
    // written before each copy but the first.
    room.chop(room.endsWith(",\n") ? 2 : 1);
    const qint64 limit = 255LL * 1024 * 1024 - 8;
    bool ok = out.write(head) == head.size();
    // The 2 is the separator's length. The file stays below the limit, which lies 8 bytes under
    // 255 MiB, so the closing 4 bytes still fit.
    for (bool first = true; ok && out.size() + room.size() + 2 < limit; first = false)
        ok = (first || out.write(",\n") == 2) && out.write(room) == room.size();
    return ok && out.write("\n]}\n") == 4;
}

} // namespace

// Runs the command inside this process, so that its own peak is the command's. Both output streams
// go to /dev/null, which leaves stdout to the single number that PeakOf reads.
int CliPeakChild(int argc, char** argv) {
    // The tool expects its name first; the arguments proper start at argv[2], after the flag.
    QStringList arguments{QStringLiteral("quelmo-cli")};
    for (int i = 2; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    std::ofstream nowhere("/dev/null");
    RunCli(arguments, nowhere, nowhere);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

CliPeaks MeasureCliPeaks(const char* self, int runs) {
    // Deletes the directory with all files on return; by then each child has ended, because pclose
    // waits for it.
    QTemporaryDir dir;
    const QString rom = dir.filePath(QStringLiteral("rooms.nes"));
    const QString definition = dir.filePath(QStringLiteral("rooms.ini"));
    const QString table = dir.filePath(QStringLiteral("rooms.json"));
    const QString oversized = dir.filePath(QStringLiteral("oversized.json"));
    const QString exported = dir.filePath(QStringLiteral("exported.json"));
    const QString picture = dir.filePath(QStringLiteral("room.png"));
    // A 16-byte header, one 16 KiB program bank and one 8 KiB pattern bank: 0x10 + 0x4000 + 0x2000
    // = 0x6010. The rooms follow those banks.
    const qsizetype roomsAt = 0x6010;
    {
        // 16 blocks of 2 x 2, a pattern table, then the rooms.
        QByteArray bytes(roomsAt + qsizetype(kRooms) * kRoomCells, '\0');
        bytes.replace(0, 6, QByteArray("NES\x1A\x01\x01", 6));
        for (qsizetype i = 16; i < roomsAt; ++i)
            bytes[i] = char((i * 37) ^ (i >> 4));
        // The remainder is 0 to 155, so each cell is 100 to 255. The first one, at i = 24,592, is
        // 100 + (172,144 + 96) % 156 = 116.
        for (qsizetype i = roomsAt; i < bytes.size(); ++i)
            bytes[i] = char(100 + (i * 7 + i / 255) % 156);
        const QByteArray ini =
            "[General]\nGameName=Rooms\nTSADataHeight=2\nTSADataWidth=2\nTSADataLocation=10\n"
            "NumberOfBlocksToLoad=16\nPatternTableLocation=4010\nRoomLocation=" +
            QByteArray::number(qulonglong(roomsAt), 16) +
            "\nRoomWidth=255\nRoomHeight=255\nNumberOfRooms=" + QByteArray::number(kRooms) + "\n";
        // The block ends after this and frees the ROM's 15 MB before any child is started, as a
        // child's peak begins at its parent's size.
        if (!dir.isValid() || !WriteFile(rom, bytes) || !WriteFile(definition, ini))
            return {};
    }
    // Written by a child too, so that this process never holds the text.
    PeakOf(self,
           {QStringLiteral("export"), definition, rom, QStringLiteral("--rooms"),
            QStringLiteral("--format"), QStringLiteral("json"), QStringLiteral("-o"), table},
           1);
    // Needs the table the child has just exported; if that is missing, the function returns here
    // without measuring.
    if (!WriteOversizedTable(table, oversized))
        return {};

    CliPeaks peaks;
    peaks.refusedMiB = FileMiB(oversized);
    peaks.tableMiB = FileMiB(table);
    peaks.romMiB = FileMiB(rom);
    // 255 cells × 2 tiles × 8 pixels × scale 2 = 8160 pixels a side; at 4 bytes a pixel that is
    // about 254 MiB.
    peaks.imageMiB = 8160.0 * 8160.0 * 4 / kMiB;
    peaks.version = PeakOf(self, {QStringLiteral("--version")}, runs);
    peaks.refused = PeakOf(self, {QStringLiteral("apply"), definition, rom, oversized}, runs);
    peaks.applied = PeakOf(self, {QStringLiteral("apply"), definition, rom, table}, runs);
    const QStringList json{QStringLiteral("export"),
                           definition,
                           rom,
                           QStringLiteral("--rooms"),
                           QStringLiteral("--format"),
                           QStringLiteral("json")};
    peaks.exportedOut = PeakOf(self, json, runs);
    // Adds the output path to a copy, so both exports run the same command except for where the
    // text goes.
    peaks.exportedFile = PeakOf(self, QStringList(json) << QStringLiteral("-o") << exported, runs);
    peaks.rendered =
        PeakOf(self,
               {QStringLiteral("render"), definition, rom, QStringLiteral("--room"),
                QStringLiteral("0"), picture, QStringLiteral("--scale"), QStringLiteral("2")},
               runs);
    const Game& levels = WorstCaseGame(WorstCase::LevelTables);
    peaks.checkedLevels =
        PeakOf(self, {QStringLiteral("check"), levels.definition, levels.rom}, runs);
    return peaks;
}

} // namespace quelmo::bench
