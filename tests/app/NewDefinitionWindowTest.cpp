// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "FakeDialogs.h"
#include "render/BlockSheet.h"
#include "render/QtImage.h"

namespace quelmo::testing {
namespace {

QString Example(const char* name) {
    return QStringLiteral(QUELMO_EXAMPLES_DIR "/") + name;
}

// What the dialog shows: the sheet's pixels and the findings' lines.
struct Shown {
    QImage sheet;
    QStringList findings;
};
Shown ShownBy(const NewDefinitionDialog& dialog) {
    Shown shown;
    shown.sheet = dialog.sheet->pixmap().toImage();
    for (int i = 0; i < dialog.findingList->count(); ++i)
        shown.findings.append(dialog.findingList->item(i)->text());
    return shown;
}

TEST_F(EditorTest, NewDefinitionWaitsForARom) {
    EXPECT_FALSE(window->Action("actNewDefinition")->isEnabled());
    EXPECT_EQ(window->Action("mnuNewDefinition")->text(), "New Definition...");
    OpenRom(dir.Write("sample.nes", ReadFileBytes(Example("sample.nes"))));
    EXPECT_TRUE(window->Action("actNewDefinition")->isEnabled()) << "a ROM alone is enough";
    // Cancel writes nothing and asks for no file.
    Trigger(*window, "actNewDefinition");
    EXPECT_EQ(dialogs->newDefinitionShown, 1);
    EXPECT_TRUE(dialogs->saveFileRequests.empty());
    EXPECT_FALSE(window->Document().IsEditing());
}

// A user answers as examples/sample.ini has it, watching the preview and
// the findings follow each answer, and saves: the window then edits the
// blocks that sample.ini gives.
TEST_F(EditorTest, NewDefinitionWritesAndOpensWhatTheDialogShows) {
    const QString rom = dir.Write("sample.nes", ReadFileBytes(Example("sample.nes")));
    OpenRom(rom);
    const QString saved = dir.Path("new.ini");
    dialogs->saveFileAnswers.push_back(saved);
    QImage lastSheet;
    dialogs->newDefinition = [&](NewDefinitionDialog& dialog) {
        Shown before = ShownBy(dialog);
        // Each answer that moves the table or the tiles changes the sheet.
        auto answer = [&](const char* what, auto&& change) {
            change();
            const Shown now = ShownBy(dialog);
            EXPECT_NE(now.sheet, before.sheet) << what;
            before = now;
        };
        dialog.gameName->setText("Quelmo Sample");
        answer("the table", [&] { dialog.tableLocation->setText("410"); });
        answer("the tiles", [&] { dialog.patternTableLocation->setText("4010"); });
        answer("the count", [&] { dialog.blocks->setValue(16); });
        answer("the count again", [&] { dialog.blocks->setValue(64); });
        answer("the layout",
               [&] { dialog.layout->setCurrentIndex(int(BlockLayout::ColumnOrder)); });
        answer("the layout again",
               [&] { dialog.layout->setCurrentIndex(int(BlockLayout::Interleaved)); });

        // A label the ROM has no labels for: the load's message is listed
        // and nothing is drawn; the right value brings the sheet back.
        dialog.tableLocation->setText("label:metatiles");
        const Shown broken = ShownBy(dialog);
        EXPECT_TRUE(broken.sheet.isNull());
        EXPECT_FALSE(broken.findings.filter("TSADataLocation").isEmpty())
            << broken.findings.join("\n").toStdString();
        dialog.tableLocation->setText("410");
        EXPECT_EQ(ShownBy(dialog).sheet, before.sheet);

        // The first room is drawn once the rooms have a place.
        EXPECT_TRUE(dialog.firstRoom->pixmap().isNull());
        dialog.roomLocation->setText("410");
        EXPECT_FALSE(dialog.firstRoom->pixmap().isNull());
        const QImage room = dialog.firstRoom->pixmap().toImage();
        dialog.roomWidth->setValue(8);
        EXPECT_EQ(dialog.firstRoom->pixmap().width(), room.width() / 2);
        dialog.roomLocation->clear();
        EXPECT_TRUE(dialog.firstRoom->pixmap().isNull());

        // A room table past the ROM's end is found by the check.
        const QStringList clean = ShownBy(dialog).findings;
        dialog.roomLocation->setText("FFFF0");
        EXPECT_NE(ShownBy(dialog).findings, clean);
        EXPECT_EQ(dialog.Findings().size(), std::size_t(ShownBy(dialog).findings.size()));
        dialog.roomLocation->clear();
        EXPECT_EQ(ShownBy(dialog).findings, clean);
        lastSheet = before.sheet;
        return true;
    };
    Trigger(*window, "actNewDefinition");
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join("\n").toStdString();
    ASSERT_TRUE(window->Document().IsEditing());
    EXPECT_EQ(window->Document().DefinitionFileName(), QFileInfo(saved).absoluteFilePath());
    EXPECT_EQ(window->Document().RomFileName(), QFileInfo(rom).absoluteFilePath());

    QuelmoDocument expected;
    expected.OpenDefinition(Example("sample.ini"));
    expected.OpenRom(rom);
    EXPECT_EQ(window->Document().TSABlocks(), expected.TSABlocks());
    EXPECT_EQ(window->Document().TSADataFile().GameName, "Quelmo Sample");
    const QuelmoDocument& opened = window->Document();
    const QImage sheet = ToQImage(
        ComposeBlockSheet(opened.TSABlocks(), opened.PatternStrip(), kDefaultSheetColumns));
    EXPECT_EQ(lastSheet.convertToFormat(QImage::Format_RGB32),
              sheet.scaled(sheet.size() * 2).convertToFormat(QImage::Format_RGB32))
        << "the preview is the sheet of the definition written";
}

// Every kind of field moves the preview or the findings as it changes, one
// answer after another: the shape, layout and count, the game palettes and
// attributes, the rooms' place, shape and count, the labels files and the
// bank size.
TEST_F(EditorTest, NewDefinitionPreviewFollowsEveryKindOfField) {
    OpenRom(dir.Write("sample.nes", ReadFileBytes(Example("sample.nes"))));
    dir.Write("sample.labels.txt", "al 00C400 .metatiles\n");
    enum Moves { kSheet = 1, kRoom = 2, kFindings = 4 };
    using Dialog = NewDefinitionDialog;
    const struct {
        const char* what;
        void (*change)(Dialog&);
        int moves; // what must differ from before the answer
    } steps[] = {
        {"width", [](Dialog& d) { d.width->setValue(4); }, kSheet},
        {"width back", [](Dialog& d) { d.width->setValue(2); }, kSheet},
        {"height", [](Dialog& d) { d.height->setValue(1); }, kSheet},
        {"height back", [](Dialog& d) { d.height->setValue(2); }, kSheet},
        {"layout", [](Dialog& d) { d.layout->setCurrentIndex(int(BlockLayout::PaletteByte)); },
         kSheet},
        {"layout back", [](Dialog& d) { d.layout->setCurrentIndex(int(BlockLayout::Interleaved)); },
         kSheet},
        {"count", [](Dialog& d) { d.blocks->setValue(16); }, kSheet},
        {"game palettes", [](Dialog& d) { d.paletteLocation->setText("410"); }, kSheet | kFindings},
        {"attributes", [](Dialog& d) { d.attributeLocation->setText("414"); }, kSheet | kFindings},
        {"rooms", [](Dialog& d) { d.roomLocation->setText("410"); }, kRoom},
        {"room width", [](Dialog& d) { d.roomWidth->setValue(8); }, kRoom},
        {"room height", [](Dialog& d) { d.roomHeight->setValue(4); }, kRoom},
        {"room count", [](Dialog& d) { d.rooms->setValue(256); }, kFindings},
        {"a label", [](Dialog& d) { d.tableLocation->setText("label:metatiles"); },
         kSheet | kFindings},
        {"the labels files", [](Dialog& d) { d.labels->setText("sample.labels.txt"); },
         kSheet | kFindings},
        {"the bank size", [](Dialog& d) { d.prgBankSize->setCurrentIndex(3); }, // 32 KiB
         kSheet | kFindings},
        {"the mapper's bank size", [](Dialog& d) { d.prgBankSize->setCurrentIndex(0); },
         kSheet | kFindings},
    };
    dialogs->newDefinition = [&](Dialog& dialog) {
        dialog.tableLocation->setText("410");
        dialog.patternTableLocation->setText("4010");
        Shown before = ShownBy(dialog);
        QImage room = dialog.firstRoom->pixmap().toImage();
        for (const auto& step : steps) {
            step.change(dialog);
            const Shown now = ShownBy(dialog);
            const QImage nowRoom = dialog.firstRoom->pixmap().toImage();
            if (step.moves & kSheet) {
                EXPECT_NE(now.sheet, before.sheet) << step.what;
            }
            if (step.moves & kRoom) {
                EXPECT_NE(nowRoom, room) << step.what;
            }
            if (step.moves & kFindings) {
                EXPECT_NE(now.findings, before.findings) << step.what;
            }
            before = now;
            room = nowRoom;
        }
        EXPECT_EQ(dialog.Fields().tableLocation, "label:metatiles");
        EXPECT_EQ(dialog.Fields().labels, "sample.labels.txt");
        EXPECT_TRUE(dialog.Fields().prgBankSize.empty());
        EXPECT_FALSE(before.sheet.isNull()) << "the label is read from the labels file";
        return false;
    };
    Trigger(*window, "actNewDefinition");
    EXPECT_EQ(dialogs->newDefinitionShown, 1);
}

// A position's Find... button runs Find Bytes on the open ROM and writes the
// place chosen into that position alone, as a hex file position; Cancel
// leaves the field as it was.
TEST_F(EditorTest, NewDefinitionTakesAPositionFromFindBytes) {
    OpenRom(dir.Write("sample.nes", ReadFileBytes(Example("sample.nes"))));
    dialogs->newDefinition = [&](NewDefinitionDialog& dialog) {
        const struct {
            QLineEdit* field;
            const char* text; // searched; nothing picked when null
            std::optional<std::size_t> pick;
            const char* value; // the field's text after
        } steps[] = {
            {dialog.tableLocation, "00 00 00 00 80 81 ?? 83", 0, "410"},
            {dialog.roomLocation, "80 81", 3, "5059"},
            {dialog.roomLocation, "80 81", std::nullopt, "5059"}, // Cancel
            {dialog.attributeLocation, "zz", 0, ""},              // no byte: nothing to pick
        };
        const QImage empty = ShownBy(dialog).sheet;
        for (const auto& step : steps) {
            dialogs->findBytesTexts = {QString::fromLatin1(step.text)};
            dialogs->findBytesPick = step.pick;
            QPushButton* find = dialog.FindButtonOf(step.field);
            if (!find) {
                ADD_FAILURE() << "no Find... button beside " << step.value;
                return false;
            }
            find->click();
            EXPECT_EQ(step.field->text().toStdString(), step.value) << step.text;
        }
        EXPECT_EQ(dialogs->bytesFound.size(), std::size(steps));
        for (const QLineEdit* untouched : {dialog.patternTableLocation, dialog.paletteLocation})
            EXPECT_TRUE(untouched->text().isEmpty());
        EXPECT_NE(ShownBy(dialog).sheet, empty) << "the table found is previewed";
        EXPECT_FALSE(dialog.firstRoom->pixmap().isNull()) << "and the rooms found";
        return false;
    };
    Trigger(*window, "actNewDefinition");
    EXPECT_EQ(dialogs->newDefinitionShown, 1);
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join("\n").toStdString();
}

// Edit Definition... shows the open definition's values and writes back only
// the ones changed, keeping its comments; the window then edits the result.
TEST_F(EditorTest, EditDefinitionWritesOnlyTheChangedValues) {
    EXPECT_FALSE(window->Action("actEditDefinition")->isEnabled());
    const QString definition = dir.Write("sample.ini", ReadFileBytes(Example("sample.ini")));
    OpenDefinition(definition);
    OpenRom(dir.Write("sample.nes", ReadFileBytes(Example("sample.nes"))));
    ASSERT_TRUE(window->Action("actEditDefinition")->isEnabled());
    const std::string before = ReadFileBytes(definition);
    dialogs->newDefinition = [](NewDefinitionDialog& dialog) {
        EXPECT_EQ(dialog.tableLocation->text(), "410");
        EXPECT_EQ(dialog.blocks->value(), 64);
        dialog.blocks->setValue(16);
        return true;
    };
    Trigger(*window, "actEditDefinition");
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join("\n").toStdString();
    std::string expected = before;
    expected.replace(expected.find("NumberOfBlocksToLoad=64"), 23, "NumberOfBlocksToLoad=16");
    EXPECT_EQ(ReadFileBytes(definition), expected);
    EXPECT_EQ(window->Document().TSABlocks().size(), 16u);
}

// A definition written with labels keeps its labels files in the dialog, so
// that its label: positions preview as they open; Cancel writes nothing.
TEST_F(EditorTest, EditDefinitionPreviewsADefinitionWrittenWithLabels) {
    const QString definition =
        dir.Write("rooms-labels.ini", ReadFileBytes(Example("rooms-labels.ini")));
    dir.Write("rooms.labels.txt", ReadFileBytes(Example("rooms.labels.txt")));
    OpenDefinition(definition);
    OpenRom(dir.Write("rooms.nes", ReadFileBytes(Example("rooms.nes"))));
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join("\n").toStdString();
    const std::string before = ReadFileBytes(definition);
    dialogs->newDefinition = [](NewDefinitionDialog& dialog) {
        EXPECT_EQ(dialog.labels->text(), "rooms.labels.txt");
        EXPECT_EQ(dialog.tableLocation->text(), "label:metatiles");
        EXPECT_TRUE(dialog.Preview().error.empty()) << dialog.Preview().error;
        EXPECT_FALSE(dialog.sheet->pixmap().isNull());
        EXPECT_FALSE(dialog.firstRoom->pixmap().isNull());
        return false;
    };
    Trigger(*window, "actEditDefinition");
    EXPECT_EQ(dialogs->newDefinitionShown, 1);
    EXPECT_EQ(ReadFileBytes(definition), before);
}

// A definition with levels is in the dialog's reach in every level, and
// stays so as another editing start comes.
TEST_F(EditorTest, EditDefinitionTakesADefinitionWithLevels) {
    const QString levels =
        dir.Write("levels.ini", "[General]\r\nTSADataHeight=2\r\nTSADataWidth=2\r\n"
                                "PatternTableLocation=50\r\nNumberOfLevels=2\r\n"
                                "[Level0]\r\nNumberOfBlocksToLoad=16\r\nTSADataLocation=10\r\n"
                                "[Level1]\r\nNumberOfBlocksToLoad=3\r\nTSADataLocation=20\r\n");
    OpenDefinition(levels);
    OpenRom(romPath);
    ASSERT_TRUE(window->IsEditing());
    EXPECT_TRUE(window->Action("actEditDefinition")->isEnabled());
    window->FormKeyUp(kVkPageUp); // the other level
    EXPECT_TRUE(window->Action("actEditDefinition")->isEnabled());
    OpenDefinition(definitionPath);
    EXPECT_TRUE(window->Action("actEditDefinition")->isEnabled());
}

// On a definition with levels, Edit Definition... shows the current level's
// table, writes a change of it into that level's section, in place, and
// opens the definition again at that level.
TEST_F(EditorTest, EditDefinitionOfALevelWritesItsSection) {
    const std::string text = "; Two levels of the sample's blocks.\r\n"
                             "[General]\r\n"
                             "GameName=Levels\r\n"
                             "TSADataWidth=2\r\n"
                             "TSADataHeight=2\r\n"
                             "NumberOfLevels=2\r\n"
                             "\r\n"
                             "[Level0]\r\n"
                             "TSADataLocation=410\r\n"
                             "PatternTableLocation=4010\r\n"
                             "NumberOfBlocksToLoad=64\r\n"
                             "\r\n"
                             "[Level1]\r\n"
                             "; the castle\r\n"
                             "TSADataLocation=610\r\n"
                             "PatternTableLocation=5010\r\n"
                             "NumberOfBlocksToLoad=16\r\n";
    const QString definition = dir.Write("levels.ini", text);
    OpenDefinition(definition);
    OpenRom(dir.Write("sample.nes", ReadFileBytes(Example("sample.nes"))));
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join("\n").toStdString();
    ASSERT_TRUE(window->Action("actEditDefinition")->isEnabled());
    window->Document().NextLevel();
    ASSERT_EQ(window->Document().CurrentLevel(), 1);
    dialogs->newDefinition = [](NewDefinitionDialog& dialog) {
        EXPECT_EQ(dialog.tableLocation->text(), "610");
        EXPECT_EQ(dialog.patternTableLocation->text(), "5010");
        EXPECT_EQ(dialog.blocks->value(), 16);
        EXPECT_FALSE(dialog.sheet->pixmap().isNull()) << "the level's blocks are previewed";
        dialog.blocks->setValue(8);
        return true;
    };
    Trigger(*window, "actEditDefinition");
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join("\n").toStdString();
    std::string expected = text;
    expected.replace(expected.rfind("NumberOfBlocksToLoad=16"), 23, "NumberOfBlocksToLoad=8");
    EXPECT_EQ(ReadFileBytes(definition), expected);
    EXPECT_EQ(window->Document().CurrentLevel(), 1);
    EXPECT_EQ(window->Document().TSABlocks().size(), 8u);
}

} // namespace
} // namespace quelmo::testing
