// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "views/PaletteBoxFilter.h"

namespace quelmo::testing {
namespace {

// Sends synthetic key events to a two-character line edit and checks what the filter lets into it,
// which releases it signals and which shortcuts the box claims. The fixture builds a fresh window,
// filter and box before each test, and the tests then act on the box alone. Typing cases are
// table-driven, while the release and shortcut checks are separate tests on the same fixture.
QUELMO_PRINT_CASES_BY_NAME()

// One palette box watched by the filter, in a window that owns Ctrl+X.
class PaletteBoxFilterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        filter = new PaletteBoxFilter(
            [] { return QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_X)}; }, &window);
        box = new QLineEdit(&window);
        // Qt itself drops characters past the second, so typed cases must expect at most two.
        box->setMaxLength(2);
        filter->Watch(box);
        window.show();
        box->setFocus();
    }

    QWidget window;
    PaletteBoxFilter* filter = nullptr;
    // Owned by the window through Qt parenting, so the fixture must not delete it.
    QLineEdit* box = nullptr;
};

struct TypingCase {
    const char* name;
    const char* typed;
    // Expected box content after typing: "x1y2" gives "12", since an x that got in would use up
    // one of the two places.
    const char* text;
};

class PaletteBoxTyping : public PaletteBoxFilterTest,
                         public ::testing::WithParamInterface<TypingCase> {};

TEST_P(PaletteBoxTyping, OnlyHexDigitsAndBackspaceReachTheBox) {
    QTest::keyClicks(box, QString::fromLatin1(GetParam().typed));
    EXPECT_EQ(box->text(), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Characters, PaletteBoxTyping,
                         ::testing::Values(TypingCase{"Digits", "19", "19"},
                                           TypingCase{"UpperAndLowerHex", "aF", "aF"},
                                           TypingCase{"LettersPastF", "gz", ""},
                                           TypingCase{"SignsAndSpaces", "-+ $", ""},
                                           TypingCase{"MixedKeepsTheHex", "x1y2", "12"}),
                         CaseName());

TEST_F(PaletteBoxFilterTest, BackspaceEditsAndEveryRealReleaseIsReported) {
    QSignalSpy released(filter, &PaletteBoxFilter::KeyReleased);
    QTest::keyClicks(box, "1F");
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "1");
    // Two releases from "1F" plus one from Backspace.
    EXPECT_EQ(released.count(), 3);
    QTest::keyRelease(box, Qt::Key_A, Qt::NoModifier); // a real release, typed or not
    EXPECT_EQ(released.count(), 4);
}

TEST_F(PaletteBoxFilterTest, TheWindowsShortcutsWinAndTypedPasteIsDropped) {
    QTest::keyClicks(box, "16");
    // An accepted ShortcutOverride keeps the key for the focused widget; an ignored one lets the
    // window's shortcut run.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_X, Qt::ControlModifier);
    QCoreApplication::sendEvent(box, &override);
    EXPECT_FALSE(override.isAccepted()) << "Ctrl+X goes to the window, not to Cut";
    QKeyEvent other(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::sendEvent(box, &other);
    EXPECT_TRUE(other.isAccepted()) << "keys the window does not own stay the box's";
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "16");
}

} // namespace
} // namespace quelmo::testing
