// SPDX-License-Identifier: GPL-3.0-or-later
// quelmo-cli export --tiles and apply --tiles: the pattern table's tiles as
// CHR bytes or a PNG picture, and back into the ROM.
#pragma once

#include <ostream>

#include <QCommandLineParser>
#include <QStringList>

#include "export/ExportFormats.h"

namespace quelmo {

// export DEF ROM --tiles --format chr|png: the options are checked here.
int ExportTiles(const ExportFormatRow& format, const QCommandLineParser& parser,
                const QStringList& files, std::ostream& out);

// apply DEF ROM --tiles FILE.chr|FILE.png.
int ApplyTiles(const QCommandLineParser& parser, const QStringList& files);

} // namespace quelmo
