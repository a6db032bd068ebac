// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include <QString>

namespace quelmo {

// Definition names are bytes: shown as UTF-8 when they are valid UTF-8,
// otherwise as Windows-1252.
QString DecodeName(const std::string& bytes);

// A name cut to at most `maxCharacters` characters, the last of them "…",
// when it is longer; never between the two halves of a surrogate pair.
inline constexpr int kShownNameCharacters = 120;
QString ElideName(const QString& name, int maxCharacters = kShownNameCharacters);

// Upper-case hex, at least two digits: block 10 is "0A".
QString BlockNumberText(std::int32_t block);

} // namespace quelmo
