// SPDX-License-Identifier: GPL-3.0-or-later
// quelmo-cli patch: IPS and BPS patches made, applied and described.
#include "cli/CliCommands.h"

#include <cstdio>
#include <string>

#include <QFileInfo>

#include "cli/Cli.h"
#include "cli/CliSupport.h"
#include "definitions/AtomicFile.h"
#include "patch/Patch.h"

namespace quelmo {

std::string PatchHelp() {
    return "Usage: quelmo-cli patch create ORIGINAL MODIFIED -o OUT.ips|OUT.bps\n"
           "       quelmo-cli patch apply ROM PATCH [-o OUT]\n"
           "       quelmo-cli patch info PATCH\n"
           "\n"
           "create writes what turns the file ORIGINAL into MODIFIED as an IPS or a BPS\n"
           "patch, as the name OUT ends. IPS reaches only the first 16 MiB.\n"
           "\n"
           "apply applies the IPS or BPS patch PATCH to ROM and saves ROM in place, or\n"
           "writes the result to OUT. A patch that is damaged, truncated, reaches outside\n"
           "either file, or (BPS) is for a ROM of another CRC-32 is refused, and nothing\n"
           "is written.\n"
           "\n"
           "info prints the format, the count of records (BPS: actions), the sizes and,\n"
           "for BPS, the three CRC-32s and the metadata.\n"
           "\n"
           "Options:\n"
           "  -o, --output OUT  the file to write\n"
           "  -h, --help        show this help\n"
           "  -v, --version     show the version\n"
           "\n"
           "Exit status: 0 done, 2 failure or refusal.\n";
}

int CreatePatchFile(const QCommandLineParser& parser, const QStringList& files, std::ostream&) {
    const QString output = parser.value(QStringLiteral("output"));
    if (output.isEmpty())
        Usage("expected -o OUT.ips or -o OUT.bps.");
    const std::optional<PatchFormat> format = PatchFormatOfName(output);
    if (!format)
        Usage("the patch's name must end in .ips or .bps, not '" + output.toStdString() + "'.");
    RefuseInputAsOutput(output, {{files[0], "original"}, {files[1], "modified file"}});
    const RomImage original = ReadRom(files[0]);
    const RomImage modified = ReadRom(files[1]);
    const PatchBytes patch = CreatePatch(*format, original, modified);
    ReplaceFileAtomically(output, reinterpret_cast<const char*>(patch.data()), patch.size());
    return kExitOk;
}

int ApplyPatchFile(const QCommandLineParser& parser, const QStringList& files, std::ostream&) {
    const QString output = parser.isSet(QStringLiteral("output"))
                               ? parser.value(QStringLiteral("output"))
                               : QFileInfo(files[0]).absoluteFilePath();
    RefuseInputAsOutput(output, {{files[1], "patch"}});
    const RomImage rom = ReadRom(files[0]);
    const PatchBytes patch = ReadPatchFile(files[1]);
    const RomImage result = ApplyPatch(patch, rom);
    SaveRomFile(output, result);
    return kExitOk;
}

int PrintPatchInfo(const QCommandLineParser&, const QStringList& files, std::ostream& out) {
    const PatchInfo info = ReadPatchInfo(ReadPatchFile(files[0]));
    auto bytes = [](std::uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); };
    auto hex = [](std::uint32_t crc) {
        char text[9];
        std::snprintf(text, sizeof text, "%08X", unsigned(crc));
        return std::string(text);
    };
    out << "format: " << PatchFormatName(info.format) << "\n";
    if (info.format == PatchFormat::Ips) {
        out << "records: " << info.records << " (" << info.rleRecords << " RLE)\n"
            << "patch size: " << bytes(info.patchBytes) << "\n"
            << "writes up to: " << bytes(info.reach) << "\n";
        if (info.truncation)
            out << "cuts the file to: " << bytes(*info.truncation) << "\n";
        return kExitOk;
    }
    out << "actions: " << info.records << "\n"
        << "patch size: " << bytes(info.patchBytes) << "\n"
        << "source size: " << bytes(info.sourceBytes) << "\n"
        << "target size: " << bytes(info.targetBytes) << "\n"
        << "source CRC-32: " << hex(info.sourceCrc) << "\n"
        << "target CRC-32: " << hex(info.targetCrc) << "\n"
        << "patch CRC-32: " << hex(info.patchCrc) << "\n"
        << "metadata: " << (info.metadata.empty() ? std::string("none") : Shown(info.metadata))
        << "\n";
    return kExitOk;
}

} // namespace quelmo
