// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/Positions.h"

#include <QDir>

#include "definitions/Notation.h"

namespace quelmo {

namespace {

// Turns a key's cpu: or label: text into a position in the ROM file. ParsePositionNotation only
// splits the text into its parts; FilePosition then takes them through the CPU mapping and, for a
// label, the label table, to a PRG offset, and adds the start of PRG. The mapping and the table
// are built on demand and kept in the resolver, so later keys reuse them. Failures raised here are
// PositionErrors, whose problem code tells them apart.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           SameTextIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string Quoted(std::string_view keyName, std::string_view text) {
    return std::string(keyName) + "=" + std::string(text);
}

// One to 8 hex digits as a non-negative number. ParseHexValue gives a signed 32-bit value, so the
// cast through uint32 turns FFFFFFFF into 4294967295 instead of -1. The length test also refuses
// padded forms such as 000000001, which ParseHexValue alone would take.
std::optional<std::int64_t> Hex(std::string_view text) {
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    const auto value = ParseHexValue(text);
    if (!value)
        return std::nullopt;
    return std::int64_t(std::uint32_t(*value));
}

} // namespace

bool IsPositionNotation(std::string_view text) {
    return StartsWithIgnoringCase(text, "cpu:") || StartsWithIgnoringCase(text, "label:");
}

// The text must already satisfy IsPositionNotation: whatever does not start with cpu: is taken as
// a label, and its first six characters are dropped unchecked.
PositionNotation ParsePositionNotation(std::string_view keyName, std::string_view text) {
    PositionNotation notation;
    auto malformed = [&](const char* fix) {
        return PositionError(PositionProblem::Malformed,
                             Quoted(keyName, text) + " is no position: " + fix);
    };
    if (StartsWithIgnoringCase(text, "cpu:")) {
        std::string_view rest = text.substr(4);
        const std::size_t colon = rest.find(':');
        if (colon != std::string_view::npos) {
            // The bank follows the INI integer notation while the address is bare hex: in
            // cpu:10:8000 the bank is ten, and cpu:$10:8000 means bank 16. A further colon stays
            // in the rest and fails as an address.
            const auto bank = ParseIntegerValue(rest.substr(0, colon));
            if (!bank || *bank < 0 || rest.substr(0, colon).empty())
                throw malformed("write cpu:ADDRESS or cpu:BANK:ADDRESS, the address in hex and "
                                "the bank a number, as cpu:3:AB41");
            notation.bank = *bank;
            rest = rest.substr(colon + 1);
        }
        const auto address = Hex(rest);
        if (!address)
            throw malformed("write cpu:ADDRESS or cpu:BANK:ADDRESS, the address in hex, as "
                            "cpu:AB41");
        notation.address = *address;
        return notation;
    }
    notation.kind = PositionNotation::Kind::Label;
    std::string_view rest = text.substr(6);
    // The first + or - ends the name, so a label whose name contains either can't be written here.
    // label:name+10 gives offset 16 and label:name-10 gives -16.
    const std::size_t sign = rest.find_first_of("+-");
    if (sign != std::string_view::npos) {
        const auto offset = Hex(rest.substr(sign + 1));
        if (!offset)
            throw malformed("write label:NAME, label:NAME+N or label:NAME-N, N in hex");
        notation.offset = rest[sign] == '-' ? -*offset : *offset;
        rest = rest.substr(0, sign);
    }
    rest = TrimControl(rest);
    if (rest.empty() || rest.size() > kMaxLabelNameBytes)
        throw malformed("write label:NAME with a name of the labels files");
    notation.label = std::string(rest);
    return notation;
}

PositionResolver::PositionResolver(PositionSource source, std::string labels,
                                   std::optional<std::int32_t> prgBankSize)
    : source_(std::move(source)), labelsValue_(std::move(labels)), prgBankSize_(prgBankSize) {}

