// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/SavedBytes.h"

#include <algorithm>
#include <cstring>

#include "rom/Crc32.h"

namespace quelmo {

// Rebuilds the file's content from the edited image and the pieces that Keep has set aside.
// pieces_ finds a copy by piece number, while kept_ lists the same pieces in ascending order, so
// that IsFileContent and FileCrc32 can go through the file front to back, taking image bytes up to
// a kept piece and then the copy. This holds only if Keep runs before a write and the image keeps
// its size until Clear.
std::size_t SavedBytes::PieceBytes(std::size_t piece, std::size_t size) {
    const std::size_t first = piece * kPieceBytes;
    return first >= size ? 0 : std::min(kPieceBytes, size - first);
}

void SavedBytes::Clear() {
    pieces_.clear();
    pieces_.shrink_to_fit();
    kept_.clear();
    kept_.shrink_to_fit();
}

void SavedBytes::Keep(const RomImage& image, std::int64_t position) {
    if (position < 0 || std::uint64_t(position) >= image.size())
        return;
    const std::size_t piece = std::size_t(position) / kPieceBytes;
    // Rounded up for a short last piece: 10000 bytes make 3 pieces, the last of 1808 bytes.
    if (pieces_.empty())
        pieces_.resize((image.size() + kPieceBytes - 1) / kPieceBytes);
    // A second copy would take in bytes already edited, and would list the piece twice in kept_.
    if (pieces_[piece])
        return;
    const std::size_t n = PieceBytes(piece, image.size());
    auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(n);
    std::memcpy(bytes.get(), image.data() + piece * kPieceBytes, n);
    pieces_[piece] = std::move(bytes);
    kept_.insert(std::upper_bound(kept_.begin(), kept_.end(), piece), piece);
}

bool SavedBytes::Differs(const RomImage& image) const {
    // Pieces not kept equal the file, so these suffice. An edit that was undone by hand is no
    // difference.
    return std::any_of(kept_.begin(), kept_.end(), [&](std::size_t piece) {
        return std::memcmp(pieces_[piece].get(), image.data() + piece * kPieceBytes,
                           PieceBytes(piece, image.size())) != 0;
    });
}

bool SavedBytes::IsFileContent(const RomImage& image, const RomImage& other) const {
    if (other.size() != image.size())
        return false;
    if (image.empty())
        return true; // and no null pointer reaches memcmp
    std::size_t next = 0; // the next piece compared with the image itself
    for (const std::size_t piece : kept_) {
        const std::size_t from = next * kPieceBytes;
        if (std::memcmp(image.data() + from, other.data() + from, piece * kPieceBytes - from) != 0)
            return false;
        if (std::memcmp(pieces_[piece].get(), other.data() + piece * kPieceBytes,
                        PieceBytes(piece, image.size())) != 0)
            return false;
        next = piece + 1;
    }
    // If a short last piece was kept, next * kPieceBytes lies past the end; without the min the
    // remaining length would wrap round to a huge number.
    const std::size_t from = std::min(next * kPieceBytes, image.size());
    return std::memcmp(image.data() + from, other.data() + from, image.size() - from) == 0;
}

std::uint32_t SavedBytes::FileCrc32(const RomImage& image) const {
    std::uint32_t crc = 0;
    std::size_t next = 0;
    for (const std::size_t piece : kept_) {
        const std::size_t from = next * kPieceBytes;
        // Between two adjoining kept pieces this length is 0 and the sum passes through unchanged.
        crc = Crc32(image.data() + from, piece * kPieceBytes - from, crc);
        crc = Crc32(pieces_[piece].get(), PieceBytes(piece, image.size()), crc);
        next = piece + 1;
    }
    const std::size_t from = std::min(next * kPieceBytes, image.size());
    return Crc32(image.data() + from, image.size() - from, crc);
}

std::vector<std::uint8_t> SavedBytes::KeptPiecesOf(const RomImage& image) const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kept_.size() * kPieceBytes);
    for (const std::size_t piece : kept_) {
        const auto* const from = image.data() + piece * kPieceBytes;
        bytes.insert(bytes.end(), from, from + PieceBytes(piece, image.size()));
    }
    return bytes;
}

// Expects the bytes from KeptPiecesOf with no Keep or Clear in between, as both find their place
// only by walking kept_.
void SavedBytes::PutBackKeptPieces(const std::vector<std::uint8_t>& bytes, RomImage& image) const {
    std::size_t at = 0;
    for (const std::size_t piece : kept_) {
        const std::size_t n = PieceBytes(piece, image.size());
        std::memcpy(image.data() + piece * kPieceBytes, bytes.data() + at, n);
        at += n;
    }
}

} // namespace quelmo
