// SPDX-License-Identifier: GPL-3.0-or-later
#include "Games.h"

#include <stdexcept>

#include <QByteArray>
#include <QFile>

namespace quelmo::bench {

// Replaces what the file held; a short write counts as failure, just as a failed open does.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

Game MakeGame(std::int32_t blocks, int side, std::size_t romBytes) {
    Game game;
    // The returned Game owns this folder: the files go when it is destroyed, so it must outlive
    // every use of the paths.
    game.dir = std::make_unique<QTemporaryDir>();
    game.romBytes = romBytes;
    const std::size_t tableAt = 0x10;
    const std::size_t tilesAt = tableAt + std::size_t(blocks) * std::size_t(side * side);
    // For 256 blocks of side 2 the table takes 0x400 bytes, so the tiles start at 0x410 and the
    // ROM needs at least 0x1410 bytes.
    if (tilesAt + 0x1000 > romBytes)
        throw std::runtime_error("the generated ROM is too small for its table");
    QByteArray rom(qsizetype(romBytes), '\0');
    // The explicit length keeps the trailing zero byte, which would otherwise end the string.
    rom.replace(0, 6, QByteArray("NES\x1A\x40\x00", 6));
    // Starts past the header; the shifted term varies the pattern, which would otherwise repeat
    // every 256 bytes.
    for (std::size_t i = 16; i < romBytes; ++i)
        rom[qsizetype(i)] = char((i * 37u) ^ (i >> 9));
    game.rom = game.dir->filePath(QStringLiteral("game.nes"));
    // Locations are written in hexadecimal, sizes and counts in decimal.
    const QByteArray definition =
        "[General]\r\nGameName=Generated\r\nTSADataHeight=" + QByteArray::number(side) +
        "\r\nTSADataWidth=" + QByteArray::number(side) +
        "\r\nTSADataLocation=" + QByteArray::number(qulonglong(tableAt), 16) +
        "\r\nNumberOfBlocksToLoad=" + QByteArray::number(blocks) +
        "\r\nPatternTableLocation=" + QByteArray::number(qulonglong(tilesAt), 16) +
        "\r\nTSABlockSizeMultiplier=2\r\n";
    game.definition = game.dir->filePath(QStringLiteral("game.ini"));
    if (!WriteFile(game.rom, rom) || !WriteFile(game.definition, definition))
        throw std::runtime_error("cannot write the generated game");
    return game;
}

} // namespace quelmo::bench
