// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include <QByteArray>
#include <QString>

#include "editor/BlockClipboard.h"
#include "editor/QuelmoDocument.h"

namespace quelmo::fuzz {

// QUELMO_FUZZ_TRACE=1 prints each step of the script, to follow a finding.
bool Tracing();
// Whether walking the definition's tables and rooms is cheap enough.
bool WithinBounds(const TSADataFileStr& def);
// "level L, block B: ", to begin a finding's text.
std::string At(const QuelmoDocument& doc);

// Each raises a Finding when the document is not what it must be.
// Usage is what a recount of the rooms gives.
void CheckUsage(const QuelmoDocument& doc, const char* after);
// Find Uses and the rooms of each block, against the counts.
void CheckUses(const QuelmoDocument& doc);
// The block sheet and the rooms, whole when small, else a part of each.
void Draw(const QuelmoDocument& doc, bool grid);
// The blocks, then the rooms, exported as JSON and applied again: the image,
// the blocks and the usage stay as they were.
void JsonRoundTrips(QuelmoDocument& doc);
// The fuzzed text through both clipboard forms; the current block's copy
// through both, back to itself. Returns the clip the text gives, if any.
std::optional<BlockClip> Clipboard(const QuelmoDocument& doc, const QString& text,
                                   const QByteArray& bytes);
// The fuzzed text as hex tiles, and the fuzzed bytes as CHR bytes and as a
// PNG in a palette: whatever each form reads, written again in that form,
// reads back the same; what it refuses, it refuses with QuelmoError.
void TileClipboardForms(const QString& text, const QByteArray& bytes);
// The fuzzed text as a JSON table, applied as `quelmo-cli apply` applies it.
void ApplyText(QuelmoDocument& doc, const QByteArray& text);

} // namespace quelmo::fuzz
