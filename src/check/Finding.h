// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelmo {

enum class Severity { Error, Warning };

// "error" or "warning".
const char* SeverityName(Severity severity);

// Every code the check gives, with its severity and what it means: the one
// list that the check, docs/definition-format.md and quelmo-cli(1) share (a
// test holds both documents to it). Codes are stable: tools match on them.
#define QUELMO_FINDING_CODES(X)                                                                    \
    X(UnknownKey, "unknown-key", Warning, "a key no reader reads ([General], level sections)")     \
    X(UnknownSection, "unknown-section", Warning, "a section no reader reads")                     \
    X(MalformedValue, "malformed-value", Error,                                                    \
      "a value that stops the load or silently gives the key's default")                           \
    X(NoEffect, "no-effect", Warning, "LoadColumnsFirst, DisableLightBulb or Format set")          \
    X(NoTableLocation, "no-table-location", Warning,                                               \
      "a level section without TSADataLocation: its table starts at 0")                            \
    X(CellOutsideFile, "cell-outside-file", Error, "cells of a table outside the image")           \
    X(PieceOutsideFile, "piece-outside-file", Error,                                               \
      "a pattern-table piece partly or wholly outside the image")                                  \
    X(BlocksOverlap, "blocks-overlap", Warning, "two blocks of a table sharing a ROM byte")        \
    X(TableInChr, "table-in-chr", Warning, "cells in the iNES header's CHR ROM area")              \
    X(PatternNotInChr, "pattern-not-in-chr", Warning,                                              \
      "with CHR ROM, a piece not inside that area")                                                \
    X(RomMismatch, "rom-mismatch", Warning, "RomCRC32 is not the CRC-32 of the image")             \
    X(NoInesHeader, "no-ines-header", Warning, "the image does not start with \"NES\" 1Ah")        \
    X(SizeMismatch, "size-mismatch", Warning, "the header's sizes do not add up to the image's")   \
    X(AttributeOutsideFile, "attribute-outside-file", Error,                                       \
      "blocks' attribute bytes outside the image")                                                 \
    X(PaletteOutsideFile, "palette-outside-file", Error,                                           \
      "the game's 16 colour numbers partly or wholly outside the image")                           \
    X(AttributeOnCells, "attribute-on-cells", Warning, "attribute bytes on cells of the table")    \
    X(PaletteOnCells, "palette-on-cells", Warning,                                                 \
      "the game's colour numbers on cells or attribute bytes of the table")                        \
    X(NotAColour, "not-a-colour", Warning, "a game colour byte above $3F")                         \
    X(RoomOutsideFile, "room-outside-file", Error, "room cells outside the image")                 \
    X(RoomBlockOutOfRange, "room-block-out-of-range", Warning,                                     \
      "room cells naming a block at or above the block count")                                     \
    X(RoomsOnBlocks, "rooms-on-blocks", Warning,                                                   \
      "room cells on cells or attribute bytes of the table")                                       \
    X(CapExceeded, "cap-exceeded", Error, "a count beyond Quelmo's limits")                        \
    X(UnknownLabel, "unknown-label", Error,                                                        \
      "a label: position naming no label of the Labels files")                                     \
    X(AddressOutsidePrg, "address-outside-prg", Error,                                             \
      "a cpu: or label: position that is not in PRG ROM")                                          \
    X(AmbiguousAddress, "ambiguous-address", Error,                                                \
      "a CPU address in a switchable bank, written without its bank")                              \
    X(NoCpuMapping, "no-cpu-mapping", Error,                                                       \
      "cpu: or label: positions, but no iNES header or a mapper that needs PrgBankSize")           \
    X(LabelsFile, "labels-file", Error, "a file named by Labels that cannot be read")              \
    X(LabelLinesSkipped, "label-lines-skipped", Warning,                                           \
      "lines of a labels file that are no label of its format")                                    \
    X(CheckTruncated, "check-truncated", Warning,                                                  \
      "the check's overall bound was reached: the levels after it were not checked")

enum class FindingCode {
#define QUELMO_FINDING_CODE_ENUM(id, name, severity, meaning) id,
    QUELMO_FINDING_CODES(QUELMO_FINDING_CODE_ENUM)
#undef QUELMO_FINDING_CODE_ENUM
};

struct FindingCodeRow {
    FindingCode code;
    std::string_view name;
    Severity severity;
    std::string_view meaning;
};

// The codes in the order the guide lists them.
inline constexpr FindingCodeRow kFindingCodes[] = {
#define QUELMO_FINDING_CODE_ROW(id, name, severity, meaning)                                       \
    {FindingCode::id, name, Severity::severity, meaning},
    QUELMO_FINDING_CODES(QUELMO_FINDING_CODE_ROW)
#undef QUELMO_FINDING_CODE_ROW
};

constexpr const FindingCodeRow& RowOf(FindingCode code) {
    return kFindingCodes[static_cast<std::size_t>(code)];
}

// "unknown-key".
constexpr std::string_view CodeName(FindingCode code) {
    return RowOf(code).name;
}

// Where a finding points: a line of the definition file (its section and
// key), or a byte of the ROM image, or both, or nothing at all.
struct FindingPlace {
    std::string section; // as written in the file, without brackets; may be empty
    std::string key;     // as written in the file; may be empty
    int line = 0;        // 1-based line of the definition file; 0 when none
    std::optional<std::int64_t> romPosition; // a file position of the ROM image

    bool operator==(const FindingPlace&) const = default;
};

// One thing the definition check found.
struct Finding {
    Severity severity = Severity::Warning;
    std::string code; // stable, such as "unknown-key"
    // The level the finding is about; none for [General], the ROM header and
    // definitions without levels.
    std::optional<std::int32_t> level;
    FindingPlace place;
    std::string message; // one sentence for people, ending in a full stop

    bool operator==(const Finding&) const = default;
};

// The place for people, such as "line 7", "[Level1] line 7", "ROM $8010" or
// "line 7, ROM $8010"; empty when the place is empty. A section is named only
// when there is a line.
std::string PlaceText(const FindingPlace& place);

} // namespace quelmo
