// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>

#include "definitions/Definition.h"
#include "editor/NewDefinition.h"
#include "rom/BlockTable.h"
#include "rom/RomImage.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

QString Example(const std::string& name) {
    return QString::fromStdString(std::string(QUELMO_EXAMPLES_DIR "/") + name);
}

BlockTable BlocksOf(const TSADataFileStr& def, const RomImage& rom) {
    BlockTable blocks;
    LoadTSABlocks(def, 0, rom, blocks);
    return blocks;
}

// Each layout, answered as its example's definition has it, reads the same
// blocks as that definition.
struct LayoutCase {
    const char* name;
    const char* example; // examples/<example>.ini and .nes
    NewDefinitionFields fields;
    // The hexadecimal example whose ROM and blocks it shares, when the
    // example itself writes positions as CPU addresses or labels.
    const char* sameAs = nullptr;
};

NewDefinitionFields Fields(int width, BlockLayout layout, int blocks, const char* table,
                           const char* patterns) {
    NewDefinitionFields fields;
    fields.width = width;
    fields.layout = layout;
    fields.blocks = blocks;
    fields.tableLocation = table;
    fields.patternTableLocation = patterns;
    return fields;
}

NewDefinitionFields RoomsFields() {
    NewDefinitionFields fields = Fields(2, BlockLayout::PaletteByte, 64, "810", "4010");
    fields.paletteLocation = "790";
    fields.attributeLocation = "814";
    fields.roomLocation = "1010";
    fields.rooms = 4;
    return fields;
}

// rooms.ini's answers as rooms-labels.ini (labels) and rooms-cpu.ini (CPU
// addresses) write them.
NewDefinitionFields RoomsFieldsAt(const char* prefix, const char* table, const char* palettes,
                                  const char* attributes, const char* rooms) {
    NewDefinitionFields fields = RoomsFields();
    const std::string p = prefix;
    fields.tableLocation = p + table;
    fields.paletteLocation = p + palettes;
    fields.attributeLocation = p + attributes;
    fields.roomLocation = p + rooms;
    return fields;
}
NewDefinitionFields LabelFields() {
    NewDefinitionFields fields =
        RoomsFieldsAt("label:", "metatiles", "game_palettes", "metatiles+4", "room_maps");
    fields.labels = "rooms.labels.txt";
    return fields;
}

class NewDefinitionLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(NewDefinitionLayoutTest, ReadsTheBlocksOfTheExample) {
    const LayoutCase& c = GetParam();
    const std::string hexadecimal = c.sameAs ? c.sameAs : c.example;
    RomImage rom;
    LoadRomFile(Example(hexadecimal + ".nes"), rom);
    TSADataFileStr expected;
    LoadDefinitionFile(Example(hexadecimal + ".ini"), expected, true);

    const NewDefinitionPreview preview =
        PreviewNewDefinition(c.fields, rom, Example(std::string()));
    ASSERT_TRUE(preview.loaded) << preview.error;
    EXPECT_EQ(preview.error, "");
    EXPECT_TRUE(preview.sheet.has_value());
    EXPECT_EQ(preview.firstRoom.has_value(), !c.fields.roomLocation.empty());
    EXPECT_EQ(BlocksOf(preview.definition, rom), BlocksOf(expected, rom));
    // The game's palettes and attributes and the rooms are where the example has them.
    MemIniFile written = MemIniFile::FromBytes(NewDefinitionText(c.fields));
    MemIniFile example = MemIniFile::FromFile(Example(std::string(c.example) + ".ini"));
    for (const char* key : {"BackgroundPaletteLocation", "AttributeLocation", "AttributeStep",
                            "RoomLocation", "RoomWidth", "RoomHeight", "NumberOfRooms"})
        EXPECT_EQ(written.Value("General", key), example.Value("General", key)) << key;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, NewDefinitionLayoutTest,
    ::testing::Values(LayoutCase{"Interleaved", "interleaved",
                                 Fields(2, BlockLayout::Interleaved, 64, "1410", "4010")},
                      LayoutCase{"PaletteByte", "attributes",
                                 Fields(2, BlockLayout::PaletteByte, 64, "810", "4010")},
                      LayoutCase{"CornerArrays", "corner-arrays",
                                 Fields(2, BlockLayout::CornerArrays, 40, "4210", "8010")},
                      LayoutCase{"WideArrays", "wide-arrays",
                                 Fields(4, BlockLayout::CornerArrays, 24, "C10", "4010")},
                      LayoutCase{"ColumnOrder", "columns",
                                 Fields(2, BlockLayout::ColumnOrder, 64, "1010", "4010")},
                      LayoutCase{"PalettesAttributesAndRooms", "rooms", RoomsFields()},
                      LayoutCase{"Labels", "rooms-labels", LabelFields(), "rooms"},
                      LayoutCase{"CpuAddresses", "rooms-cpu",
                                 RoomsFieldsAt("cpu:", "C800", "C780", "C804", "D000"), "rooms"}),
    CaseName());

