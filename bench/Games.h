// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <QString>
#include <QTemporaryDir>

namespace quelmo::bench {

// A generated game on disk: a ROM of `romBytes` with `blocks` blocks of
// side x side cells right after the iNES header, a pattern table of 256
// varied tiles after them, and a definition for it.
struct Game {
    std::unique_ptr<QTemporaryDir> dir;
    QString definition;
    QString rom;
    std::size_t romBytes = 0;
};

// Raises std::runtime_error when the files cannot be written.
Game MakeGame(std::int32_t blocks, int side, std::size_t romBytes);

// Writes `bytes` to `path`; false on failure.
bool WriteFile(const QString& path, const QByteArray& bytes);

} // namespace quelmo::bench
