// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <QString>

class QMimeData;

namespace quelmo {

// One block as Copy Block takes it: its cells row by row and, where the table
// has attribute bytes, its attribute byte.
struct BlockClip {
    int rows = 0;
    int columns = 0;
    std::vector<std::uint8_t> cells; // rows * columns, row by row
    std::optional<std::uint8_t> attribute;
    bool operator==(const BlockClip&) const = default;
};

// Quelmo's own clipboard type: a version byte, rows, columns, whether an
// attribute follows, the attribute (0 without one), then the cells.
inline constexpr const char* kBlockMimeType = "application/x-quelmo-block";

// The clip as text: one line per row of two-digit upper-case hex tile
// numbers separated by spaces ("85 86\n95 96").
[[nodiscard]] QString BlockClipText(const BlockClip& clip);

// Both forms of the clip, for the clipboard.
[[nodiscard]] std::unique_ptr<QMimeData> BlockMimeData(const BlockClip& clip);

// Reads text of `rows` lines of `columns` tile numbers each. Blank lines,
// spaces and commas between numbers, a "$" or "0x" before a number, an
// assembler's byte directive (.byte, .db, db, .dc.b) at the start of a line
// and a ";" comment at its end are let through, as hex editors and
// disassemblies write them. Numbers are one or two hex digits. Anything else
// gives nothing.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ParseBlockText(const QString& text, int rows,
                                                                      int columns);

// The block on the clipboard for a table of `rows` x `columns` blocks:
// Quelmo's own form when it holds a block of that shape, else the text.
// Otherwise the refusal for the status bar, which names the shape expected.
[[nodiscard]] std::variant<BlockClip, QString> ReadBlockClip(const QMimeData* data, int rows,
                                                             int columns);

} // namespace quelmo
