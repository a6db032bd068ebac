// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include <QUndoCommand>

namespace quelmo {

class QuelmoDocument;

// One change of a game colour byte: colour `colour` (0..3) of palette
// `palette` (0..3) of a level's colours, before and after. Undo and redo go
// to that level and make that palette current, so the change is on screen.
// Typing in one box edits one byte again and again: such edits merge into
// one step.
class SetColourCommand : public QUndoCommand {
  public:
    SetColourCommand(QuelmoDocument& document, std::int32_t level, int palette, int colour,
                     std::uint8_t oldNumber, std::uint8_t newNumber);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

  private:
    void Write(const std::uint8_t& number);

    QuelmoDocument& document_;
    std::int32_t level_;
    int palette_;
    int colour_;
    std::uint8_t oldNumber_;
    std::uint8_t newNumber_;
};

} // namespace quelmo
