// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include <QString>

namespace quelmo {

// Qt reads file names as UTF-8, so a name whose bytes are not UTF-8 (a
// Latin-1 name made on an older system, say) reaches the program with its
// odd bytes already replaced and cannot be opened under that name. Such names
// are caught where the program gets them and shown with each odd byte as
// \xNN, the bytes the user can see with `ls -b`.

// `bytes` as text: valid UTF-8 decoded, every other byte written as \xNN.
QString ShownFileName(std::string_view bytes);

// The message for the first of `argv[1..argc)` that is not UTF-8, or an empty
// text when all are: "Cannot open file d\xE9f.ini: its name is not UTF-8.
// Rename the file to open it."
QString NonUtf8ArgumentError(int argc, const char* const* argv);

} // namespace quelmo
