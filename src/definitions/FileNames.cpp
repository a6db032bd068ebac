// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/FileNames.h"

namespace quelmo {

namespace {

// The length of the UTF-8 sequence at the start of `bytes`, or 0 when those
// bytes do not start one (a stray, overlong, surrogate or cut-off sequence).
std::size_t Utf8SequenceLength(std::string_view bytes) {
    // `bytes` must hold at least one byte, since the lead is read without a size test; both
    // callers loop only while bytes remain.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    // 0x80 to 0xC1 match no branch and give 0: they are continuation bytes, or leads that could
    // only start an overlong form.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        if (lead == 0xF4)
            high = 0x8F; // past U+10FFFF
    } else {
        return 0;
    }
    // The size test has to come first, or a lead byte at the very end would make byte(1) read past
    // the view.
    if (bytes.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

bool IsUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t length = Utf8SequenceLength(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

} // namespace

QString ShownFileName(std::string_view bytes) {
    QString shown;
    while (!bytes.empty()) {
        const std::size_t length = Utf8SequenceLength(bytes);
        // Only one byte is dropped, so decoding resumes at the very next one. In "d\xE9f" the 0xE9
        // asks for three bytes but two are left, so it is written as \xE9 and the "f" is still
        // read as a letter.
        if (length == 0) {
            shown += QString::asprintf("\\x%02X", static_cast<unsigned char>(bytes[0]));
            bytes.remove_prefix(1);
        } else {
            shown += QString::fromUtf8(bytes.data(), static_cast<qsizetype>(length));
            bytes.remove_prefix(length);
        }
    }
    return shown;
}

QString NonUtf8ArgumentError(int argc, const char* const* argv) {
    // argv[0] is the program itself, not a file to open, so the check starts at 1.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (!IsUtf8(argument))
            return QStringLiteral("Cannot open file %1: its name is not UTF-8. Rename the file to "
                                  "open it.")
                .arg(ShownFileName(argument));
    }
    return {};
}

} // namespace quelmo