const CpuMapping& PositionResolver::Mapping() {
    // Only a success is kept; after a failure the next call tries again and raises again.
    if (!mapping_) {
        if (!source_.rom)
            throw PositionError(PositionProblem::NoMapping,
                                "CPU addresses and labels need a ROM with an iNES header: open "
                                "one, or write file positions in hex");
        try {
            // The error is raised anew with the same text, so that callers can read a problem code
            // from it.
            mapping_ = MakeCpuMapping(*source_.rom, prgBankSize_);
        } catch (const QuelmoError& error) {
            throw PositionError(PositionProblem::NoMapping, error.what());
        }
    }
    return *mapping_;
}

const LabelTable& PositionResolver::Labels() {
    if (!labels_) {
        // Filled locally and stored only once all files are read, so a file that fails never
        // leaves a partial table behind. An empty Labels value yields an empty table.
        LabelTable table;
        const QDir directory(source_.directory.isEmpty() ? QStringLiteral(".") : source_.directory);
        for (const QString& part :
             QString::fromStdString(labelsValue_).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString name = part.trimmed();
            if (name.isEmpty())
                continue;
            try {
                // filePath leaves an absolute name as it is and puts others under the folder.
                table.AddFile(directory.filePath(name));
            } catch (const QuelmoError& error) {
                throw PositionError(PositionProblem::Labels,
                                    std::string(error.what()) +
                                        ": Labels in [General] names the files beside the "
                                        "definition, separated by ;");
            }
        }
        labels_ = std::move(table);
    }
    return *labels_;
}

std::int64_t PositionResolver::FilePosition(std::string_view keyName, std::string_view text) {
    const PositionNotation notation = ParsePositionNotation(keyName, text);
    const std::string where = Quoted(keyName, text) + ": ";
    // Asked for before the labels, so without a usable ROM the error is NoMapping, even for an
    // unknown label.
    const CpuMapping& mapping = Mapping();
    std::int64_t address = notation.address;
    std::optional<std::int64_t> bank = notation.bank;
    std::optional<std::int64_t> prgOffset;
    if (notation.kind == PositionNotation::Kind::Label) {
        const LabelTable& labels = Labels();
        const Label* label = labels.Find(notation.label);
        if (!label) {
            std::string why = where + "no label " + notation.label;
            if (labelsValue_.empty())
                why += ", as [General] names no labels files: add Labels=FILE";
            else if (const auto nearest = labels.Nearest(notation.label))
                why += " in " + labelsValue_ + "; did you mean " + *nearest + "?";
            else
                why += " in " + labelsValue_ + ": check the name, or add its file to Labels";
            throw PositionError(PositionProblem::UnknownLabel, why);
        }
        // A PRG label already states its offset and bypasses ResolveCpu; other labels go on as a
        // CPU address with the label's own bank.
        if (label->space == Label::Space::Prg) {
            if (label->value >= mapping.layout.prgBytes)
                throw PositionError(PositionProblem::OutsidePrg,
                                    where + "label " + label->name + " is PRG $" +
                                        HexText(std::uint32_t(label->value), 4) +
                                        ", past the end of PRG ROM");
            prgOffset = label->value;
        }
        address = label->value;
        bank = label->bank;
    }
    if (!prgOffset) {
        const CpuResolution resolved = ResolveCpu(mapping, address, bank);
        if (!resolved.prgOffset)
            throw PositionError(resolved.problem == CpuResolution::Problem::Ambiguous
                                    ? PositionProblem::Ambiguous
                                    : PositionProblem::OutsidePrg,
                                where + resolved.why);
        prgOffset = resolved.prgOffset;
    }
    // The notation's offset is added to the file position, not to the CPU address, so it takes no
    // part in choosing the bank. With prgStart 16, PRG offset 256 and +10, the result is 16 + 256
    // + 16 = 288.
    const std::int64_t position = mapping.layout.prgStart + *prgOffset + notation.offset;
    // Keeps the result within the non-negative signed 32-bit range.
    if (position < 0 || position > 0x7FFFFFFF)
        throw PositionError(PositionProblem::OutsidePrg,
                            where + "the offset takes the position outside the file");
    return position;
}

} // namespace quelmo
