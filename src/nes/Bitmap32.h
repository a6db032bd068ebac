// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace quelmo {

// A pixel: 0xAARRGGBB, the layout of QImage's RGB32/ARGB32 formats. Nothing
// blends or consults alpha.
using TColor32 = std::uint32_t;

inline constexpr TColor32 kOpaqueRed = 0xFFFF0000u;
inline constexpr TColor32 kOpaqueBlack = 0xFF000000u;

// The program's one bitmap type: a width x height block of TColor32 pixels,
// row by row. All drawing operations clip to the bitmap.
class Bitmap32 {
  public:
    Bitmap32() = default;
    Bitmap32(int width, int height) { SetSize(width, height); }

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Setting the size the bitmap already has keeps its pixels; any other size
    // starts with every pixel 0.
    void SetSize(int width, int height);

    TColor32 Pixel(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }
    void SetPixel(int x, int y, TColor32 colour) { pixels_[std::size_t(y) * width_ + x] = colour; }

    // Copies the w x h rectangle of `source` at (sx, sy) to (dx, dy), clipped
    // to both bitmaps. Pixel values move unchanged.
    void CopyRect(int dx, int dy, const Bitmap32& source, int sx, int sy, int w, int h);

    // Fills the rectangle [x1, x2) x [y1, y2), clipped.
    void FillRect(int x1, int y1, int x2, int y2, TColor32 colour);

    // A one-pixel outline of the rectangle [x1, x2) x [y1, y2), clipped.
    void FrameRect(int x1, int y1, int x2, int y2, TColor32 colour);

    const TColor32* Bits() const { return pixels_.data(); }
    // The Width() pixels of row y (0 <= y < Height()), for drawing whole rows.
    TColor32* ScanLine(int y) { return pixels_.data() + std::size_t(y) * width_; }
    bool operator==(const Bitmap32&) const = default;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<TColor32> pixels_;
};

} // namespace quelmo
