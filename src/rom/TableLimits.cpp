// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/TableLimits.h"

#include <string_view>

#include "definitions/Error.h"
#include "definitions/Notation.h"

namespace quelmo {

namespace {

constexpr const char* kTimes = "\xC3\x97"; // U+00D7 MULTIPLICATION SIGN in UTF-8

// "$" and upper-case hex digits of a count that is not negative.
std::string DollarHex(std::int64_t value) {
    const auto high = std::uint32_t(std::uint64_t(value) >> 32);
    const auto low = std::uint32_t(std::uint64_t(value) & 0xFFFFFFFFu);
    return "$" + (high ? HexText(high, 1) + HexText(low, 8) : HexText(low, 1));
}

// blocks × height × width, or anything above kMaxTableCells once it is
// known to be above it, so the product never overflows.
std::int64_t Cells(std::int64_t blocks, int height, int width) {
    if (height <= 0 || width <= 0)
        return 0;
    const std::int64_t rows = blocks * height;
    return rows > kMaxTableCells ? rows : rows * width;
}

// The text of either table: `key` names the count, `things` what it counts.
std::optional<std::string> LimitText(std::string_view key, std::string_view things,
                                     std::int64_t count, int height, int width) {
    if (count < 0)
        return std::nullopt;
    const std::string stated = std::string(key) + " is " + DollarHex(count);
    if (count > kMaxTableBlocks)
        return stated + "; Quelmo handles at most " + std::to_string(kMaxTableBlocks) + " " +
               std::string(things) + ".";
    if (Cells(count, height, width) > kMaxTableCells)
        return stated + " with " + std::string(things) + " of " + std::to_string(height) + kTimes +
               std::to_string(width) + " cells; Quelmo handles at most " +
               std::to_string(kMaxTableCells) + " cells.";
    return std::nullopt;
}

} // namespace

std::optional<std::string> TableLimitText(std::int64_t blocks, int height, int width) {
    return LimitText("NumberOfBlocksToLoad", "blocks", blocks, height, width);
}

std::optional<std::string> RoomLimitText(std::int64_t rooms, int height, int width) {
    return LimitText("NumberOfRooms", "rooms", rooms, height, width);
}

void CheckTableLimits(std::int64_t blocks, int height, int width) {
    if (std::optional<std::string> text = TableLimitText(blocks, height, width))
        throw QuelmoError(*text);
}

void CheckRoomLimits(std::int64_t rooms, int height, int width) {
    if (std::optional<std::string> text = RoomLimitText(rooms, height, width))
        throw QuelmoError(*text);
}

} // namespace quelmo
