// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/ZoomedScrollArea.h"

#include <algorithm>

#include <QWheelEvent>

#include "views/ScaledContent.h"

namespace quelmo {

// Keeps the zoom of a scroll area, where 0 means that the scale comes from FitScale() and a larger
// number is the scale itself. Changes from code or the wheel run through Rescale, which renews the
// scroll ranges before it restores the anchor point's place. ZoomChanged is sent after that, so
// receivers see the new scale.
int ZoomedScrollArea::LeastZoom() const {
    return kMinZoom;
}

int ZoomedScrollArea::MostZoom() const {
    return kMaxZoom;
}

void ZoomedScrollArea::SetZoom(int zoom) {
    zoom = zoom <= 0 ? 0 : std::clamp(zoom, LeastZoom(), MostZoom());
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    Rescale(viewport()->rect().center());
    emit ZoomChanged(zoom_);
}

void ZoomedScrollArea::StepZoom(int steps) {
    // Steps count from the scale in force, so from zoom 0 fitted at 8, one step gives 9. Clamping
    // first matters because SetZoom takes 0 or less as a wish to fit.
    SetZoom(std::clamp(scale_ + steps, LeastZoom(), MostZoom()));
}

bool ZoomedScrollArea::TakeScale() {
    const int old = scale_;
    scale_ = zoom_ > 0 ? zoom_ : FitScale();
    return scale_ != old;
}

void ZoomedScrollArea::Rescale(QPoint anchor) {
    const int old = scale_;
    TakeScale();
    UpdateScrollBars();
    if (scale_ != old) {
        KeepAnchor(*this, old, scale_, anchor);
        updateGeometry();
        viewport()->update();
    }
}

bool ZoomedScrollArea::ZoomByWheel(QWheelEvent* event) {
    const int steps = ZoomSteps(event, wheelCarry_);
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    event->accept();
    // The event is accepted even when it makes no whole step, so a Ctrl wheel turn does not
    // scroll.
    if (steps == 0)
        return true;
    const int zoom = std::clamp(scale_ + steps, LeastZoom(), MostZoom());
    if (zoom == zoom_)
        return true;
    zoom_ = zoom;
    Rescale(ViewPixelOf(event));
    emit ZoomChanged(zoom_);
    return true;
}

} // namespace quelmo
