// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quelmo {

enum class Severity { Error, Warning };

// "error" or "warning".
const char* SeverityName(Severity severity);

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
