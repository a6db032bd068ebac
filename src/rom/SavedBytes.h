// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "rom/RomImage.h"

namespace quelmo {

// What the ROM file held when it was last read or saved, kept beside the
// image being edited without a second copy of it: the image is cut into
// pieces of kPieceBytes, and a piece's file bytes are set aside just before
// its first write. Every piece not set aside holds the file's bytes.
class SavedBytes {
  public:
    static constexpr std::size_t kPieceBytes = 4096;

    // The image is the file's content again (read, or just saved).
    void Clear();
    bool Empty() const { return kept_.empty(); }

    // To be called before `position` of `image` is written; sets aside its
    // piece unless that was done already. Positions outside the image are
    // never written, so they change nothing.
    void Keep(const RomImage& image, std::int64_t position);

    // Whether `image` differs from the file's content.
    [[nodiscard]] bool Differs(const RomImage& image) const;

    // Calls visit(position, fileByte) for every position where `image`
    // differs from the file's content, in increasing order.
    template <typename Visit> void EachChange(const RomImage& image, Visit&& visit) const;

    // Whether `other` holds exactly the file's content.
    [[nodiscard]] bool IsFileContent(const RomImage& image, const RomImage& other) const;

    // The CRC-32 of the file's content.
    [[nodiscard]] std::uint32_t FileCrc32(const RomImage& image) const;

    // The image's current bytes of the pieces set aside, and their return:
    // for a look at the image with something written into it for a moment.
    [[nodiscard]] std::vector<std::uint8_t> KeptPiecesOf(const RomImage& image) const;
    void PutBackKeptPieces(const std::vector<std::uint8_t>& bytes, RomImage& image) const;

  private:
    // The piece's extent in an image of `size` bytes (the last may be short).
    static std::size_t PieceBytes(std::size_t piece, std::size_t size);

    std::vector<std::unique_ptr<std::uint8_t[]>> pieces_; // by piece, once one was kept
    std::vector<std::size_t> kept_;                       // the pieces set aside, ascending
};

template <typename Visit> void SavedBytes::EachChange(const RomImage& image, Visit&& visit) const {
    for (const std::size_t piece : kept_) {
        const std::uint8_t* const file = pieces_[piece].get();
        const std::size_t first = piece * kPieceBytes;
        const std::size_t n = PieceBytes(piece, image.size());
        for (std::size_t k = 0; k < n; ++k)
            if (image[first + k] != file[k])
                visit(first + k, file[k]);
    }
}

} // namespace quelmo