// Read back from the example it stands for, a case's answers are its
// fields again, and an unchanged answer writes nothing.
TEST_P(NewDefinitionLayoutTest, FieldsComeBackFromTheExample) {
    const LayoutCase& c = GetParam();
    MemIniFile example = MemIniFile::FromFile(Example(std::string(c.example) + ".ini"));
    const NewDefinitionFields read = FieldsOfDefinition(example);
    EXPECT_EQ(NewDefinitionKeys(read).size() - (read.gameName.empty() ? 0 : 1),
              NewDefinitionKeys(c.fields).size());
    const std::string bytes(example.Bytes().begin(), example.Bytes().end());
    WriteChangedKeys(example, read, read);
    EXPECT_EQ(std::string(example.Bytes().begin(), example.Bytes().end()), bytes);
}

// An edit changes the values it changed, in place, and no other byte.
TEST(NewDefinitionEdit, WritesOnlyTheChangedValuesInPlace) {
    MemIniFile ini = MemIniFile::FromFile(Example("sample.ini"));
    const std::string before(ini.Bytes().begin(), ini.Bytes().end());
    NewDefinitionFields fields = FieldsOfDefinition(ini);
    NewDefinitionFields edited = fields;
    edited.blocks = 32;
    edited.tableLocation = "cpu:8400";
    WriteChangedKeys(ini, fields, edited);
    std::string expected = before;
    auto replace = [&expected](const std::string& from, const std::string& to) {
        const std::size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    replace("NumberOfBlocksToLoad=64", "NumberOfBlocksToLoad=32");
    replace("TSADataLocation=410", "TSADataLocation=cpu:8400");
    EXPECT_EQ(std::string(ini.Bytes().begin(), ini.Bytes().end()), expected);
}

// Spacing that no layout gives is the file's own: a change of the count
// leaves it, where it would move a layout's own spacing.
TEST(NewDefinitionEdit, KeepsSpacingNoLayoutGives) {
    const char* text = "[General]\nTSADataWidth=2\nTSADataHeight=2\nSkipBytesBetweenEachTSAByte=3\n"
                       "SkipBytesAfterTSA=-5\nNumberOfBlocksToLoad=8\nTSADataLocation=10\n";
    MemIniFile ini = MemIniFile::FromBytes(text);
    const NewDefinitionFields fields = FieldsOfDefinition(ini);
    EXPECT_EQ(fields.layout, BlockLayout::CornerArrays);
    NewDefinitionFields edited = fields;
    edited.blocks = 4;
    WriteChangedKeys(ini, fields, edited);
    EXPECT_EQ(ini.Value("General", "SkipBytesBetweenEachTSAByte"), "3");
    EXPECT_EQ(ini.Value("General", "SkipBytesAfterTSA"), "-5");
    EXPECT_EQ(ini.Value("General", "NumberOfBlocksToLoad"), "4");

    MemIniFile arrays = MemIniFile::FromFile(Example("corner-arrays.ini"));
    const NewDefinitionFields corner = FieldsOfDefinition(arrays);
    NewDefinitionFields fewer = corner;
    fewer.blocks = 20;
    WriteChangedKeys(arrays, corner, fewer);
    EXPECT_EQ(arrays.Value("General", "SkipBytesBetweenEachTSAByte"), "20");
    EXPECT_EQ(arrays.Value("General", "SkipBytesAfterTSA"), "-79");
}

// With levels, each key is read from and written to the section that gives
// it for the level edited: the table's own keys to the level's section, the
// palette, attribute and room keys where they are given ([General]'s holding
// for every level), and new ones to the level's section.
TEST(NewDefinitionEdit, ALevelsKeysGoToTheirSections) {
    const std::string text = "[General]\nTSADataWidth=2\nTSADataHeight=2\nNumberOfLevels=2\n"
                             "BackgroundPaletteLocation=790\nRoomLocation=1010\nNumberOfRooms=4\n"
                             "\n[Level0]\nTSADataLocation=410\nNumberOfBlocksToLoad=64\n"
                             "\n[Level1]\n; its own rooms\nTSADataLocation=610\n"
                             "NumberOfBlocksToLoad=16\nRoomLocation=1410\n";
    const struct {
        const char* name;
        std::int32_t level;
        void (*change)(NewDefinitionFields&);
        const char* section; // where the change is written
        const char* key;
        const char* value;
    } cases[] = {
        {"the table's own", 1, [](NewDefinitionFields& f) { f.blocks = 8; }, "Level1",
         "NumberOfBlocksToLoad", "8"},
        {"given by the level", 1, [](NewDefinitionFields& f) { f.roomLocation = "1510"; }, "Level1",
         "RoomLocation", "1510"},
        {"given for every level", 0, [](NewDefinitionFields& f) { f.roomLocation = "1510"; },
         "General", "RoomLocation", "1510"},
        {"given for every level, seen from a level", 1,
         [](NewDefinitionFields& f) { f.paletteLocation = "7A0"; }, "General",
         "BackgroundPaletteLocation", "7A0"},
        {"given nowhere", 0, [](NewDefinitionFields& f) { f.attributeLocation = "814"; }, "Level0",
         "AttributeLocation", "814"},
        {"the shape, for every level", 1, [](NewDefinitionFields& f) { f.width = 4; }, "General",
         "TSADataWidth", "4"},
    };
    for (const auto& c : cases) {
        MemIniFile ini = MemIniFile::FromBytes(text);
        const NewDefinitionFields fields = FieldsOfDefinition(ini, c.level);
        NewDefinitionFields edited = fields;
        c.change(edited);
        WriteChangedKeys(ini, fields, edited, c.level);
        EXPECT_EQ(ini.Value(c.section, c.key), c.value) << c.name;
        // Only that value changed: the old one written back gives the old file.
        const std::optional<std::string> old = MemIniFile::FromBytes(text).Value(c.section, c.key);
        if (!old)
            continue; // a new line
        ini.WriteString(c.section, c.key, *old);
        EXPECT_EQ(std::string(ini.Bytes().begin(), ini.Bytes().end()), text) << c.name;
    }

    // What the dialog shows of each level.
    const MemIniFile ini = MemIniFile::FromBytes(text);
    const NewDefinitionFields first = FieldsOfDefinition(ini, 0);
    const NewDefinitionFields second = FieldsOfDefinition(ini, 1);
    EXPECT_EQ(first.tableLocation, "410");
    EXPECT_EQ(first.blocks, 64);
    EXPECT_EQ(first.roomLocation, "1010");
    EXPECT_EQ(second.tableLocation, "610");
    EXPECT_EQ(second.blocks, 16);
    EXPECT_EQ(second.roomLocation, "1410");
    EXPECT_EQ(second.paletteLocation, "790");
    EXPECT_EQ(second.rooms, 4) << "[General]'s, where the level gives none";
    EXPECT_EQ(second.width, 2);
}

// Each key line has its meaning on the comment line above it, and optional
// keys left empty are left out.
TEST(NewDefinitionText, CommentsEveryKeyAndLeavesOutEmptyOnes) {
    const std::string text =
        NewDefinitionText(Fields(2, BlockLayout::Interleaved, 64, "410", "4010"));
    EXPECT_NE(text.find("; tile rows of a block\nTSADataHeight=2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("; file position of the table\nTSADataLocation=410\n"), std::string::npos)
        << text;
    for (const char* absent : {"RoomLocation", "AttributeLocation", "BackgroundPaletteLocation",
                               "SkipBytes", "CellOrder", "GameName"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    std::size_t lineStart = 0;
    std::string previous;
    while (lineStart < text.size()) {
        const std::size_t end = text.find('\n', lineStart);
        const std::string line = text.substr(lineStart, end - lineStart);
        if (line.find('=') != std::string::npos) {
            EXPECT_EQ(previous.rfind("; ", 0), 0u) << line;
        }
        previous = line;
        lineStart = end + 1;
    }
}

// A position the ROM cannot resolve stops the load with the reader's
// message; nothing is drawn.
TEST(NewDefinitionPreview, SaysWhyAPositionDoesNotLoad) {
    RomImage rom;
    LoadRomFile(Example("sample.nes"), rom);
    const NewDefinitionPreview preview = PreviewNewDefinition(
        Fields(2, BlockLayout::Interleaved, 64, "label:nowhere", "4010"), rom, Example(""));
    EXPECT_FALSE(preview.loaded);
    EXPECT_FALSE(preview.sheet.has_value());
    EXPECT_NE(preview.error.find("TSADataLocation"), std::string::npos) << preview.error;
}

} // namespace
} // namespace quelmo::testing
