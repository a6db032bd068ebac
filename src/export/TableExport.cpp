// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/TableExport.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "definitions/Notation.h"
#include "export/ExportFormats.h"
#include "render/Captions.h"
#include "rom/Attributes.h"

namespace quelmo {

namespace {

// Turns a block table into the text or bytes of one export form. TableText picks the writer: with
// asStored set and a form other than Json, StoredText prints the stretch of the image that SpanOf
// gathers; otherwise JsonText, AsmText, CText or BinBytes walk the blocks in order. Cell values
// come from the block table, while positions and attribute bytes come from the definition and the
// image, so changed cells show in the output without the image being written. Each writer builds
// one string and returns it, and nothing is kept between calls.
std::string Utf8(const QString& text) {
    return text.toStdString();
}

// The game (and level) name as shown in the window's title label.
std::string ShownName(const TSADataFileStr& def, std::int32_t level) {
    std::string name = Utf8(DecodeName(def.GameName));
    // Without a current level the game name stands alone, with no dash after it.
    if (const LevelsStr* current = CurrentLevelOf(def, level))
        name += " - " + Utf8(DecodeName(current->LevelName));
    return name;
}

// The shape every block is written in: that of block 0, or the definition's
// when there are no blocks.
struct Shape {
    int height = 0;
    int width = 0;
};

Shape ShapeOf(const TSADataFileStr& def, const BlockTable& blocks) {
    if (!blocks.empty())
        return {blocks.Rows(), blocks.Columns()};
    return {def.TSADataHeight, def.TSADataWidth};
}

// A one-line summary for the asm and C comments.
std::string Summary(const TSADataFileStr& def, std::int32_t level, const BlockTable& blocks,
                    Shape shape) {
    std::string text = ShownName(def, level);
    if (LevelsInUse(def))
        text += " (level " + std::to_string(level) + ")";
    // The colon needs something before it: with an empty name and no levels the summary starts
    // straight with the counts.
    if (!text.empty())
        text += ": ";
    auto count = [](std::size_t n, const char* word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    // For 16 blocks of 2 x 2 this ends in "16 blocks, 2 rows of 2 cells each, row by row"; only a
    // count of exactly 1 loses its "s".
    return text + count(blocks.size(), "block") + ", " + count(std::size_t(shape.height), "row") +
           " of " + count(std::size_t(shape.width), "cell") + " each, row by row";
}

// The callers append to a string from onCell, so the order of the calls here is the order of the
// bytes in their output.
template <typename OnCell> void ForEachCell(ConstTSADataStr grid, OnCell onCell) {
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Columns(); ++c)
            onCell(grid[r][c]);
}

// The attribute byte of each block when the table has attributes, as the
// image holds it (nothing for a byte outside the image), with its position.
struct BlockAttribute {
    std::int64_t position = 0;
    // Empty for a position outside the image; the writers test this member, not the position, to
    // tell the two cases apart.
    std::optional<std::uint8_t> value;
};
std::optional<std::vector<BlockAttribute>> Attributes(const TSADataFileStr& def, std::int32_t level,
                                                      std::size_t count, const RomImage& rom) {
    // Block 0 answers for the whole table. The loop below dereferences the position of each block
    // without a test, so AttributePosition has to give one for every block or for none.
    if (!AttributePosition(def, level, 0))
        return std::nullopt;
    // With no blocks but with attributes the result is an empty list, not nothing, so AsmText
    // still writes its tsa_attributes label.
    std::vector<BlockAttribute> attributes(count);
    for (std::size_t b = 0; b < count; ++b) {
        attributes[b].position = *AttributePosition(def, level, std::int64_t(b));
        // The test has to come before the cast, which would turn a negative position into a huge
        // index.
        if (InImage(rom, attributes[b].position))
            attributes[b].value = rom[std::size_t(attributes[b].position)];
    }
    return attributes;
}

// Appends the decimal digits of `value`.
void AppendNumber(std::string& out, std::int64_t value) {
    char digits[24];
    // The longest 64-bit value takes 20 characters with its sign, so 24 cannot overflow and the
    // error code needs no look. to_chars writes no terminating zero, hence the length taken from
    // the returned pointer.
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, std::size_t(end - digits));
}

// Written by hand rather than through QJsonDocument: the export keeps its
// members in the order above and one block to a line, where a QJsonObject
// sorts its members and QJsonDocument puts all on one line or spreads every
// number over its own. It is also the faster: 65,536 blocks of 4 x 4 take
// about half the time that building and writing a QJsonDocument of the same
// content takes (bench/ExportBench.cpp).
std::string JsonText(const TSADataFileStr& def, std::int32_t level, const BlockTable& blocks,
                     const RomImage& rom) {
    const Shape shape = ShapeOf(def, blocks);
    const std::vector<std::int32_t> positions = TableCellPositions(def, level);
    std::string out =
        "{\"game\":" + JsonQuoted(Utf8(DecodeName(def.GameName))) +
        ",\"level\":" + (LevelsInUse(def) ? std::to_string(level) : std::string("null")) +
        ",\"height\":" + std::to_string(shape.height) + ",\"width\":" + std::to_string(shape.width);
    // Without a palette position both palette members are left out altogether, not written as
    // null; ReadTableGamePalettes takes either as no palettes.
    if (const auto colours = BackgroundPalettePosition(def, level)) {
        const BackgroundPalettes palettes = ReadBackgroundPalettes(rom, *colours);
        out += ",\"backgroundPalettes\":[";
        for (std::size_t p = 0; p < 4; ++p) {
            out += p ? ",[" : "[";
            for (std::size_t c = 0; c < 4; ++c) {
                if (c)
                    out += ',';
                // Passing the byte as a 64-bit number gets its digits written; appended directly
                // it would go in as a single character.
                AppendNumber(out, palettes[p][c]);
            }
            out += ']';
        }
        out += "],\"backgroundPalettePosition\":";
        AppendNumber(out, *colours);
    }
    out += ",\"blocks\":[\n";
    const auto attributes = Attributes(def, level, blocks.size(), rom);
    // It runs on across blocks and is never reset. With 2 x 2 blocks, row 1, column 0 of block 3
    // is entry 3 * 4 + 2 = 14.
    std::size_t next = 0; // index of the block's first cell in `positions`
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const ConstTSADataStr grid = blocks[b];
        out += "{\"cells\":[";
        for (int r = 0; r < grid.Rows(); ++r) {
            out += r ? ",[" : "[";
            for (int c = 0; c < grid.Columns(); ++c) {
                if (c)
                    out += ',';
                AppendNumber(out, grid[r][c]);
            }
            out += ']';
        }
        out += "],\"positions\":[";
        for (int r = 0; r < grid.Rows(); ++r) {
            out += r ? ",[" : "[";
            for (int c = 0; c < grid.Columns(); ++c) {
                if (c)
                    out += ',';
                // A list shorter than the cells gives -1 here, which is written as null below, so
                // a cell always has an entry in "positions".
                const std::int32_t pos = next < positions.size() ? positions[next] : -1;
                // Advanced for null entries too, or all later cells would get the positions of
                // their neighbours.
                ++next;
                if (pos >= 0 && std::uint64_t(pos) < rom.size())
                    AppendNumber(out, pos);
                else
                    out += "null";
            }
            out += ']';
        }
        out += ']';
        // The list was made with one entry per block, so b is a valid index whenever the list
        // exists.
        if (attributes) {
            const BlockAttribute& attribute = (*attributes)[b];
            out += ",\"attribute\":";
            if (attribute.value)
                AppendNumber(out, *attribute.value);
            else
                out += "null";
            out += ",\"attributePosition\":";
            // Tied to the value, so that a position outside the image comes out as null, just as
            // it does for cells.
            if (attribute.value)
                AppendNumber(out, attribute.position);
            else
                out += "null";
        }
        out += '}';
        // JSON allows no comma after the last element, so the last block gets the line break
        // alone.
        out += b + 1 < blocks.size() ? ",\n" : "\n";
    }
    return out + "]}\n";
}

