// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/RoomExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "definitions/Error.h"
#include "definitions/Notation.h"
#include "export/JsonTable.h"
#include "render/Captions.h"
#include "render/HoverText.h"

namespace quelmo {

namespace {

void AppendNumber(std::string& out, std::int64_t value) {
    // The longest 64-bit number, with its sign, takes 20 characters, so the conversion cannot run
    // out of room. std::to_chars writes no ending zero, hence the length taken from the returned
    // pointer.
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, std::size_t(end - digits));
}

// Gathers the text and hands it on a room at a time, so that a large export
// is never held whole.
class Writer {
  public:
    // The sink is held by reference and must outlive the writer.
    explicit Writer(const TextSink& sink) : sink_(sink) {}
    // The text functions keep this reference through their whole loop. It stays good across Spill
    // because the string is emptied, not replaced.
    std::string& Text() { return text_; }
    // Hands the text on once it is large enough to be worth a write.
    void Spill(bool all = false) {
        // Below 65,536 bytes the text goes on gathering, unless `all` asks for the rest. The text
        // functions call this after a finished room, so a piece handed on in their loops ends
        // where a room ends and can be larger than the limit. An empty piece is not handed on.
        if (text_.empty() || (!all && text_.size() < kSpillBytes))
            return;
        // The sink must use or copy the text before it returns, since the buffer is cleared
        // straight after.
        sink_(text_);
        text_.clear();
    }

