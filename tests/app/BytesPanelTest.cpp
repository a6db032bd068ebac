// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QTest>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "app/FindBytesDialog.h"
#include "FakeDialogs.h"
#include "views/BytesView.h"
#include "views/SheetDock.h"

namespace quelmo::testing {
namespace {

// Three rooms of 4 x 3 cells after the test game's tiles, then an attribute
// byte for each of the 16 blocks, then the four palettes.
constexpr int kRoomsAt = 0x1050;
constexpr int kAttributesAt = 0x1074;
constexpr int kPalettesAt = 0x1084;

std::string MakeBytesRom() {
    std::string rom = MakeRom();
    EXPECT_EQ(rom.size(), std::size_t(kRoomsAt));
    for (int cell = 0; cell < 3 * 12; ++cell)
        rom.push_back(char(cell % 16)); // room 0's cell (1, 2) holds block 6
    rom += std::string(16 + 16, '\0');
    return rom;
}

class BytesPanelTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        romPath = dir.Write("bytes.nes", MakeBytesRom());
        definitionPath =
            dir.Write("bytes.ini", std::string(kDefinition) +
                                       "RoomLocation=1050\r\nRoomWidth=4\r\nRoomHeight=3\r\n"
                                       "NumberOfRooms=3\r\nAttributeLocation=1074\r\n"
                                       "BackgroundPaletteLocation=1084\r\n");
        OpenBoth();
        ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
        Trigger(*window, "actBytes");
        QApplication::processEvents();
        ASSERT_TRUE(View()->isVisible());
    }
    BytesView* View() const { return window->dckBytes->View(); }
    QuelmoDocument& Doc() const { return window->Document(); }
};

// The marks follow the current block and room: each marked byte is named
// with what it belongs to.
TEST_F(BytesPanelTest, TheCurrentBlockAndRoomAreMarked) {
    Doc().SelectBlock(3);
    Doc().SelectRoom(2);
    QApplication::processEvents();
    using Kind = ByteMark::Kind;
    const struct {
        std::int64_t position;
        ByteMark mark;
    } cases[] = {
        {0x10 + 3 * 4, {Kind::BlockCell, 3, -1, 0, 0}},
        {0x10 + 3 * 4 + 3, {Kind::BlockCell, 3, -1, 1, 1}},
        {kAttributesAt + 3, {Kind::Attribute, 3}},
        {kPalettesAt + 6, {Kind::Palette, -1, -1, 1, 2}},
        {kRoomsAt + 2 * 12 + 5, {Kind::RoomCell, -1, 2, 1, 1}},
    };
    const ByteMarks& marks = View()->Marks();
    for (const auto& c : cases) {
        ASSERT_TRUE(marks.contains(c.position)) << std::hex << c.position;
        EXPECT_EQ(marks.at(c.position), c.mark) << std::hex << c.position;
    }
    // 4 cells, the attribute, 16 palette bytes and 12 room cells.
    EXPECT_EQ(marks.size(), std::size_t(4 + 1 + 16 + 12));
    for (std::int64_t other : {0x10 + 2 * 4, kAttributesAt + 2, kRoomsAt + 5})
        EXPECT_FALSE(marks.contains(other)) << std::hex << other;
}

// A click on a room cell's byte goes to that cell in the rooms' panel and
// makes its block current; a block cell's byte comes into view as the block
// changes.
TEST_F(BytesPanelTest, AClickOnARoomCellGoesToItAndItsBlock) {
    const std::int64_t cell = kRoomsAt + 1 * 4 + 2; // room 0, row 1, column 2: block 6
    View()->ScrollTo(cell);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, View()->ByteRect(cell).center());
    QApplication::processEvents();
    EXPECT_EQ(Doc().CurrentBlock(), 6);
    EXPECT_TRUE(window->dckSheets->OnRoomsTab());
    EXPECT_FALSE(View()->ByteRect(0x10 + 6 * 4).isEmpty()) << "block 6's cells do not show";
}

// A click on a byte of the current block (a cell or its attribute) keeps
// that block and the bytes in front; a palette byte or an unmarked one
// leads nowhere.
TEST_F(BytesPanelTest, AClickOnAnotherByteKeepsTheBlock) {
    Doc().SelectBlock(3);
    QApplication::processEvents();
    const struct {
        const char* what;
        std::int64_t position;
    } cases[] = {
        {"a cell of the block", 0x10 + 3 * 4 + 1},
        {"its attribute", kAttributesAt + 3},
        {"a palette byte", kPalettesAt + 5},
        {"an unmarked byte", 0x10 + 5 * 4},
    };
    for (const auto& c : cases) {
        View()->ScrollTo(c.position);
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, {},
                          View()->ByteRect(c.position).center());
        QApplication::processEvents();
        EXPECT_EQ(Doc().CurrentBlock(), 3) << c.what;
        EXPECT_TRUE(View()->isVisible()) << c.what;
        EXPECT_FALSE(window->dckSheets->OnRoomsTab()) << c.what;
    }
}