std::string AsmText(const TSADataFileStr& def, std::int32_t level, const BlockTable& blocks,
                    const RomImage& rom) {
    std::string out = "; " + Summary(def, level, blocks, ShapeOf(def, blocks)) + "\n";
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const std::string number = Utf8(BlockNumberText(std::int32_t(b)));
        std::string bytes;
        // The first cell adds "$" and later ones ",$", so cells 5 and 6 become "$05,$06".
        ForEachCell(blocks[b], [&](std::uint8_t cell) {
            bytes += (bytes.empty() ? "$" : ",$") + HexText(cell, 2);
        });
        // A .byte directive needs at least one value, so a block without cells becomes a comment
        // line that still shows its number.
        out += bytes.empty() ? "; block $" + number + " has no cells\n"
                             : ".byte " + bytes + " ; block $" + number + "\n";
    }
    // The attribute bytes follow all the blocks under a label of their own, so the cell data stays
    // one unbroken run.
    if (const auto attributes = Attributes(def, level, blocks.size(), rom)) {
        out +=
            "; attribute bytes, one per block ($00 for a byte outside the file)\ntsa_attributes:\n";
        for (std::size_t b = 0; b < attributes->size(); ++b)
            out += ".byte $" + HexText((*attributes)[b].value.value_or(0), 2) + " ; block $" +
                   Utf8(BlockNumberText(std::int32_t(b))) + "\n";
    }
    return out;
}

