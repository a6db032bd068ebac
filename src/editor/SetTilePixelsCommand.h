// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include <QUndoCommand>

namespace quelmo {

class QuelmoDocument;

// A pixel of a tile, with its value before and after.
struct TilePixelChange {
    int tile = 0;
    int x = 0;
    int y = 0;
    std::uint8_t before = 0;
    std::uint8_t after = 0;
};

// The pixels of one stroke on one level's pattern table: pixels drawn with
// the same nonzero stroke merge into one step, so that a drag is one undo
// step; stroke 0 is a step of its own. Undo and redo go to the level first.
class SetTilePixelsCommand : public QUndoCommand {
  public:
    SetTilePixelsCommand(QuelmoDocument& document, std::int32_t level, std::uint64_t stroke,
                         std::vector<TilePixelChange> changes, const QString& text);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

  private:
    void Write(bool forward);

    QuelmoDocument& document_;
    std::int32_t level_;
    std::uint64_t stroke_;
    std::vector<TilePixelChange> changes_;
};

} // namespace quelmo
