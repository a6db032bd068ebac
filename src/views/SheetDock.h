// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDockWidget>

class QTabWidget;

namespace quelmo {

class BlockSheetView;
class QuelmoDocument;

// The panel beside the editor. Its tab "Blocks" shows every block of the
// current table (BlockSheetView), fed by the document's signals: the frame
// follows the current block, and every edit, level, palette and file shows
// at once. The window turns clicks and hovers into document calls.
class SheetDock : public QDockWidget {
    Q_OBJECT
  public:
    explicit SheetDock(QuelmoDocument& document, QWidget* parent = nullptr);

    QTabWidget* Tabs = nullptr;
    BlockSheetView* Blocks = nullptr;

  private:
    void ShowTable(); // the current table from its first block
    QuelmoDocument& document_;
};

} // namespace quelmo
