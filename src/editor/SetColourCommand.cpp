// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SetColourCommand.h"

#include "editor/CommandIds.h"
#include "editor/QuelmoDocument.h"
#include "render/Captions.h"
#include "rom/Attributes.h"

namespace quelmo {

// Changes one colour byte of a level's palettes, and folds repeated changes of the same byte into
// one undo step. Undo and redo send the old or new number through Write, which finds the byte only
// after going to the level and palette.
SetColourCommand::SetColourCommand(QuelmoDocument& document, std::int32_t level, int palette,
                                   int colour, std::uint8_t oldNumber, std::uint8_t newNumber)
    : document_(document), level_(level), palette_(palette), colour_(colour), oldNumber_(oldNumber),
      newNumber_(newNumber) {
    setText(QStringLiteral("Set Colour $") + BlockNumberText(newNumber));
}

void SetColourCommand::Write(const std::uint8_t& number) {
    document_.GoTo(Place::OfPalette(level_, palette_));
    const auto position = document_.ColourPosition(palette_, colour_);
    if (!position || !InImage(document_.RomData(), *position))
        return;
    const QuelmoDocument::BytesAt run{*position, {&number, 1}};
    document_.SetImageBytes({&run, 1}, ImageData::Colour);
}

void SetColourCommand::undo() {
    Write(oldNumber_);
}

void SetColourCommand::redo() {
    Write(newNumber_);
}

int SetColourCommand::id() const {
    return int(CommandId::Colour);
}

// The cast relies on Qt offering only commands with an equal id. The oldest number stays and the
// newest is taken over: 1 to 2, then 2 to 3, becomes 1 to 3.
bool SetColourCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const SetColourCommand*>(other);
    if (next->level_ != level_ || next->palette_ != palette_ || next->colour_ != colour_)
        return false;
    newNumber_ = next->newNumber_;
    setText(next->text());
    return true;
}

} // namespace quelmo