// A C number: 0x05, or 5 in decimal.
std::string CNumber(std::uint8_t value, bool decimal) {
    return decimal ? std::to_string(value) : "0x" + HexText(value, 2);
}

std::string CText(const TSADataFileStr& def, std::int32_t level, const BlockTable& blocks,
                  const RomImage& rom, bool decimal) {
    const Shape shape = ShapeOf(def, blocks);
    std::string summary = Summary(def, level, blocks, shape);
    // A name could hold the end of a comment.
    for (std::size_t at; (at = summary.find("*/")) != std::string::npos;)
        summary.replace(at, 2, "* /");
    std::string out = "/* " + summary + " */\n";
    // Multiplied in 64 bits, as the product of two ints could overflow an int.
    const std::int64_t cells = std::int64_t(shape.height) * shape.width;
    // This return also skips the attribute array, which would otherwise follow the blocks.
    if (blocks.empty() || cells == 0)
        return out + "/* no cells: C has no arrays of size 0 */\n";
    // The inner dimension is the whole block laid flat: 16 blocks of 2 x 2 are declared as
    // [16][4], with the cell at row r, column c found at index r * 2 + c.
    out += "const unsigned char tsa_blocks[" + std::to_string(blocks.size()) + "][" +
           std::to_string(cells) + "] = {\n";
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        std::string bytes;
        ForEachCell(blocks[b], [&](std::uint8_t cell) {
            bytes += (bytes.empty() ? "" : ", ") + CNumber(cell, decimal);
        });
        // The comma also follows the last block, which a C initialiser list permits.
        out += "    {" + bytes + "}, /* block $" + Utf8(BlockNumberText(std::int32_t(b))) + " */\n";
    }
    out += "};\n";
    if (const auto attributes = Attributes(def, level, blocks.size(), rom)) {
        out += "/* attribute bytes, one per block (" + CNumber(0, decimal) +
               " for a byte outside the file) */\n"
               "const unsigned char tsa_attributes[" +
               std::to_string(blocks.size()) + "] = {\n";
        for (std::size_t b = 0; b < attributes->size(); ++b)
            out += "    " + CNumber((*attributes)[b].value.value_or(0), decimal) + ", /* block $" +
                   Utf8(BlockNumberText(std::int32_t(b))) + " */\n";
        out += "};\n";
    }
    return out;
}

// No shape and no attribute bytes are written, so whoever reads the result must know the block
// size already. A table without cells gives an empty string.
std::string BinBytes(const BlockTable& blocks) {
    std::string out;
    // Cells are held block after block, each row by row: the file's order.
    const std::span<const std::uint8_t> cells = blocks.Cells();
    out.assign(cells.begin(), cells.end());
    return out;
}

// The bytes from the lowest to the highest position inside the image that
// the table's cells and attribute bytes take, cells as `blocks` hold them.
struct StoredSpan {
    // The image position of bytes[0], which has no meaning while bytes is empty.
    std::int64_t first = 0;
    std::string bytes;
    std::size_t gaps = 0;      // bytes that are neither cells nor attribute bytes
    // Counted per use: a position outside the image that two blocks share counts twice.
    std::size_t outside = 0;   // cells and attribute bytes outside the image
    // 0 when there are no such runs; ForEachStoredLine then falls back to lines of 16 bytes.
    std::int64_t perBlock = 0; // when each block's bytes lie in a run of their own
};

