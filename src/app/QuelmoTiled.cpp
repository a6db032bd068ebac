// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string_view>

#include <QDir>
#include <QFileInfo>
#include <QStatusBar>

#include "app/Quelmo.h"
#include "app/QuelmoGuarded.h"
#include "export/ImageExport.h"
#include "export/TableImport.h"
#include "export/TiledMap.h"

// The window's handlers of File > Export Rooms as Tiled Map... and Apply
// Tiled Map....

namespace quelmo {

namespace {

// Carries the rooms of the open document out to a map file and back in. Both handlers leave early
// without rooms or a chosen file, settle the format from the file's name, and prepare all the data
// in memory before they write or change anything. Export then writes one file or two; apply hands
// the cells to the document, and saving the ROM stays a separate step. Both run inside Guarded,
// which is where RequireMapFormat raises.
constexpr int kStatusShownMs = 15000;

const char* const kMapFilter = "Tiled Maps (*.tmx);;CSV Files (*.csv)";

// Raises on an unknown ending, before either handler reads or writes a file. The message leaves
// out the folders: /maps/rooms.txt is reported as 'rooms.txt'.
MapFormat RequireMapFormat(const QString& name) {
    const std::optional<MapFormat> format = MapFormatOfName(name.toStdString());
    if (!format)
        throw QuelmoError("The map's name must end in .tmx or .csv, not '" +
                          QFileInfo(name).fileName().toStdString() + "'.");
    return *format;
}

} // namespace

void TfrmQuelmo::actExportTiledMapExecute() {
    Guarded([this] {
        if (!document_->HasRooms())
            return;
        const auto chosen =
            dialogs_->ChooseFileToSave(this, Text("Export Rooms as Tiled Map"), Text(kMapFilter));
        if (!chosen)
            return;
        const MapFormat format = RequireMapFormat(*chosen);
        const QFileInfo map(*chosen);
        // The picture goes beside the map. completeBaseName drops just the last ending, so
        // rooms.v2.tmx gives rooms.v2-blocks.png.
        const QString sheet = map.dir().filePath(map.completeBaseName() + Text("-blocks.png"));
        const RoomMapFiles files = MakeRoomMapFiles(
            format, document_->RomData(), *document_->Rooms(), std::nullopt, document_->TSABlocks(),
            document_->BlockStrips(),
            [this](std::size_t b) { return document_->BlockPalettes(std::int32_t(b)); },
            QFileInfo(sheet).fileName().toStdString());
        // A CSV map gets no picture. For .tmx the picture is written first, so an exception here
        // leaves the map unwritten.
        if (format == MapFormat::Tmx)
            WriteExportFile(sheet, std::string_view(files.tileset.constData(),
                                                    std::size_t(files.tileset.size())));
        WriteExportFile(*chosen, files.map);
        if (files.cellsBeyond)
            StatusBar->showMessage(
                QStringLiteral("%1 cells name a block beyond the table; the map holds them as "
                               "they are")
                    .arg(files.cellsBeyond),
                kStatusShownMs);
    });
}

void TfrmQuelmo::actApplyTiledMapExecute() {
    Guarded([this] {
        if (!document_->HasRooms())
            return;
        const auto chosen =
            dialogs_->ChooseFileToOpen(this, Text("Apply Tiled Map"), Text(kMapFilter), QString());
        if (!chosen)
            return;
        const MapFormat format = RequireMapFormat(*chosen);
        const std::string bytes = ReadTableFile(*chosen);
        // The whole map becomes cell values before PutRoomCells runs, so a file that raises here
        // leaves the rooms as they were.
        const std::vector<RoomCellValues> rooms =
            ReadRoomMap(format, bytes, document_->RomData(), *document_->Rooms(), {});
        const QString name = QFileInfo(*chosen).fileName();
        const bool changed =
            document_->PutRoomCells(rooms, QStringLiteral("Apply Tiled Map %1").arg(name));
        StatusBar->showMessage(changed ? QStringLiteral("Applied %1; Save ROM writes it").arg(name)
                                       : QStringLiteral("%1 changes no room cell").arg(name),
                               kStatusShownMs);
    });
}

} // namespace quelmo