// Edit > Find Bytes... lists the places of what was typed, in any of its
// notations, or says why it is no byte sequence; the place chosen shows in
// the bytes view.
TEST_F(BytesPanelTest, FindBytesListsThePlacesAndShowsTheOneChosen) {
    const struct {
        const char* text;
        std::size_t total;
        std::optional<std::int64_t> first;
        const char* caption; // of the first place, or the start of the error
    } cases[] = {
        {"18 19 1A 1B", 1, 0x28, "ROM $0028 (PRG $0018, CPU $8018)"},
        {"{ 0x18, ??, 26 }", 1, 0x28, "ROM $0028 (PRG $0018, CPU $8018)"},
        {".byte 9, 10, 11, 12", 3, 0x10 + 9, nullptr}, // block 2's last cell on, and in rooms
        {"1B 1B", 0, std::nullopt, nullptr},
        {"zz", 0, std::nullopt, "zz"},
    };
    for (const auto& c : cases)
        dialogs->findBytesTexts.append(QString::fromLatin1(c.text));
    dialogs->findBytesPick = 0; // the first place of the last text: none
    View()->ScrollTo(kPalettesAt);
    Trigger(*window, "actFindBytes");
    ASSERT_EQ(dialogs->bytesFound.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const BytesFound& found = dialogs->bytesFound[i];
        EXPECT_EQ(found.total, c.total) << c.text;
        EXPECT_EQ(found.positions.empty() ? std::nullopt : std::optional(found.positions[0]),
                  c.first)
            << c.text;
        if (c.first && c.caption) {
            EXPECT_EQ(found.texts.value(0).toStdString(), c.caption) << c.text;
        }
        if (!c.first && c.caption) {
            EXPECT_TRUE(found.error.contains(QLatin1String(c.caption)))
                << found.error.toStdString();
        }
        EXPECT_EQ(found.error.isEmpty(), !(c.caption && !c.first)) << c.text;
    }
    // A zero byte starts more places than are listed; the count says so.
    dialogs->findBytesTexts = {QStringLiteral("00 00")};
    dialogs->findBytesPick = 0;
    Trigger(*window, "actFindBytes");
    const BytesFound& zeros = dialogs->bytesFound.back();
    EXPECT_EQ(zeros.positions.size(), std::size_t(1000));
    EXPECT_GT(zeros.total, std::size_t(1000));
    EXPECT_TRUE(zeros.Summary().startsWith(QLatin1String("The first 1000 of ")))
        << zeros.Summary().toStdString();

    dialogs->findBytesTexts = {QStringLiteral("18 19 1A 1B")};
    dialogs->findBytesPick = 0;
    Trigger(*window, "actFindBytes");
    QApplication::processEvents();
    EXPECT_FALSE(View()->ByteRect(0x28).isEmpty()) << "the chosen place does not show";
}

// A finding shown with Show Bytes comes into view in the bytes panel; the
// current block stays. The dialog is told the image's size, so that it
// offers the button only for bytes inside it.
TEST_F(BytesPanelTest, AFindingShowsItsByteInTheBytesView) {
    Doc().SelectBlock(3);
    View()->ScrollTo(kPalettesAt);
    ASSERT_TRUE(View()->ByteRect(kTilesAt).isEmpty());
    // The header's CHR ROM is not where the tiles are: the check says so,
    // naming the tiles' first byte.
    dialogs->findingChosen = 1;
    dialogs->findingInBytes = true;
    CheckDefinition();
    ASSERT_EQ(dialogs->findingsShown.size(), 1u);
    const std::vector<Finding>& findings = dialogs->findingsShown[0];
    ASSERT_GE(findings.size(), 2u);
    ASSERT_EQ(findings[1].code, "pattern-not-in-chr");
    EXPECT_EQ(findings[1].place.romPosition, kTilesAt);
    EXPECT_EQ(dialogs->findingsRomSizes[0], std::int64_t(MakeBytesRom().size()));
    QApplication::processEvents();
    EXPECT_FALSE(View()->ByteRect(kTilesAt).isEmpty()) << "the finding's byte does not show";
    EXPECT_EQ(Doc().CurrentBlock(), 3);
}

// The real dialog searches what is typed when Enter is pressed, lists the
// places with the first one chosen, and says how many there are or why the
// text is no byte sequence.
TEST(FindBytesDialogTest, EnterSearchesAndListsThePlaces) {
    QStringList searched;
    const ByteSearch search = [&searched](const QString& text) {
        searched.append(text);
        BytesFound found;
        if (text == QLatin1String("zz")) {
            found.error = QStringLiteral("\"zz\" is no byte");
            return found;
        }
        found.positions = {0x28, 0x1059};
        found.texts = {QStringLiteral("ROM $0028"), QStringLiteral("ROM $1059")};
        found.total = 2;
        return found;
    };
    FindBytesDialog dialog(search);
    auto* text = dialog.findChild<QLineEdit*>();
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_TRUE(text && list);
    EXPECT_EQ(dialog.Chosen(), std::nullopt);
    text->setText(QStringLiteral("0B 0B"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(searched, QStringList{QStringLiteral("0B 0B")});
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(dialog.Chosen(), 0x28);
    list->setCurrentRow(1);
    EXPECT_EQ(dialog.Chosen(), 0x1059);
    text->setText(QStringLiteral("zz"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(dialog.Chosen(), std::nullopt);
    bool saysWhy = false;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        saysWhy = saysWhy || label->text().contains(QLatin1String("is no byte"));
    EXPECT_TRUE(saysWhy);
}

} // namespace
} // namespace quelmo::testing
