// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractScrollArea>
#include <QPoint>

class QWheelEvent;

namespace quelmo {

// A scroll area that shows its content at a whole scale: the zoom the user
// chose (LeastZoom to MostZoom), or until then the scale that fits. The block
// sheet and the room view are such areas.
class ZoomedScrollArea : public QAbstractScrollArea {
    Q_OBJECT
  public:
    using QAbstractScrollArea::QAbstractScrollArea;

    // Screen pixels to a content pixel.
    int Scale() const { return scale_; }
    // Zoom: a whole scale from LeastZoom to MostZoom, or 0 for the scale that
    // fits. A new zoom keeps the middle of the view where it is; Ctrl+wheel
    // steps it, keeping the pixel under the pointer.
    void SetZoom(int zoom);
    int Zoom() const { return zoom_; }
    // Steps the zoom from the scale that shows, within LeastZoom to MostZoom.
    void StepZoom(int steps);

  signals:
    // The zoom changed (SetZoom, StepZoom or Ctrl+wheel).
    void ZoomChanged(int zoom);

  protected:
    // The scale at which the content fits, when no zoom is chosen.
    virtual int FitScale() const = 0;
    // The zooms it offers: kMinZoom to kMaxZoom unless it says otherwise.
    virtual int LeastZoom() const;
    virtual int MostZoom() const;
    // Sets the scroll bars' ranges for the content at Scale().
    virtual void UpdateScrollBars() = 0;

    // Takes the zoom's scale, or the one that fits; true when it changed.
    // The scroll bars are the caller's.
    bool TakeScale();
    // Ctrl+wheel steps the zoom around the pointer: true when the event was
    // that, false for a wheel the view scrolls with.
    bool ZoomByWheel(QWheelEvent* event);

  private:
    // To the zoom, keeping the content pixel under `anchor` in place.
    void Rescale(QPoint anchor);

    int scale_ = 1;
    int zoom_ = 0; // 0: fit
    int wheelCarry_ = 0;
};

} // namespace quelmo
