// SPDX-License-Identifier: GPL-3.0-or-later
// quelmo-cli find: where the ROM holds a sequence of bytes.
#include "cli/CliCommands.h"

#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <QFileInfo>

#include "cli/Cli.h"
#include "cli/CliSupport.h"
#include "definitions/CpuMapping.h"
#include "definitions/Error.h"
#include "export/TableExport.h"
#include "render/HoverText.h"
#include "rom/FindBytes.h"
#include "rom/INesHeader.h"

namespace quelmo {

std::string FindHelp() {
    return "Usage: quelmo-cli find ROM TEXT [--json]\n"
           "\n"
           "Prints where the ROM holds the bytes TEXT writes: its file position, PRG\n"
           "offset and CPU address, \"ROM $2B51 (PRG $2B41, CPU $AB41)\", one line each.\n"
           "TEXT is hex bytes (\"00 0B 0B 03\"), .byte or .db lines, or a C array\n"
           "(\"{ 0, 11, 0x0B }\"), as pasted from the source; ?? matches any byte, and\n"
           "- reads TEXT from standard input. Exit status 1 when there is no match.\n"
           "\n"
           "Options:\n"
           "  --json         print {\"bytes\":..,\"count\":..,\"matches\":[{\"position\":..,\n"
           "                 \"prg\":..,\"cpu\":..}]}\n"
           "  -h, --help     show this help\n"
           "  -v, --version  show the version\n";
}

// At most this many matches are listed; the count says how many there are.
constexpr std::size_t kListedMatches = 1000;

int FindBytes(const QCommandLineParser& parser, const QStringList& files, std::ostream& out) {
    RomImage rom;
    LoadRomFile(QFileInfo(files[0]).absoluteFilePath(), rom);
    std::string text = files[1].toStdString();
    if (text == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        if (text.size() > kMaxPatternBytes * 16)
            throw QuelmoError("The text to find is too long; look for fewer bytes.");
    }
    const BytePattern pattern = ParseBytePattern(text);
    std::size_t total = 0;
    const std::vector<std::int64_t> found = FindPattern(rom, pattern, kListedMatches, &total);
    const std::optional<INesHeader> header = ReadINesHeader(rom);
    std::optional<CpuMapping> mapping;
    if (header && DefaultPrgBankKiB(PrgLayoutOf(*header)))
        mapping = MakeCpuMapping(PrgLayoutOf(*header), std::nullopt);
    if (parser.isSet(QStringLiteral("json"))) {
        std::string json = "{\"bytes\":" + std::to_string(pattern.size()) +
                           ",\"count\":" + std::to_string(total) + ",\"matches\":[";
        for (std::size_t i = 0; i < found.size(); ++i) {
            std::optional<std::int64_t> prg;
            std::optional<std::string> cpu;
            if (header) {
                const auto where = LocateInINes(*header, found[i]);
                if (where && where->area == INesOffset::Area::Prg) {
                    prg = where->offset;
                    if (mapping)
                        cpu = mapping->CpuText(where->offset);
                }
            }
            json += (i ? ",\n  " : "\n  ") + std::string("{\"position\":") +
                    std::to_string(found[i]) + ",\"prg\":" + JsonOrNull(prg) +
                    ",\"cpu\":" + (cpu ? JsonQuoted(*cpu) : std::string("null")) + "}";
        }
        out << json << (found.empty() ? "]" : "\n]") << "}\n";
    } else {
        for (const std::int64_t position : found)
            out << RomPositionText(position, rom).toStdString() << "\n";
        if (total > found.size())
            out << "... and " << (total - found.size()) << " more\n";
    }
    return total > 0 ? kExitOk : kExitFindings;
}

} // namespace quelmo
