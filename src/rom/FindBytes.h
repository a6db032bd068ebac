// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quelmo {

// A byte sequence to look for; a nothing entry matches any byte.
using BytePattern = std::vector<std::optional<std::uint8_t>>;

inline constexpr std::size_t kMaxPatternBytes = 4096;

// The bytes `text` writes, as a user pastes them:
//   - hex bytes: "00 0B 0B 03", "000B0B03" (two digits each);
//   - assembler lines: ".byte 0, 11, $0B, %101" or ".db ..." (decimal, $hex,
//     0xhex, %binary; ";" starts a comment);
//   - a C array: "{ 0, 0, 11, 0x0B }" (decimal or 0x), "//" and "/* */"
//     comments allowed.
// "??" matches any byte in all three. Raises QuelmoError naming the first
// word that is no byte, and for an empty pattern or one over kMaxPatternBytes.
BytePattern ParseBytePattern(std::string_view text);

// The positions where `pattern` starts in `bytes`, in order, at most
// `limit` of them; `total`, when given, gets how many there are in all.
std::vector<std::int64_t> FindPattern(std::span<const std::uint8_t> bytes,
                                      const BytePattern& pattern, std::size_t limit,
                                      std::size_t* total = nullptr);

} // namespace quelmo
