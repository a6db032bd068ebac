// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <QImage>
#include <QUndoStack>

#include "editor/QuelmoDocument.h"
#include "FakeDialogs.h"

namespace quelmo::testing {
namespace {

// Two rooms of 3 x 2 cells after the test game's tiles, row by row.
constexpr int kRoomsAt = 0x1050;

std::string RoomsRom() {
    std::string rom = MakeRom();
    for (const char cell : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        rom.push_back(cell);
    return rom;
}

const std::string kRoomsDefinition = std::string(kDefinition) +
                                     "RoomLocation=1050\r\nRoomWidth=3\r\nRoomHeight=2\r\n"
                                     "NumberOfRooms=2\r\n";

class TiledMapWindowTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        romPath = dir.Write("rooms.nes", RoomsRom());
        definitionPath = dir.Write("rooms.ini", kRoomsDefinition);
    }
    void Export(const QString& file) {
        dialogs->saveFileAnswers.push_back(file);
        Trigger(*window, "actExportTiledMap");
    }
    void Apply(const QString& file) {
        dialogs->answers.push_back(file);
        Trigger(*window, "actApplyTiledMap");
    }
    std::string Rooms() const {
        const auto& rom = window->Document().RomData();
        return std::string(rom.begin() + kRoomsAt, rom.end());
    }
};

// The map is what quelmo-cli writes: both rooms side by side.
TEST_F(TiledMapWindowTest, ExportWritesTheRoomsSideBySide) {
    EXPECT_FALSE(window->Action("actExportTiledMap")->isEnabled());
    EXPECT_FALSE(window->Action("actApplyTiledMap")->isEnabled());
    OpenBoth();
    ASSERT_TRUE(window->Action("actExportTiledMap")->isEnabled());
    Export(dir.Path(QStringLiteral("level.csv")));
    Export(dir.Path(QStringLiteral("level.tmx")));
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_EQ(ReadFileBytes(dir.Path(QStringLiteral("level.csv"))),
              "1,2,3,7,8,9\n4,5,6,10,11,12\n");
    EXPECT_NE(ReadFileBytes(dir.Path(QStringLiteral("level.tmx")))
                  .find("<data encoding=\"csv\">\n2,3,4,8,9,10,\n5,6,7,11,12,13\n</data>"),
              std::string::npos);
    EXPECT_EQ(QImage(dir.Path(QStringLiteral("level-blocks.png"))).size(), QSize(256, 16));
    EXPECT_FALSE(window->isWindowModified()) << "exporting changes nothing";
}

// Applying is one step: unsaved until Save ROM, and Undo takes it back whole.
TEST_F(TiledMapWindowTest, ApplyIsOneUndoableUnsavedStep) {
    OpenBoth();
    const std::string before = Rooms();
    const QString map = dir.Write("level.csv", "1,2,3,7,8,9\n4,15,6,10,11,0\n");
    const int steps = window->Document().UndoStack().count();
    Apply(map);
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    std::string after = before;
    after[4] = 15;
    after[11] = 0;
    EXPECT_TRUE(Rooms() == after);
    EXPECT_EQ(window->Document().UndoStack().count(), steps + 1);
    EXPECT_EQ(window->Document().UndoStack().undoText(), "Apply Tiled Map level.csv");
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(ReadFileBytes(romPath) == RoomsRom()) << "applying is not saving";
    Trigger(*window, "actUndo");
    EXPECT_TRUE(Rooms() == before);
    EXPECT_FALSE(window->isWindowModified());
}

TEST_F(TiledMapWindowTest, AMapThatDoesNotFitIsRefusedAndChangesNothing) {
    OpenBoth();
    const int steps = window->Document().UndoStack().count();
    Apply(dir.Write("short.csv", "1,2,3,7,8\n4,5,6,10,11\n"));
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].startsWith(QStringLiteral("The map is 5 cells wide")))
        << dialogs->errors[0].toStdString();
    EXPECT_TRUE(Rooms() == RoomsRom().substr(kRoomsAt));
    EXPECT_EQ(window->Document().UndoStack().count(), steps);
    EXPECT_FALSE(window->isWindowModified());
}

// Rooms four bytes apart share two bytes; as quelmo-cli apply writes the
// rooms in turn, the later room's value is the one kept, and undo restores
// the first.
TEST_F(TiledMapWindowTest, RoomsThatShareBytesKeepTheLaterRoomsValue) {
    WriteFileBytes(definitionPath, kRoomsDefinition + "RoomStep=4\r\n");
    OpenBoth();
    // Room 0 is bytes 0-5, room 1 bytes 4-9: room 0's row 1, columns 1 and 2,
    // are room 1's row 0, columns 0 and 1.
    // Room 0 gives them 11 and 12, room 1 keeps them as they are.
    Apply(dir.Write("level.csv", "15,2,3,5,6,7\n4,11,12,8,9,10\n"));
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    std::string after = RoomsRom().substr(kRoomsAt);
    after[0] = 15;
    EXPECT_TRUE(Rooms() == after);
    Trigger(*window, "actUndo");
    EXPECT_TRUE(Rooms() == RoomsRom().substr(kRoomsAt));
}

} // namespace
} // namespace quelmo::testing
