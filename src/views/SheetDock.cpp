// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/SheetDock.h"

#include <QTabWidget>

#include "editor/QuelmoDocument.h"
#include "render/SheetRegion.h"
#include "views/BlockSheetView.h"

namespace quelmo {

SheetDock::SheetDock(QuelmoDocument& document, QWidget* parent)
    : QDockWidget(QStringLiteral("Block Sheet"), parent), document_(document) {
    setObjectName(QStringLiteral("dckSheets"));
    // Beside a window of fixed size: it neither floats nor moves.
    setFeatures(QDockWidget::DockWidgetClosable);
    setAllowedAreas(Qt::RightDockWidgetArea);

    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("tabSheets"));
    Tabs->setTabBarAutoHide(true); // one tab needs no tab bar
    Tabs->setDocumentMode(true);
    Blocks = new BlockSheetView(Tabs);
    Blocks->setObjectName(QStringLiteral("sheetBlocks"));
    Tabs->addTab(Blocks, QStringLiteral("Blocks"));
    setWidget(Tabs);

    const QuelmoDocument* doc = &document_;
    connect(doc, &QuelmoDocument::EditingStarted, this, [this] { ShowTable(); });
    connect(doc, &QuelmoDocument::LevelChanged, this, [this] { ShowTable(); });
    connect(doc, &QuelmoDocument::BlockChanged, Blocks, &BlockSheetView::SetCurrentBlock);
    connect(doc, &QuelmoDocument::BlockEdited, Blocks, &BlockSheetView::RedrawBlock);
    connect(doc, &QuelmoDocument::PaletteChanged, Blocks, &BlockSheetView::RedrawAll);
}

void SheetDock::ShowTable() {
    const SheetLayout layout = SheetLayoutOf(document_.TSABlocks());
    Blocks->SetSheet(
        layout, [this, layout](const SheetRegion& region, std::optional<std::int32_t> framed) {
            return ComposeSheetRegion(
                document_.TSABlocks(), document_.BlockStrips(),
                [this](std::size_t b) { return document_.BlockPalettes(std::int32_t(b)); }, layout,
                region, framed);
        });
    Blocks->SetCurrentBlock(document_.CurrentBlock());
}

} // namespace quelmo