  private:
    static constexpr std::size_t kSpillBytes = std::size_t(1) << 16;
    const TextSink& sink_;
    std::string text_;
};

// The one-line description that the asm and C forms put in their opening comment, for example
// "Game - Cave (level 2): 16 rooms, 15 rows of 16 cells each, row by row". The level's name
// appears only when CurrentLevelOf finds a level, and its number only when the definition uses
// levels.
std::string Summary(const TSADataFileStr& def, std::int32_t level, const RoomLayout& layout) {
    std::string text = DecodeName(def.GameName).toStdString();
    if (const LevelsStr* current = CurrentLevelOf(def, level))
        text += " - " + DecodeName(current->LevelName).toStdString();
    if (LevelsInUse(def))
        text += " (level " + std::to_string(level) + ")";
    // With no name and no level, the line starts at the counts, without a stray colon.
    if (!text.empty())
        text += ": ";
    auto count = [](std::int64_t n, const char* word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    return text + count(layout.Count, "room") + ", " + count(layout.Height, "row") + " of " +
           count(layout.Width, "cell") + " each, row by row";
}

// Written by hand in the order above, one room to a line, as the block
// export is.
void JsonText(Writer& writer, const TSADataFileStr& def, std::int32_t level,
              const RoomLayout& layout, const RomImage& rom) {
    std::string& out = writer.Text();
    out += "{\"level\":" + (LevelsInUse(def) ? std::to_string(level) : std::string("null")) +
           ",\"width\":" + std::to_string(layout.Width) +
           ",\"height\":" + std::to_string(layout.Height) + ",\"rooms\":[\n";
    for (std::int32_t room = 0; room < layout.Count; ++room) {
        const std::vector<int> cells = ReadRoom(rom, layout, room);
        out += "{\"cells\":[";
        for (int r = 0; r < layout.Height; ++r) {
            out += r ? ",[" : "[";
            for (int c = 0; c < layout.Width; ++c) {
                if (c)
                    out += ',';
                const int cell = cells[std::size_t(r) * std::size_t(layout.Width) + std::size_t(c)];
                // A cell outside the file is written as null, so it stays distinct from a real 0.
                // ReadRoomsJson turns it back into an empty value.
                if (cell >= 0)
                    AppendNumber(out, cell);
                else
                    out += "null";
            }
            out += ']';
        }
        out += "],\"position\":";
        AppendNumber(out, RoomCellPosition(layout, room, 0, 0));
        // JSON allows no comma after the last entry. With no rooms at all the loop writes nothing
        // and the list closes as an empty one.
        out += room + 1 < layout.Count ? "},\n" : "}\n";
        writer.Spill();
    }
    out += "]}\n";
}

// A negative cell, one outside the file, becomes 0 and can no longer be told from a stored 0. The
// asm and C forms say so in their opening comment; the binary form has no place for it.
std::uint8_t CellByte(int cell) {
    return std::uint8_t(cell < 0 ? 0 : cell);
}

void AsmText(Writer& writer, const TSADataFileStr& def, std::int32_t level,
             const RoomLayout& layout, const RomImage& rom) {
    std::string& out = writer.Text();
    out += "; " + Summary(def, level, layout) + " ($00 for a cell outside the file)\n";
    for (std::int32_t room = 0; room < layout.Count; ++room) {
        const std::vector<int> cells = ReadRoom(rom, layout, room);
        for (int r = 0; r < layout.Height; ++r) {
            std::string bytes;
            // The comma belongs to the cell after it, so a row ends without one. Cells 7, 16 and
            // -1 come out as "$07,$10,$00".
            for (int c = 0; c < layout.Width; ++c)
                bytes +=
                    (c ? ",$" : "$") +
                    HexText(CellByte(
                                cells[std::size_t(r) * std::size_t(layout.Width) + std::size_t(c)]),
                            2);
            out += ".byte " + bytes + " ; room " + std::to_string(room) + ", row " +
                   std::to_string(r) + "\n";
        }
        writer.Spill();
    }
}

void CText(Writer& writer, const TSADataFileStr& def, std::int32_t level, const RoomLayout& layout,
           const RomImage& rom) {
    std::string& out = writer.Text();
    std::string summary = Summary(def, level, layout);
    for (std::size_t at; (at = summary.find("*/")) != std::string::npos;)
        summary.replace(at, 2, "* /");
    out += "/* " + summary + " (0x00 for a cell outside the file) */\n";
    // The comment is still written, then the function stops before the declaration.
    if (layout.Count <= 0) {
        out += "/* no rooms: C has no arrays of size 0 */\n";
        return;
    }
    // Each room is one flat row of the array, with cell (r, c) at r * width + c. In rooms 16 cells
    // wide, row 2, column 3 is index 35.
    out += "const unsigned char rooms[" + std::to_string(layout.Count) + "][" +
           std::to_string(layout.CellsPerRoom()) + "] = {\n";
    for (std::int32_t room = 0; room < layout.Count; ++room) {
        const std::vector<int> cells = ReadRoom(rom, layout, room);
        out += "    { /* room " + std::to_string(room) + " */\n";
        for (int r = 0; r < layout.Height; ++r) {
            std::string bytes;
            for (int c = 0; c < layout.Width; ++c)
                bytes +=
                    (c ? ", 0x" : "0x") +
                    HexText(CellByte(
                                cells[std::size_t(r) * std::size_t(layout.Width) + std::size_t(c)]),
                            2);
            // C accepts a comma after the last initializer, so neither the last row nor the last
            // room needs a case of its own.
            out += "        " + bytes + ",\n";
        }
        out += "    },\n";
        writer.Spill();
    }
    out += "};\n";
}

// No header and no separators: a reader has to know the room's shape to find cell (r, c) of a
// room, at (room * height + r) * width + c.
void BinBytes(Writer& writer, const RoomLayout& layout, const RomImage& rom) {
    std::string& out = writer.Text();
    for (std::int32_t room = 0; room < layout.Count; ++room) {
        for (const int cell : ReadRoom(rom, layout, room))
            out += char(CellByte(cell));
        writer.Spill();
    }
}

using json_table::CheckStatedSize;
using json_table::Elements;
using json_table::Refuse;
using json_table::Value;

} // namespace

std::string UsageText(bool json, const TSADataFileStr& def, std::int32_t level,
                      const BlockUsage& usage,
                      const std::vector<std::vector<std::int32_t>>& roomsOf,
                      const std::vector<LevelRoomsUsing>& otherLevels) {
    // Every level counted, by level, the current one among them.
    std::vector<std::pair<std::int32_t, const std::vector<std::vector<std::int32_t>>*>> levels;
    // Only pointers to the callers' lists are kept, so the room lists are not copied. They need to
    // last just for this call.
    levels.emplace_back(level, &roomsOf);
    for (const LevelRoomsUsing& other : otherLevels)
        levels.emplace_back(other.level, &other.roomsOf);
    // The output is in order of level number, whatever the order of `otherLevels`. With level 2
    // current and levels 5 and 0 beside it, they are listed as 0, 2, 5.
    std::sort(levels.begin(), levels.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    const bool several = !otherLevels.empty();
    // roomsIn returns a reference, so its empty answer must be an object that outlives the call.
    static const std::vector<std::int32_t> kNone;
    const auto roomsIn = [](const std::vector<std::vector<std::int32_t>>& of,
                            std::size_t b) -> const std::vector<std::int32_t>& {
        // A room list may be shorter than the table; the blocks past its end then count as used in
        // no room.
        return b < of.size() ? of[b] : kNone;
    };
    const auto appendList = [](std::string& out, const std::vector<std::int32_t>& rooms) {
        for (std::size_t i = 0; i < rooms.size(); ++i) {
            if (i)
                out += ',';
            AppendNumber(out, rooms[i]);
        }
    };
    std::string out;
    if (json)
        out = "{\"level\":" + (LevelsInUse(def) ? std::to_string(level) : std::string("null")) +
              ",\"blocks\":[\n";
    const std::size_t count = usage.Uses.size();
    for (std::size_t b = 0; b < count; ++b) {
        const std::vector<std::int32_t>& rooms = roomsIn(roomsOf, b);
        if (json) {
            out += "{\"block\":";
            AppendNumber(out, std::int64_t(b));
            out += ",\"uses\":";
            AppendNumber(out, usage.Uses[b]);
            out += ",\"rooms\":[";
            appendList(out, rooms);
            out += ']';
            // "rooms" above covers the current level alone. "levels" repeats that level among the
            // others, and lists a level that does not use the block with an empty list, where the
            // plain text leaves it out.
            if (several) {
                out += ",\"levels\":[";
                for (std::size_t i = 0; i < levels.size(); ++i) {
                    out += i ? ",{\"level\":" : "{\"level\":";
                    AppendNumber(out, levels[i].first);
                    out += ",\"rooms\":[";
                    appendList(out, roomsIn(*levels[i].second, b));
                    out += "]}";
                }
                out += ']';
            }
            out += b + 1 < count ? "},\n" : "}\n";
            continue;
        }
        // Counts the levels with at least one room using the block, which can be fewer than the
        // levels compared.
        std::uint32_t levelsUsing = 0;
        for (const auto& [number, of] : levels)
            levelsUsing += roomsIn(*of, b).empty() ? 0 : 1;
        // `usage.Rooms` is read at the same index as `usage.Uses`, so it must be at least as long.
        out +=
            "$" + BlockNumberText(std::int32_t(b)).toStdString() + ": " +
            BlockUsageText(usage.Uses[b], usage.Rooms[b], several ? levelsUsing : 0).toStdString();
        if (!several) {
            // The colon comes with the first room, so a block used in no room ends after its usage
            // text. Rooms 0, 1 and 4 add ": 0, 1, 4".
            for (std::size_t i = 0; i < rooms.size(); ++i)
                out += (i ? ", " : ": ") + std::to_string(rooms[i]);
        } else {
            // The separator depends on what has been written, not on the position in the list,
            // because levels without the block are skipped. If level 0 has no room, level 2 has
            // room 4 and level 5 has rooms 1 and 3, the line goes on ": level 2 room 4; level 5
            // rooms 1, 3".
            bool first = true;
            for (const auto& [number, of] : levels) {
                const std::vector<std::int32_t>& in = roomsIn(*of, b);
                if (in.empty())
                    continue;
                out += first ? ": level " : "; level ";
                out += std::to_string(number) + (in.size() == 1 ? " room " : " rooms ");
                for (std::size_t i = 0; i < in.size(); ++i)
                    out += (i ? ", " : "") + std::to_string(in[i]);
                first = false;
            }
        }
        out += "\n";
    }
    if (json)
        out += "]}\n";
    return out;
}

void WriteRoomsText(const TextSink& sink, TableFormat format, const TSADataFileStr& def,
                    std::int32_t level, const RoomLayout& layout, const RomImage& rom) {
    Writer writer(sink);
    switch (format) {
    case TableFormat::Json:
        JsonText(writer, def, level, layout, rom);
        break;
    case TableFormat::Asm:
        AsmText(writer, def, level, layout, rom);
        break;
    case TableFormat::C:
        CText(writer, def, level, layout, rom);
        break;
    case TableFormat::Bin:
        BinBytes(writer, layout, rom);
        break;
    }
    // Hands on what is left under the limit. Without it the end of an export would be lost, and a
    // small export would give nothing at all.
    writer.Spill(true);
}

std::string RoomsText(TableFormat format, const TSADataFileStr& def, std::int32_t level,
                      const RoomLayout& layout, const RomImage& rom) {
    // Measured first, so that the text is held once, at its size.
    std::size_t size = 0;
    // The first pass only adds up the lengths of the pieces. The second makes the same text again
    // from the same input, so the reserved size fits and the string need not grow. The price is
    // that every room is read and formatted twice.
    WriteRoomsText([&](std::string_view part) { size += part.size(); }, format, def, level, layout,
                   rom);
    std::string text;
    text.reserve(size);
    WriteRoomsText([&](std::string_view part) { text += part; }, format, def, level, layout, rom);
    return text;
}

TableJsonParts TableJsonHolds(const TableJson& table) {
    // Tells only that the members are there, not that they are lists; CheckRoomsJsonCount tests
    // that for "rooms".
    return {!table.Member("blocks").IsAbsent(), !table.Member("rooms").IsAbsent()};
}

void CheckRoomsJsonCount(const TableJson& table, const RoomLayout& layout) {
    if (!table.IsObject() || !table.Member("rooms").IsArray())
        Refuse("The table has no \"rooms\" list.");
    // Beside blocks, "width" and "height" are the blocks' shape.
    if (table.Member("blocks").IsAbsent()) {
        CheckStatedSize(table.Member("width"), "width", layout.Width, "rooms", "cells wide");
        CheckStatedSize(table.Member("height"), "height", layout.Height, "rooms", "cells high");
    }
    // These two names always mean the rooms' shape, so they are checked with or without blocks in
    // the table.
    CheckStatedSize(table.Member("roomWidth"), "roomWidth", layout.Width, "rooms", "cells wide");
    CheckStatedSize(table.Member("roomHeight"), "roomHeight", layout.Height, "rooms", "cells high");
    const std::int64_t count = table.Count("rooms");
    if (count != layout.Count)
        Refuse("The table holds " + std::to_string(count) + " rooms; the definition has " +
               std::to_string(layout.Count) + ".");
}

std::vector<RoomCellValues> ReadRoomsJson(const TableJson& table, const RoomLayout& layout) {
    // Comes first so that a wrong count is refused before memory is set aside or any cell is
    // decoded.
    CheckRoomsJsonCount(table, layout);
    const Value list = table.Member("rooms");
    std::vector<RoomCellValues> rooms(std::size_t(layout.Count));
    Elements entries(list);
    Value entry;
    for (std::size_t room = 0; room < rooms.size() && entries.Next(entry); ++room) {
        const std::string name = "Room " + std::to_string(room);
        const Value cells = entry.Member("cells");
        if (!cells.IsArray())
            Refuse(name + " has no \"cells\" list.");
        // Rows are counted before any is read, so the message can give the real number, and a room
        // with too many rows is refused and not cut short.
        const std::int64_t rowCount = cells.Count();
        if (rowCount != layout.Height)
            Refuse(name + " has " + std::to_string(rowCount) +
                   " rows; the definition's rooms have " + std::to_string(layout.Height) + ".");
        RoomCellValues& values = rooms[room];
        values.reserve(std::size_t(layout.CellsPerRoom()));
        Elements rows(cells);
        Value row;
        for (int r = 0; r < layout.Height && rows.Next(row); ++r) {
            // The list test comes first, so something other than a list in a row's place gets the
            // same message as a row of the wrong length.
            if (!row.IsArray() || row.Count() != layout.Width)
                Refuse(name + ", row " + std::to_string(r) + " does not have " +
                       std::to_string(layout.Width) + " cells, as the definition's rooms do.");
            Elements numbers(row);
            Value value;
            for (int c = 0; c < layout.Width && numbers.Next(value); ++c) {
                if (value.IsNull()) {
                    // An empty value still takes its place, so cell (r, c) stays at r * width + c
                    // in the room's values.
                    values.push_back(std::nullopt);
                    continue;
                }
                const auto cell = value.WholeNumber();
                // An empty result is tested before it is used. The range test keeps the cast below
                // from wrapping: 300 would otherwise be stored as 44.
                if (!cell || *cell < 0 || *cell > 255)
                    Refuse(name + ", row " + std::to_string(r) + ", column " + std::to_string(c) +
                           " is " + value.Shown() + "; a cell holds a number from 0 to 255.");
                values.push_back(std::uint8_t(*cell));
            }
        }
    }
    // Reached only when every room has passed. A refusal part way leaves by exception, so the
    // caller gets no half-read list.
    return rooms;
}

} // namespace quelmo
