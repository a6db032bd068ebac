// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/Error.h"

namespace quelmo {

// Builds the program's error texts and throws them as QuelmoError, without a closing full stop;
// ShownErrorText adds that only when a text is displayed.
std::string ShownErrorText(const std::string& text) {
    // The cast keeps a UTF-8 byte above 0x7F from comparing as negative where char is signed. A
    // text ending in ")" (0x29, below 0x2E) stays as it is.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        return text + '.';
    return text;
}

void RaiseCannotOpenFile(const std::string& fileName) {
    throw QuelmoError("Cannot open file " + fileName);
}

void RaiseCannotCreateFile(const std::string& fileName) {
    throw QuelmoError("Cannot create file " + fileName);
}

void RaiseStreamReadError() {
    throw QuelmoError("Stream read error");
}

void RaiseStreamWriteError() {
    throw QuelmoError("Stream write error");
}

void RaiseNotAnInteger(const std::string& text) {
    throw QuelmoError("'" + text + "' is not a valid integer value");
}

void RaiseRangeCheckError() {
    throw QuelmoError("Range check error");
}

void RaiseOutOfMemory() {
    throw QuelmoError("Out of memory");
}

} // namespace quelmo
