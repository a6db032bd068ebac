// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quelmo {

// The one error type of the program. Its text is exactly what the user sees
// in the error box (the box adds the closing full stop).
class QuelmoError : public std::runtime_error {
  public:
    explicit QuelmoError(const std::string& text) : std::runtime_error(text) {}
};

// The text as the error box shows it: with a closing full stop, unless it
// ends in "." or in a character that sorts before it. The command-line tool
// prints the same.
std::string ShownErrorText(const std::string& text);

[[noreturn]] void RaiseCannotOpenFile(const std::string& fileName);
[[noreturn]] void RaiseCannotCreateFile(const std::string& fileName);
[[noreturn]] void RaiseStreamReadError();
[[noreturn]] void RaiseStreamWriteError();
[[noreturn]] void RaiseNotAnInteger(const std::string& text);
[[noreturn]] void RaiseRangeCheckError();
[[noreturn]] void RaiseOutOfMemory();

// Dynamic arrays may not reach 2 GB; larger sizes are a range error, as are
// negative counts. A failed allocation is "Out of memory". On any error the
// vector keeps its earlier contents.
inline constexpr std::uint64_t kMaxArrayBytes = 0x80000000ull;

template <typename T> void SizeArray(std::vector<T>& array, std::int64_t count) {
    if (count < 0 || static_cast<std::uint64_t>(count) * sizeof(T) >= kMaxArrayBytes)
        RaiseRangeCheckError();
    try {
        array.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory();
    } catch (const std::length_error&) {
        RaiseOutOfMemory();
    }
}

} // namespace quelmo
