// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/ImageView.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>

namespace quelmo {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true); // hover reports need moves without a button
}

void ImageView::SetScaleMode(ScaleMode mode) {
    mode_ = mode;
    update();
}

void ImageView::SetScale(int scale) {
    scale_ = scale;
    update();
}

void ImageView::SetBitmap(const Bitmap32& bitmap) {
    image_ = ToQImage(bitmap);
    update();
}

void ImageView::Clear() {
    image_ = QImage();
    update();
}

void ImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect target = mode_ == ScaleMode::Stretch
                             ? rect()
                             : QRect(0, 0, image_.width() * scale_, image_.height() * scale_);
    painter.drawImage(target, image_);
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    // Whole view pixels: floor, so a release just left of the view is -1, not 0.
    const QPointF pos = event->position();
    emit MouseReleased(event->button(), int(std::floor(pos.x())), int(std::floor(pos.y())));
    event->accept();
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    emit MouseMoved(int(std::floor(pos.x())), int(std::floor(pos.y())));
    QWidget::mouseMoveEvent(event);
}

void ImageView::leaveEvent(QEvent* event) {
    emit MouseLeft();
    QWidget::leaveEvent(event);
}

} // namespace quelmo
