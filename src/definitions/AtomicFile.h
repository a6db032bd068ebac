#pragma once

#include <cstddef>

#include <QString>

namespace quelmo {

// Replaces the file's whole content with `size` bytes. The bytes go to a new
// file beside it, which is renamed over the old one only once every byte is
// on disk; the old file's permissions are kept. Raises
// "Cannot create file <name>" or "Stream write error"; on any failure the
// file is left exactly as it was.
void ReplaceFileAtomically(const QString& fileName, const char* data, std::size_t size);

} // namespace quelmo
