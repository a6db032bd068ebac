// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "FakeDialogs.h"
#include "nes/NesPalette.h"
#include "render/Swatch.h"
#include "views/ImageView.h"
#include "views/PaletteBoxFilter.h"

namespace quelmo::testing {
namespace {

// The tests type into the first palette box of an open editor and check what the keys do to the
// document's palette byte and to the views coloured from it. The fixture opens a definition and a
// ROM, then leaves the box focused and empty. QTest sends a press and a release for a key, and the
// tests rely on the release being the moment the box's text is taken up. Expected colours come
// from the document's own NES palette table and are compared with pixels read from the views.
class PaletteEditorTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        OpenBoth();
        ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
        window->activateWindow();
        // Activation arrives through the event loop, and without an active window the box has no
        // keyboard focus and the window's shortcuts do not fire.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        box = window->txtPal[0];
        box->setFocus();
        // The definition has filled the box with "0F" and it takes two characters, so digits typed
        // without clearing it would be refused.
        box->clear();
    }

    // The swatch is 25 pixels square, so (12, 12) is its centre, well inside the outline.
    QRgb Swatch() const { return window->imgPalette[0]->Image().pixel(12, 12); }
    // Inside tile 0 of the pattern table, whose pixels all have value 0.
    QRgb Tile0() const { return window->imgPatternTable->Image().pixel(4, 4); }
    // QImage::pixel gives opaque colours, so the alpha byte is set before comparing. The number is
    // not masked: callers pass one the table has, such as 0x16 for the byte 0xD6.
    QRgb Nes(int number) const {
        return window->Document().NESPalette()[std::size_t(number)] | 0xFF000000u;
    }

    QLineEdit* box = nullptr;
};

// The third key finds the box full: "1F" stays and the byte with it, so '2' must change nothing.
TEST_F(PaletteEditorTest, TypingRecoloursEveryView) {
    const struct {
        char key;
        const char* text;
        int byte;
    } steps[] = {{'1', "1", 0x01}, {'F', "1F", 0x1F}, {'2', "1F", 0x1F}};
    for (const auto& step : steps) {
        QTest::keyClick(box, step.key);
        SCOPED_TRACE(step.text);
        EXPECT_EQ(box->text(), step.text);
        EXPECT_EQ(window->Document().TSADataFile().PaletteByte1, step.byte);
        EXPECT_EQ(Swatch(), Nes(step.byte));
        EXPECT_EQ(Tile0(), Nes(step.byte));
        EXPECT_EQ(window->imgTSABlock->Image().pixel(4, 4), Nes(step.byte));
        EXPECT_EQ(window->imgPalette[0]->toolTip(), PaletteHint(std::uint8_t(step.byte)));
    }
    EXPECT_EQ(window->imgPalette[0]->Image().pixel(0, 0), qRgb(0, 0, 0)) << "outline";
}

TEST_F(PaletteEditorTest, LowerCaseDigitsGiveTheSameColour) {
    QTest::keyClicks(box, "2a");
    EXPECT_EQ(box->text(), "2a");
    EXPECT_EQ(window->Document().TSADataFile().PaletteByte1, 0x2A);
    EXPECT_EQ(window->imgPalette[0]->toolTip(), "$2A");
    EXPECT_EQ(Swatch(), Nes(0x2A));
}

// The two backspaces take "30" to "3" and then to nothing. The first stores 0x03, and the second
// leaves that byte alone because an empty box has no number.
TEST_F(PaletteEditorTest, EmptyingTheBoxKeepsTheColour) {
    QTest::keyClicks(box, "30");
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(window->Document().TSADataFile().PaletteByte1, 0x03)
        << "the last non-empty text counts";
    EXPECT_EQ(Swatch(), Nes(0x03));
}

