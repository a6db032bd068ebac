// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/Finding.h"

#include "definitions/Notation.h"

namespace quelmo {

// Turns a finding's severity and place into text, appending the place's parts left to right so
// that an absent part leaves no separator.
const char* SeverityName(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

std::string PlaceText(const FindingPlace& place) {
    std::string text;
    if (place.line > 0) {
        if (!place.section.empty())
            text = "[" + place.section + "] ";
        text += "line " + std::to_string(place.line);
    }
    if (place.romPosition) {
        if (!text.empty())
            text += ", ";
        const std::int64_t pos = *place.romPosition;
        // The minus is written before the $, so -16 gives "ROM -$10"; the casts keep only the low
        // 32 bits.
        text += pos < 0 ? "ROM -$" + HexText(std::uint32_t(-pos), 1)
                        : "ROM $" + HexText(std::uint32_t(pos), 1);
    }
    return text;
}

} // namespace quelmo