// Works in three passes over the positions: collect them by block, find the lowest and highest
// inside the image, then copy that stretch and lay the table's cells over it.
StoredSpan SpanOf(const TSADataFileStr& def, std::int32_t level, const BlockTable& blocks,
                  const RomImage& rom) {
    StoredSpan span;
    const std::vector<std::int32_t> cells = TableCellPositions(def, level);
    const std::size_t perCell = blocks.CellsPerBlock();
    // Limits the work to blocks whose positions are all in the list, so the slices taken below
    // stay within it. Blocks without cells give a count of 0 instead of a division by zero.
    const std::size_t count = std::min(blocks.size(), perCell ? cells.size() / perCell : 0);
    // Every position of block b: its cells, then its attribute byte.
    std::vector<std::vector<std::int64_t>> places(count);
    for (std::size_t b = 0; b < count; ++b) {
        places[b].assign(cells.begin() + std::ptrdiff_t(b * perCell),
                         cells.begin() + std::ptrdiff_t((b + 1) * perCell));
        // The attribute has to go in after the cells: the copying pass tells the two apart by
        // their index alone.
        if (const auto attribute = AttributePosition(def, level, std::int64_t(b)))
            places[b].push_back(*attribute);
    }
    // These start beyond both ends, so if no position lies inside the image high stays below low
    // and the span is returned without bytes, though with its outside count.
    std::int64_t low = std::int64_t(rom.size()), high = -1;
    for (const auto& positions : places)
        for (std::int64_t p : positions) {
            if (!InImage(rom, p)) {
                ++span.outside;
                continue;
            }
            low = std::min(low, p);
            high = std::max(high, p);
        }
    if (high < low)
        return span;
    span.first = low;
    const std::size_t size = std::size_t(high - low + 1);
    // Copying the whole stretch first is what fills the gaps and the attribute bytes with the
    // image's own values.
    span.bytes.assign(reinterpret_cast<const char*>(rom.data()) + low, size);
    std::vector<bool> taken(size, false);
    for (std::size_t b = 0; b < count; ++b) {
        const std::span<const std::uint8_t> values = blocks[b].Cells();
        for (std::size_t k = 0; k < places[b].size(); ++k) {
            const std::int64_t p = places[b][k];
            if (!InImage(rom, p))
                continue;
            taken[std::size_t(p - low)] = true;
            // In a 2 x 2 block k runs from 0 to 3 over the cells, and k = 4 is the attribute byte,
            // which is marked as taken but keeps the value from the image.
            if (k < values.size()) // a later block wins a shared byte, as the store does
                span.bytes[std::size_t(p - low)] = char(values[k]);
        }
    }
    span.gaps = std::size_t(std::count(taken.begin(), taken.end(), false));
    // Sixteen blocks of 4 adjoining bytes give a size of 64 and a run of 4, and offsets 12 to 15
    // divide to block 3. Were all first cells stored together, then all second ones, block 0 would
    // have a byte at offset 16, which divides to 4, and perBlock would stay 0. Positions outside
    // the image do not count against a run, but gaps inside one lengthen it.
    if (count > 0 && size % count == 0) {
        const std::int64_t run = std::int64_t(size / count);
        bool own = true;
        for (std::size_t b = 0; b < count && own; ++b)
            for (std::int64_t p : places[b])
                own = own && (!InImage(rom, p) || (p - low) / run == std::int64_t(b));
        span.perBlock = own ? run : 0;
    }
    return span;
}

std::string StoredSummary(const TSADataFileStr& def, std::int32_t level, const BlockTable& blocks,
                          const StoredSpan& span) {
    std::string text = ShownName(def, level);
    if (LevelsInUse(def))
        text += " (level " + std::to_string(level) + ")";
    if (!text.empty())
        text += ": ";
    text +=
        std::to_string(blocks.size()) + (blocks.size() == 1 ? " block" : " blocks") + " as stored";
    // Without bytes there is no first or last position to print, so the sentence ends here.
    if (span.bytes.empty())
        return text + ", no byte inside the file";
    // The end is inclusive, hence the -1: 64 bytes from $8010 run to $804F.
    text += ", the " + std::to_string(span.bytes.size()) + " bytes from $" +
            HexText(std::uint32_t(span.first), 4) + " to $" +
            HexText(std::uint32_t(span.first + std::int64_t(span.bytes.size()) - 1), 4);
    if (span.gaps)
        text += "; " + std::to_string(span.gaps) + " of them " + (span.gaps == 1 ? "is" : "are") +
                " neither cells nor attribute bytes, written as the file holds them";
    if (span.outside)
        text += "; " + std::to_string(span.outside) + " outside the file are left out";
    return text;
}

