// SPDX-License-Identifier: GPL-3.0-or-later
#include "nes/Bitmap32.h"

#include <algorithm>
#include <cstring>

#include "definitions/Error.h"

namespace quelmo {

namespace {

// A rectangle [x1, x2) x [y1, y2) in 64-bit, so that clipping arithmetic on
// extreme int arguments cannot overflow.
struct Span {
    std::int64_t x1, y1, x2, y2;
};

Span Clip(Span r, int width, int height) {
    r.x1 = std::max<std::int64_t>(r.x1, 0);
    r.y1 = std::max<std::int64_t>(r.y1, 0);
    r.x2 = std::min<std::int64_t>(r.x2, width);
    r.y2 = std::min<std::int64_t>(r.y2, height);
    return r;
}

bool Empty(const Span& r) {
    return r.x1 >= r.x2 || r.y1 >= r.y2;
}

} // namespace

void Bitmap32::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_)
        return;
    // Sized aside, so a size that cannot be had leaves the bitmap as it was.
    std::vector<TColor32> pixels;
    SizeArray(pixels, std::int64_t(width) * std::int64_t(height));
    pixels_.swap(pixels);
    width_ = width;
    height_ = height;
}

void Bitmap32::CopyRect(int dx, int dy, const Bitmap32& source, int sx, int sy, int w, int h) {
    std::int64_t x0 = dx, y0 = dy, sx0 = sx, sy0 = sy, cw = w, ch = h;
    // Clip against the source, then the target, moving both corners together.
    if (sx0 < 0) {
        x0 -= sx0;
        cw += sx0;
        sx0 = 0;
    }
    if (sy0 < 0) {
        y0 -= sy0;
        ch += sy0;
        sy0 = 0;
    }
    if (x0 < 0) {
        sx0 -= x0;
        cw += x0;
        x0 = 0;
    }
    if (y0 < 0) {
        sy0 -= y0;
        ch += y0;
        y0 = 0;
    }
    cw = std::min({cw, std::int64_t(source.width_) - sx0, std::int64_t(width_) - x0});
    ch = std::min({ch, std::int64_t(source.height_) - sy0, std::int64_t(height_) - y0});
    if (cw <= 0 || ch <= 0)
        return;

    // memmove and a row order chosen by direction keep a copy within one
    // bitmap correct when the two rectangles overlap.
    const bool upward = &source == this && y0 > sy0;
    for (std::int64_t i = 0; i < ch; ++i) {
        const std::int64_t row = upward ? ch - 1 - i : i;
        const TColor32* from = source.pixels_.data() + (sy0 + row) * source.width_ + sx0;
        TColor32* to = pixels_.data() + (y0 + row) * width_ + x0;
        std::memmove(to, from, std::size_t(cw) * sizeof(TColor32));
    }
}

void Bitmap32::FillRect(int x1, int y1, int x2, int y2, TColor32 colour) {
    const Span r = Clip({x1, y1, x2, y2}, width_, height_);
    if (Empty(r))
        return;
    for (std::int64_t y = r.y1; y < r.y2; ++y) {
        TColor32* row = pixels_.data() + y * width_;
        std::fill(row + r.x1, row + r.x2, colour);
    }
}

void Bitmap32::FrameRect(int x1, int y1, int x2, int y2, TColor32 colour) {
    const Span outer{x1, y1, x2, y2};
    if (Empty(outer))
        return;
    // Each edge is clipped to the bitmap before it reaches FillRect, which
    // also keeps the +1 / -1 below inside the int range.
    const auto edge = [&](std::int64_t a1, std::int64_t b1, std::int64_t a2, std::int64_t b2) {
        const Span e = Clip({a1, b1, a2, b2}, width_, height_);
        if (!Empty(e))
            FillRect(int(e.x1), int(e.y1), int(e.x2), int(e.y2), colour);
    };
    edge(outer.x1, outer.y1, outer.x2, outer.y1 + 1);
    edge(outer.x1, outer.y2 - 1, outer.x2, outer.y2);
    edge(outer.x1, outer.y1, outer.x1 + 1, outer.y2);
    edge(outer.x2 - 1, outer.y1, outer.x2, outer.y2);
}

} // namespace quelmo
