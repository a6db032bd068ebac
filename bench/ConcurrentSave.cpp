// SPDX-License-Identifier: GPL-3.0-or-later
// Another program writes the ROM while Quelmo saves it: does its byte stay?
// Each run edits a cell, starts a writer that waits a random time within
// about one save and then changes one byte elsewhere, saves, and looks at
// the file. Run: quelmo_concurrent_save [RUNS [MIB [FOLDER]]]; the folder
// defaults to a scratch folder in TMPDIR.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

#include "editor/QuelmoDocument.h"

namespace {

using quelmo::QuelmoDocument;
using quelmo::SaveOutcome;

enum class Writer { InPlace, ByRename };

struct Mode {
    const char* name;
    bool hardLinked; // the ROM has a second name, so Quelmo writes it in place
    Writer writer;
};

std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

void Fill(const QString& path, long size) {
    std::string rom(std::size_t(size), '\0');
    for (std::size_t i = 0; i < rom.size(); ++i)
        rom[i] = char((i * 13 + (i >> 9)) & 0xFF);
    // In place, so that a second name stays.
    const int fd = ::open(Native(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, rom.data(), rom.size()) != ssize_t(rom.size()) || ::close(fd) != 0) {
        std::perror("cannot write the ROM");
        std::exit(1);
    }
}

char ByteAt(const QString& path, long at) {
    char byte = 0;
    const int fd = ::open(Native(path).c_str(), O_RDONLY);
    if (fd < 0 || ::pread(fd, &byte, 1, at) != 1)
        std::perror("cannot read the ROM");
    ::close(fd);
    return byte;
}

void WriteInPlace(const QString& path, long at, char byte) {
    const int fd = ::open(Native(path).c_str(), O_WRONLY);
    if (fd < 0 || ::pwrite(fd, &byte, 1, at) != 1)
        std::perror("the writer cannot write");
    ::close(fd);
}

// As an editor that saves by a rename does: the whole file read, changed,
// written beside it and renamed over it.
void WriteByRename(const QString& path, long at, char byte) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    file.close();
    bytes[qsizetype(at)] = byte;
    const QString fresh = path + QStringLiteral(".writer");
    QFile out(fresh);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return;
    out.close();
    ::rename(Native(fresh).c_str(), Native(path).c_str());
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 100;
    const long size = (argc > 2 ? std::atol(argv[2]) : 64) * 1024 * 1024;
    QTemporaryDir scratch(argc > 3 ? QString::fromLocal8Bit(argv[3]) + QStringLiteral("/XXXXXX")
                                   : QDir::tempPath() + QStringLiteral("/quelmo-save-XXXXXX"));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "no scratch folder\n");
        return 1;
    }
    const QString definition = scratch.filePath(QStringLiteral("game.ini"));
    {
        QFile file(definition);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("[General]\nTSADataHeight=2\nTSADataWidth=2\nPatternTableLocation=1000\n"
                   "TSADataLocation=10\nNumberOfBlocksToLoad=16\n");
    }
    const Mode modes[] = {{"in place", false, Writer::InPlace},
                          {"by rename", false, Writer::ByRename},
                          {"hard-linked, in place", true, Writer::InPlace}};
    std::printf("%d runs of each, %ld MiB ROM, in %s\n", runs, size >> 20,
                qPrintable(scratch.path()));
    std::printf("%-24s %12s %12s %12s %10s\n", "the other program writes", "writes lost",
                "edits lost", "saves asked", "save ms");
    for (const Mode& mode : modes) {
        const QString rom = scratch.filePath(QStringLiteral("game.nes"));
        const QString alias = scratch.filePath(QStringLiteral("alias.nes"));
        QFile::remove(rom);
        QFile::remove(alias);
        Fill(rom, size);
        if (mode.hardLinked && ::link(Native(rom).c_str(), Native(alias).c_str()) != 0) {
            std::perror("cannot link the ROM");
            return 1;
        }

        QuelmoDocument doc;
        doc.OpenDefinition(definition);
        doc.OpenRom(rom);
        std::minstd_rand random(7);
        // One save alone, for how long the writer may wait.
        doc.SelectTile(1);
        doc.SetCell(0, 0);
        auto start = std::chrono::steady_clock::now();
        (void)doc.SaveRom();
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();

        int writesLost = 0, editsLost = 0, asked = 0;
        double totalMs = 0;
        for (int run = 0; run < runs; ++run) {
            doc.ReloadRom();
            const int tile = 2 + run % 200;
            doc.SelectTile(tile);
            doc.SetCell(0, 0); // the byte at $10
            const long at = 0x2000 + long(random() % std::uint64_t(size - 0x2000));
            const char byte = char(~ByteAt(rom, at));
            const auto wait = std::chrono::microseconds(random() % std::uint64_t(took * 6 / 5 + 1));
            std::thread writer([&] {
                std::this_thread::sleep_for(wait);
                if (mode.writer == Writer::InPlace)
                    WriteInPlace(rom, at, byte);
                else
                    WriteByRename(rom, at, byte);
            });
            start = std::chrono::steady_clock::now();
            const SaveOutcome outcome = doc.SaveRom();
            totalMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            writer.join();
            if (outcome == SaveOutcome::ChangedOnDisk) {
                ++asked;
                continue;
            }
            if (ByteAt(rom, at) != byte)
                ++writesLost;
            if (ByteAt(rom, 0x10) != char(tile))
                ++editsLost;
        }
        std::printf("%-24s %8d/%-3d %8d/%-3d %8d/%-3d %10.1f\n", mode.name, writesLost, runs,
                    editsLost, runs, asked, runs, totalMs / runs);
        std::fflush(stdout);
    }
    return 0;
}
