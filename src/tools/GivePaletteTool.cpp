// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/GivePaletteTool.h"

#include "editor/QuelmoDocument.h"
#include "tools/PlaceText.h"

namespace quelmo {

// Offers the tool just while the document has attributes; a release then sets the current palette
// at the cell hit, and one off the cells does nothing.
bool GivePaletteTool::Ready() const {
    return document_.HasAttributes();
}

void GivePaletteTool::Release(const ToolEvent& event) {
    if (const auto cell = BlockCellAtPixel(document_, event.pixel))
        document_.SetCellPalette(cell->row, cell->column, document_.CurrentPalette());
}

} // namespace quelmo
