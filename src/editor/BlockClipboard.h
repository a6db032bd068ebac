// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <QString>

#include "definitions/Definition.h"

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

// Text longer than this is refused unread: a block of the largest shape,
// 255 x 255, with every number in 8 characters and 2 KiB on each line for a
// directive, indentation and a comment, needs less.
inline constexpr qsizetype kLongestBlockText = qsizetype(1) << 20;

// Reads text of `rows` lines of `columns` tile numbers each, or a single line
// of all the block's numbers in the table's byte order `order`, as a hex
// editor shows the table. Blank lines, spaces and commas between numbers (a
// comma after the last too), a "$" or "0x" before a number, an assembler's
// byte directive (.byte, .db, db, .dc.b) at the start of a line and a ";"
// comment at its end are let through, as hex editors and disassemblies write
// them. "db" is also the tile $DB: it is the directive only when a space or a
// tab follows it and the line has one number more than it should. Numbers are
// one or two hex digits. Anything else, and text over kLongestBlockText,
// gives nothing. The cells come row by row.
[[nodiscard]] std::optional<std::vector<std::uint8_t>>
ParseBlockText(const QString& text, int rows, int columns,
               CellOrderKind order = CellOrderKind::Rows);

// The block on the clipboard for a table of `rows` x `columns` blocks stored
// in `order`: Quelmo's own form when it holds a block of that shape, else the
// text. Otherwise the refusal for the status bar, which names the shape
// expected.
[[nodiscard]] std::variant<BlockClip, QString>
ReadBlockClip(const QMimeData* data, int rows, int columns,
              CellOrderKind order = CellOrderKind::Rows);

// What a paste put, for the status bar: "Pasted $13 $14 / $29 $30", rows
// apart by " / ", cut short after 64 cells.
[[nodiscard]] QString PastedText(const BlockClip& clip);

} // namespace quelmo
