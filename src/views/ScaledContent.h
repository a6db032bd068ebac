// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the scroll areas that show a picture at a whole scale (the block sheet,
// the room view) share: their scroll bars, scrolling a place into view,
// mouse pixels and drawing only the exposed part.

#include <cstdint>
#include <functional>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "nes/Bitmap32.h"
#include "render/SheetRegion.h"

class QAbstractScrollArea;
class QMouseEvent;
class QPaintEvent;
class QWheelEvent;

namespace quelmo {

// The zooms a panel offers: whole scales, nearest neighbour.
constexpr int kMinZoom = 1;
constexpr int kMaxZoom = 8;

// Ctrl+wheel: the whole zoom steps a wheel event makes (a notch is one),
// carrying the part of a notch that fine-grained wheels leave over in
// `carry`. 0 for a wheel without Ctrl.
int ZoomSteps(const QWheelEvent* event, int& carry);

// After the content went from `oldScale` to `newScale` (and the scroll ranges
// were set for it), scrolls so that the content pixel that was under
// `anchor` (viewport pixels) stays there.
void KeepAnchor(QAbstractScrollArea& area, int oldScale, int newScale, QPoint anchor);

// Whole viewport pixels: floor, so a pixel just left of the view is -1, not 0.
QPoint ViewPixel(const QMouseEvent* event);
QPoint ViewPixelOf(const QWheelEvent* event);

// Scroll bars over `content` pixels (width, height) shown at `scale`, a
// single step being `step` content pixels.
void SetScrollRanges(QAbstractScrollArea& area, std::int64_t width, std::int64_t height, int scale,
                     QSize step);

// The least scroll that shows the whole of `place` (viewport pixels), its top
// left first.
void ScrollPlaceIntoView(QAbstractScrollArea& area, QRect place);

// Fills the exposed rectangle with the window colour, then draws the part of
// the content (width x height pixels at `scale`) it shows, whole content
// pixels outward, as `draw` composes it.
void PaintExposed(QAbstractScrollArea& area, QPaintEvent* event, std::int64_t width,
                  std::int64_t height, int scale, QImage::Format format,
                  const std::function<Bitmap32(const SheetRegion&)>& draw);

} // namespace quelmo
