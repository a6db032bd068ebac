// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>
#include <QUndoCommand>

#include "patch/Patch.h"

namespace quelmo {

class QuelmoDocument;

// An IPS or BPS patch applied to the image: one step, which holds each run
// of bytes it changed, before and after.
class ApplyPatchCommand : public QUndoCommand {
  public:
    struct Run {
        std::int64_t position;
        std::vector<std::uint8_t> before;
        std::vector<std::uint8_t> after;
    };

    ApplyPatchCommand(QuelmoDocument& document, std::vector<Run> runs, const QString& name);
    void undo() override;
    void redo() override;
    // How many bytes it changes.
    std::size_t ChangedBytes() const;

  private:
    void Write(bool after);

    QuelmoDocument& document_;
    std::vector<Run> runs_;
};

// The step that applies `patch` to the document's image as it is now, with
// the table's edits in it; `name` is the patch file's, for the step's text.
// Raises what ApplyPatch raises, and refuses a patch that changes the
// image's size, as the document edits an image at the size it was read.
// Nothing when the patch changes no byte.
[[nodiscard]] std::unique_ptr<ApplyPatchCommand>
MakeApplyPatchCommand(QuelmoDocument& document, ByteSpan patch, const QString& name);

} // namespace quelmo
