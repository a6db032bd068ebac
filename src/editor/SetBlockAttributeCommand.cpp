// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SetBlockAttributeCommand.h"

#include "editor/QuelmoDocument.h"
#include "rom/Attributes.h"

namespace quelmo {

// Changes one attribute byte of a block and takes the change back. Undo and redo differ only in
// the byte they hand to Write, which makes the level and block current, finds the byte in the
// image and writes it as attribute data.
SetBlockAttributeCommand::SetBlockAttributeCommand(QuelmoDocument& document, std::int32_t level,
                                                   std::int32_t block, std::uint8_t oldAttribute,
                                                   std::uint8_t newAttribute, int palette)
    : document_(document), level_(level), block_(block), oldAttribute_(oldAttribute),
      newAttribute_(newAttribute) {
    setText(QStringLiteral("Give Palette %1").arg(palette));
}

void SetBlockAttributeCommand::Write(const std::uint8_t& attribute) {
    document_.GoTo(Place::OfBlock(level_, block_));
    // Looked up after GoTo, since the call names a block but no level; without a position inside
    // the image nothing is written.
    const auto position = document_.AttributePositionOf(block_);
    if (!position || !InImage(document_.RomData(), *position))
        return;
    const QuelmoDocument::BytesAt run{*position, {&attribute, 1}};
    document_.SetImageBytes({&run, 1}, ImageData::Attribute);
}

void SetBlockAttributeCommand::undo() {
    Write(oldAttribute_);
}

void SetBlockAttributeCommand::redo() {
    Write(newAttribute_);
}

} // namespace quelmo
