// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SetColourCommand.h"

#include "editor/QuelmoDocument.h"
#include "render/Captions.h"

namespace quelmo {

// Undo step for one colour byte that can absorb later edits of the same byte. QUndoStack runs redo
// on push, then offers the new command to the one before it through mergeWith.
SetColourCommand::SetColourCommand(QuelmoDocument& document, std::int32_t level, int palette,
                                   int colour, std::uint8_t oldNumber, std::uint8_t newNumber)
    : document_(document), level_(level), palette_(palette), colour_(colour), oldNumber_(oldNumber),
      newNumber_(newNumber) {
    setText(QStringLiteral("Set Colour $") + BlockNumberText(newNumber));
}

void SetColourCommand::undo() {
    document_.WriteColour(level_, palette_, colour_, oldNumber_);
}

void SetColourCommand::redo() {
    document_.WriteColour(level_, palette_, colour_, newNumber_);
}

// Qt calls this only when both ids are equal, which the cast relies on.
bool SetColourCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const SetColourCommand*>(other);
    if (next->level_ != level_ || next->palette_ != palette_ || next->colour_ != colour_)
        return false;
    // oldNumber_ stays: 5 to 6, then 6 to 7, becomes 5 to 7.
    newNumber_ = next->newNumber_;
    setText(next->text());
    return true;
}

} // namespace quelmo
