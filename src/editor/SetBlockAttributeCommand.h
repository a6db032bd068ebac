// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include <QUndoCommand>

namespace quelmo {

class QuelmoDocument;

// One change of a block's attribute byte: which block of which level, and the
// byte before and after. Undo and redo go to that level and block first, as
// cell edits do.
class SetBlockAttributeCommand : public QUndoCommand {
  public:
    SetBlockAttributeCommand(QuelmoDocument& document, std::int32_t level, std::int32_t block,
                             std::uint8_t oldAttribute, std::uint8_t newAttribute, int palette);

    void undo() override;
    void redo() override;

  private:
    void Write(const std::uint8_t& attribute);

    QuelmoDocument& document_;
    std::int32_t level_;
    std::int32_t block_;
    std::uint8_t oldAttribute_;
    std::uint8_t newAttribute_;
};

} // namespace quelmo
