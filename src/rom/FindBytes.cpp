// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/FindBytes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "definitions/Error.h"
#include "definitions/Notation.h"

namespace quelmo {

namespace {

// The comma counts as blank, so "0, 11" splits into the same words as "0 11", and doubled or
// trailing commas leave no empty word behind.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
}

// The digit is read as hex first and then held against the base: 'B' is 11, which passes in base
// 16 but is refused in base 10 or 2.
std::optional<int> DigitValue(char c, int base) {
    const int value = HexDigitValue(c);
    if (value < 0 || value >= base)
        return std::nullopt;
    return value;
}

// Nothing for an empty string or for one character that is no digit of the base. A sign is no
// digit either, so "-1" is refused.
std::optional<int> Number(std::string_view digits, int base) {
    if (digits.empty() || digits.size() > 9)
        return std::nullopt;
    int value = 0;
    for (char c : digits) {
        const auto digit = DigitValue(c, base);
        if (!digit)
            return std::nullopt;
        value = value * base + *digit;
    }
    return value;
}

// One word of an assembler line or a C array.
std::optional<std::uint8_t> SourceByte(std::string_view word) {
    // The prefix picks the base: "$0B" and "0x0B" give 11, "%101" and "0b101" give 5, and a bare
    // "11" is decimal eleven. The size tests ask for at least one digit after the prefix, so a
    // lone "$" falls through to the decimal branch and fails there.
    std::optional<int> value;
    if (word.size() > 1 && word[0] == '$')
        value = Number(word.substr(1), 16);
    else if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
        value = Number(word.substr(2), 16);
    else if (word.size() > 1 && word[0] == '%')
        value = Number(word.substr(1), 2);
    else if (word.size() > 2 && word[0] == '0' && (word[1] == 'b' || word[1] == 'B'))
        value = Number(word.substr(2), 2);
    else
        value = Number(word, 10);
    if (!value || *value > 255)
        return std::nullopt;
    return std::uint8_t(*value);
}

// Quotes at most 40 characters of the word, so that a long run of pasted text keeps the message
// short. It never returns, which is why callers may use the parsed value right after their check.
[[noreturn]] void NoByte(std::string_view word) {
    throw QuelmoError("'" + std::string(word.substr(0, 40)) +
                      "' is no byte: write hex bytes (00 0B 03), .byte or .db lines "
                      "(.byte 0, 11, $0B) or a C array ({ 0, 11, 0x0B }); ?? matches any byte");
}

// The word must end the line or be followed by a separator: ".byt" does not match ".byte 1", and
// "db05" stays a pair of hex bytes.
bool StartsWithWord(std::string_view line, std::string_view word) {
    return line.size() >= word.size() && SameTextIgnoringCase(line.substr(0, word.size()), word) &&
           (line.size() == word.size() || IsSpace(line[word.size()]));
}

// Comments gone: "//" and "/* */" of C, ";" of assemblers.
std::string WithoutComments(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 1;
            out += ' ';
        } else if (text.compare(i, 2, "//") == 0 || text[i] == ';') {
            const std::size_t end = text.find('\n', i);
            // Stops one short of the line break, so the loop's own step lands on it and copies it;
            // without it the next line would join this one. A comment on the last line runs to the
            // end of the text.
            i = end == std::string_view::npos ? text.size() : end - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

BytePattern ParseBytePattern(std::string_view text) {
    const std::string plain = WithoutComments(text);
    std::string_view rest = plain;
    BytePattern pattern;
    auto add = [&](std::optional<std::uint8_t> byte) {
        // Checked before the push, so the pattern never grows past the limit, wildcards included.
        if (pattern.size() >= kMaxPatternBytes)
            throw QuelmoError("The bytes to find are more than " +
                              std::to_string(kMaxPatternBytes) + "; look for fewer");
        pattern.push_back(byte);
    };
    const std::size_t open = rest.find('{');
    const bool cArray = open != std::string_view::npos;
    if (cArray) {
        const std::size_t close = rest.find('}', open);
        // Only what lies between the first brace and the next closing one is read, so a
        // declaration before it is ignored. Without a closing brace the rest of the text counts.
        rest = rest.substr(open + 1, close == std::string_view::npos ? std::string_view::npos
                                                                     : close - open - 1);
    }
    // Line by line: a line with a directive holds source numbers, others
    // hex bytes (unless within a C array).
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        line = TrimControl(line);
        // A label before the directive ("metatiles: .byte ...") is left out.
        if (const std::size_t colon = line.find(':');
            colon != std::string_view::npos && line.find('.') > colon && !cArray)
            line = TrimControl(line.substr(colon + 1));
        bool source = cArray;
        for (std::string_view directive : {".byte", ".byt", ".db", "db", ".dc.b"}) {
            if (StartsWithWord(line, directive)) {
                line.remove_prefix(directive.size());
                source = true;
                break;
            }
        }
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && IsSpace(line[i]))
                ++i;
            std::size_t j = i;
            while (j < line.size() && !IsSpace(line[j]))
                ++j;
            const std::string_view word = line.substr(i, j - i);
            i = j;
            if (word.empty())
                continue;
            if (word == "??") {
                add(std::nullopt);
                continue;
            }
            if (source) {
                const auto byte = SourceByte(word);
                if (!byte)
                    NoByte(word);
                add(*byte);
                continue;
            }
            // Hex bytes, two digits each, written apart or together.
            if (word.size() % 2 != 0)
                NoByte(word);
            // "0B03" gives 0Bh, then 03h. On a line without a directive "11" is therefore 17, not
            // eleven.
            for (std::size_t k = 0; k < word.size(); k += 2) {
                const auto byte = Number(word.substr(k, 2), 16);
                if (!byte)
                    NoByte(word);
                add(std::uint8_t(*byte));
            }
        }
    }
    if (pattern.empty())
        throw QuelmoError("There are no bytes to find: write hex bytes (00 0B 03), .byte or .db "
                          "lines, or a C array");
    return pattern;
}

std::vector<std::int64_t> FindPattern(std::span<const std::uint8_t> bytes,
                                      const BytePattern& pattern, std::size_t limit,
                                      std::size_t* total) {
    std::vector<std::int64_t> found;
    std::size_t count = 0;
    // A longer pattern than the data must stop here, since the unsigned subtraction for the last
    // start would wrap.
    if (!pattern.empty() && pattern.size() <= bytes.size()) {
        // The first byte that is no wildcard is looked for with memchr.
        const auto anchor = std::find_if(pattern.begin(), pattern.end(),
                                         [](const auto& b) { return b.has_value(); });
        const std::size_t shift = std::size_t(anchor - pattern.begin());
        const std::size_t last = bytes.size() - pattern.size();
        std::size_t start = 0;
        while (start <= last) {
            if (anchor != pattern.end()) {
                const void* hit =
                    std::memchr(bytes.data() + start + shift, **anchor, last - start + 1);
                if (!hit)
                    break;
                start = std::size_t(static_cast<const std::uint8_t*>(hit) - bytes.data()) - shift;
            }
            bool match = true;
            for (std::size_t k = 0; k < pattern.size() && match; ++k)
                match = !pattern[k] || bytes[start + k] == *pattern[k];
            if (match) {
                // The limit caps the list but not the count, so the total can exceed the number of
                // positions returned.
                if (found.size() < limit)
                    found.push_back(std::int64_t(start));
                ++count;
            }
            // Moves on by one byte, not by the pattern's length, so overlapping matches count: 00
            // 00 is found twice in 00 00 00.
            ++start;
        }
    }
    if (total)
        *total = count;
    return found;
}

} // namespace quelmo