TEST_F(PaletteEditorTest, RefusedCharactersNeverReachTheBoxButTheReleaseRedraws) {
    QTest::keyClicks(box, "16");
    // Makes the document disagree with the box. The last two checks can then hold only if a key
    // release stored 0x16 again.
    window->Document().SetPaletteByte(1, 0x30); // changed from elsewhere
    for (Qt::Key key : {Qt::Key_G, Qt::Key_Space, Qt::Key_Return}) {
        QTest::keyClick(box, key);
        EXPECT_EQ(box->text(), "16");
    }
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); // a typed paste is dropped too
    EXPECT_EQ(box->text(), "16");
    EXPECT_EQ(window->Document().TSADataFile().PaletteByte1, 0x16);
    EXPECT_EQ(Tile0(), Nes(0x16));
}

TEST_F(PaletteEditorTest, PastedTextThatIsNotHexIsAnError) {
    QTest::keyClicks(box, "16");
    box->setText("zz"); // as a paste from the context menu would
    // setText sends no key event, so this harmless arrow key supplies the release at which the
    // text is read and refused.
    QTest::keyClick(box, Qt::Key_Right);
    EXPECT_EQ(dialogs->errors, QStringList{"'$zz' is not a valid integer value."});
    EXPECT_EQ(window->Document().TSADataFile().PaletteByte1, 0x16);
}

// The byte is stored whole, but the colour uses its low six bits: 0xD6 & 0x3F is 0x16.
TEST_F(PaletteEditorTest, NumbersAboveTheTableShowTheirSixBitColour) {
    QTest::keyClicks(box, "D6");
    EXPECT_EQ(window->Document().TSADataFile().PaletteByte1, 0xD6);
    EXPECT_EQ(window->imgPalette[0]->toolTip(), "$D6");
    EXPECT_EQ(Swatch(), Nes(0x16));
    EXPECT_EQ(Tile0(), Nes(0x16));
}

// The whole file is compared, so the other keys, their order and the CRLF line ends must survive.
// The lower-case "3a" is written as 3A.
TEST_F(PaletteEditorTest, SavingWritesThePaletteIntoTheDefinition) {
    QTest::keyClicks(box, "3a");
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(dialogs->messages, QStringList{"Changes updated."});
    EXPECT_EQ(ReadFileBytes(definitionPath), "[General]\r\n"
                                             "GameName=Test Quest\r\n"
                                             "TSADataHeight=2\r\n"
                                             "TSADataWidth=2\r\n"
                                             "TSABlockSizeMultiplier=2\r\n"
                                             "PaletteByte1=3A\r\n"
                                             "PaletteByte2=16\r\n"
                                             "PaletteByte3=27\r\n"
                                             "PaletteByte4=30\r\n"
                                             "NumberOfBlocksToLoad=16\r\n"
                                             "TSADataLocation=10\r\n"
                                             "PatternTableLocation=50\r\n");
}

TEST_F(PaletteEditorTest, FailedSaveSaysSoAndNotThatItWorked) {
    ASSERT_TRUE(QFile::remove(definitionPath));
    ASSERT_TRUE(QDir().mkdir(definitionPath)); // nothing can read or replace it now
    Trigger(*window, "mnuSaveCurrentPaletteConfig");
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].endsWith("game.ini.")) << dialogs->errors[0].toStdString();
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(PaletteEditorTest, WindowShortcutsWinOverTheBoxsEditingKeys) {
    QTest::keyClicks(box, "16");
    // Typing left unsaved changes, so leaving asks about them; the answer has to be queued before
    // the key.
    dialogs->saveAnswers.push_back(Dialogs::SaveChoice::Discard); // the palette typed
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(box->text(), "16") << "Ctrl+X is Exit here, not Cut";
    // An empty name stands for a cancelled file dialog: the request is recorded and nothing is
    // opened.
    dialogs->answers.push_back(QString());
    QTest::keyClick(box, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(dialogs->requests.back().title, "Please select a NES ROM");
}

} // namespace
} // namespace quelmo::testing
