// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

#include "FakeDialogs.h"

namespace quelmo::testing {

using Choice = Dialogs::SaveChoice;

// The window with both files at hand, and the few steps its editing tests
// take again and again.
class EditingTest : public EditorTest {
  protected:
    std::uint8_t TopLeft() const {
        const auto& d = window->Document();
        return d.TSABlocks()[std::size_t(d.CurrentBlock())][0][0];
    }
    void Drop(const QStringList& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls.append(QUrl::fromLocalFile(p));
        data->setUrls(urls);
        // As a drag does it: enter, then drop.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &drop);
        delete data;
    }
};

} // namespace quelmo::testing
