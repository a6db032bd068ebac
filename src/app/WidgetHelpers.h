// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>

#include <QFont>
#include <QLabel>
#include <QRect>
#include <QString>

namespace quelmo {

// Captions in this window are ASCII.
inline QString Text(const char* text) {
    return QString::fromLatin1(text);
}

// A plain-text label, so that names read from files never show as markup.
inline QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                         bool bold) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(Text(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// Labels size themselves to their caption, keeping their top-left corner.
inline void FitLabel(QLabel* label) {
    label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
}

} // namespace quelmo