// Calls line(first, end, label) for each line of the span: a block's bytes,
// or 16 bytes labelled by their position.
template <typename OnLine> void ForEachStoredLine(const StoredSpan& span, OnLine line) {
    const std::size_t length = span.perBlock ? std::size_t(span.perBlock) : 16;
    // Both counters advance together, so b is the block number when lines follow blocks. In
    // 16-byte lines the last may be short: 40 bytes give 0 to 16, 16 to 32 and 32 to 40, with the
    // end not included.
    for (std::size_t at = 0, b = 0; at < span.bytes.size(); at += length, ++b)
        line(at, std::min(at + length, span.bytes.size()),
             span.perBlock ? "block $" + Utf8(BlockNumberText(std::int32_t(b)))
                           : "$" + HexText(std::uint32_t(span.first + std::int64_t(at)), 4));
}

std::string StoredText(TableFormat format, const TSADataFileStr& def, std::int32_t level,
                       const BlockTable& blocks, const RomImage& rom, bool decimal) {
    const StoredSpan span = SpanOf(def, level, blocks, rom);
    // The raw form has no place for a comment, so it leaves before the summary is built.
    if (format == TableFormat::Bin)
        return span.bytes;
    // char may be signed, and without the cast a byte of 0x80 or more could reach the number
    // formatting as a negative value.
    auto byte = [&](std::size_t at) { return std::uint8_t(span.bytes[at]); };
    std::string summary = StoredSummary(def, level, blocks, span);
    if (format == TableFormat::Asm) {
        std::string out = "; " + summary + "\n";
        ForEachStoredLine(span, [&](std::size_t first, std::size_t end, const std::string& label) {
            out += ".byte ";
            for (std::size_t at = first; at < end; ++at)
                out += (at > first ? ",$" : "$") + HexText(byte(at), 2);
            out += " ; " + label + "\n";
        });
        return out;
    }
    // Each round breaks one end-of-comment mark and cannot create a new one, so the loop ends, and
    // the only mark left is the one added below.
    for (std::size_t at; (at = summary.find("*/")) != std::string::npos;)
        summary.replace(at, 2, "* /");
    std::string out = "/* " + summary + " */\n";
    if (span.bytes.empty())
        return out + "/* no bytes: C has no arrays of size 0 */\n";
    out += "const unsigned char tsa_stored[" + std::to_string(span.bytes.size()) + "] = {\n";
    ForEachStoredLine(span, [&](std::size_t first, std::size_t end, const std::string& label) {
        out += "    ";
        // Each number, the last included, is followed by a comma, so lines can be joined without
        // knowing which one ends the array.
        for (std::size_t at = first; at < end; ++at)
            out += CNumber(byte(at), decimal) + ", ";
        out += "/* " + label + " */\n";
    });
    return out + "};\n";
}

} // namespace

std::string JsonQuoted(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        // Where char is signed, the bytes of UTF-8 sequences are negative and would pass the
        // control character test below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (c < 0x20)
                out += "\\u00" + HexText(c, 2);
            else
                out += ch;
        }
    }
    return out + "\"";
}

std::optional<TableFormat> TableFormatNamed(std::string_view name) {
    // The result is nothing both for an unknown name and for a row whose table member is empty.
    const ExportFormatRow* row = ExportFormatNamed(name);
    return row ? row->table : std::nullopt;
}

std::string TableText(TableFormat format, const TSADataFileStr& def, std::int32_t level,
                      const BlockTable& blocks, const RomImage& rom, TableTextOptions options) {
    // Json passes by this test even with asStored set, so it always has the same layout.
    if (options.asStored && format != TableFormat::Json)
        return StoredText(format, def, level, blocks, rom, options.decimal);
    switch (format) {
    case TableFormat::Json:
        return JsonText(def, level, blocks, rom);
    case TableFormat::Asm:
        return AsmText(def, level, blocks, rom);
    case TableFormat::C:
        return CText(def, level, blocks, rom, options.decimal);
    case TableFormat::Bin:
        // Leaves the switch for the return after it, which gives the function a result on every
        // path.
        break;
    }
    return BinBytes(blocks);
}

} // namespace quelmo
