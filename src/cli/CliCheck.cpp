// SPDX-License-Identifier: GPL-3.0-or-later
// quelmo-cli check: the definition checked against the ROM, its findings printed.
#include "cli/CliCommands.h"

#include <memory>
#include <string>
#include <vector>

#include <QFileInfo>

#include "check/DefinitionCheck.h"
#include "cli/Cli.h"
#include "cli/CliSupport.h"
#include "definitions/Error.h"
#include "export/TableExport.h"
#include "rom/Crc32.h"
#include "rom/INesHeader.h"

namespace quelmo {

std::string CheckHelp() {
    return "Usage: quelmo-cli check DEF ROM [--json] [--write-crc]\n"
           "\n"
           "Lists what the definition DEF gets wrong about itself and the ROM image ROM,\n"
           "one finding a line: LEVEL:SEVERITY:CODE: sentence, where LEVEL is - when the\n"
           "finding concerns no level.\n"
           "\n"
           "Options:\n"
           "  --json         print {\"findings\": [...], \"header\": {...} or null}\n"
           "  --write-crc    first set RomCRC32 in DEF's [General] to the CRC-32 of ROM,\n"
           "                 changing nothing else in the file\n"
           "  -h, --help     show this help\n"
           "  -v, --version  show the version\n"
           "\n"
           "Exit status: 0 no errors (warnings allowed), 1 errors, 2 failure.\n";
}

namespace {

std::string FindingLine(const Finding& f) {
    std::string line = (f.level ? std::to_string(*f.level) : std::string("-")) + ":" +
                       SeverityName(f.severity) + ":" + f.code + ": ";
    if (f.place.line > 0)
        line += "line " + std::to_string(f.place.line) + ": ";
    return line + Shown(f.message) + "\n";
}

// Written by hand, as the json table export is, so the members keep the order
// the guide lists them in (a QJsonObject would sort them).
std::string FindingJson(const Finding& f) {
    auto textOrNull = [](const std::string& text) {
        return text.empty() ? std::string("null") : JsonQuoted(Shown(text));
    };
    return "{\"level\":" + JsonOrNull(f.level) +
           ",\"severity\":" + JsonQuoted(SeverityName(f.severity)) +
           ",\"code\":" + JsonQuoted(f.code) + ",\"message\":" + JsonQuoted(Shown(f.message)) +
           ",\"section\":" + textOrNull(f.place.section) + ",\"key\":" + textOrNull(f.place.key) +
           ",\"line\":" + (f.place.line > 0 ? std::to_string(f.place.line) : std::string("null")) +
           ",\"position\":" + JsonOrNull(f.place.romPosition) + "}";
}

// The file position each cpu: or label: value resolved to, as a json list;
// empty when the definition has none, whose output is then as it was.
std::string NotatedPositionsJson(const QString& definition, const RomImage& rom) {
    const MemIniFile ini = MemIniFile::FromFile(definition);
    TSADataFileStr def;
    LoadDefinition(ini, def, DefinitionReading::Lenient);
    if (!def.UsesRomPositions)
        return {};
    std::string text = ", \"positions\": [";
    const std::vector<NotatedPosition> positions =
        NotatedPositions(ini, def, QFileInfo(definition).absolutePath(), rom);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const NotatedPosition& p = positions[i];
        text += (i ? ",\n  " : "\n  ") + std::string("{\"level\":") + JsonOrNull(p.level) +
                ",\"section\":" + JsonQuoted(Shown(p.section)) +
                ",\"key\":" + JsonQuoted(Shown(p.key)) + ",\"line\":" + std::to_string(p.line) +
                ",\"value\":" + JsonQuoted(Shown(p.value)) +
                ",\"position\":" + JsonOrNull(p.position) + "}";
    }
    return text + (positions.empty() ? "]" : "\n]");
}

void PrintFindings(const QCommandLineParser& parser, const std::vector<Finding>& findings,
                   const RomImage& rom, std::ostream& out, const QString& definition) {
    if (parser.isSet(QStringLiteral("json"))) {
        std::string text = "{\"findings\": [";
        for (std::size_t i = 0; i < findings.size(); ++i)
            text += (i ? ",\n  " : "\n  ") + FindingJson(findings[i]);
        text += findings.empty() ? "]" : "\n]";
        const std::optional<INesHeader> header = ReadINesHeader(rom);
        text += ", \"header\": ";
        text += header ? "{\"prg_bytes\":" + std::to_string(header->prgBytes) +
                             ",\"chr_bytes\":" + std::to_string(header->chrBytes) +
                             ",\"mapper\":" + std::to_string(header->mapper) +
                             ",\"trainer\":" + (header->trainer ? "true" : "false") + "}"
                       : std::string("null");
        text += NotatedPositionsJson(definition, rom);
        out << text << "}\n";
    } else {
        for (const Finding& finding : findings)
            out << FindingLine(finding);
    }
}

// Whether the definition file itself fails to load, whatever the ROM.
bool DefinitionDoesNotLoad(const QString& fileName, const RomImage& rom) {
    try {
        TSADataFileStr def;
        LoadDefinitionForRom(fileName, def, &rom);
        return false;
    } catch (const QuelmoError&) {
        return true;
    }
}

} // namespace

int Check(const QCommandLineParser& parser, const QStringList& files, std::ostream& out) {
    if (parser.isSet(QStringLiteral("write-crc"))) {
        // Written before the definition is loaded, so that it also mends a
        // malformed value; a missing definition is refused as Open would.
        if (!QFileInfo::exists(files[0]))
            RaiseCannotOpenFile(QFileInfo(files[0]).absoluteFilePath().toStdString());
        RomImage rom;
        LoadRomFile(QFileInfo(files[1]).absoluteFilePath(), rom);
        WriteRomCrc32(QFileInfo(files[0]).absoluteFilePath(), RomCrc32(rom));
    }
    std::unique_ptr<QuelmoDocument> document;
    try {
        document = Open(files[0], files[1]);
    } catch (const QuelmoError&) {
        // A definition that does not load is checked from its text, so that
        // every malformed value is named with its line and its fix. When the
        // check finds no error to show for it, the load's own error stands.
        const QString definition = QFileInfo(files[0]).absoluteFilePath();
        RomImage rom;
        LoadRomFile(QFileInfo(files[1]).absoluteFilePath(), rom);
        if (!DefinitionDoesNotLoad(definition, rom))
            throw;
        const std::vector<Finding> findings = CheckUnloadableDefinitionFile(definition, &rom);
        if (CountFindings(findings).errors == 0)
            throw;
        PrintFindings(parser, findings, rom, out, definition);
        return kExitFindings;
    }
    const std::vector<Finding> findings = CheckDefinitionFile(
        document->DefinitionFileName(), document->TSADataFile(), document->RomData());
    PrintFindings(parser, findings, document->RomData(), out, document->DefinitionFileName());
    return CountFindings(findings).errors > 0 ? kExitFindings : kExitOk;
}

} // namespace quelmo
