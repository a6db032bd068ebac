// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/FindingsDialog.h"

namespace quelmo::testing {
namespace {

// Builds findings by hand, passes them to a FindingsDialog and reads back its summary, table,
// button and result. The tests that measure cells or click first show the dialog and wait for it
// to be exposed, because cell rectangles depend on the layout. A choice ends the dialog: ChosenRow
// gives the row, ChosenInBytes tells a Show Bytes click from a double-click, and the result is
// Accepted.
TEST(FindingsDialog, OneRowPerFindingInTheCheckOrder) {
    // The warning stands before the error, so a table sorted by severity would fail here.
    const std::vector<Finding> findings = {
        {Severity::Warning,
         "unknown-key",
         std::nullopt,
         {"General", "TSADataLocaton", 7, {}},
         "TSADataLocaton is not a key Quelmo reads in [General]."},
        {Severity::Error,
         "cell-outside-file",
         2,
         {"Level2", "TSADataLocation", 0, 0x6010},
         "Level 2's table has 3 cells outside the ROM image."},
    };
    FindingsDialog dialog(findings);
    // The summary counts errors first, although the warning has the first row.
    EXPECT_EQ(dialog.Summary()->text(), "1 error, 1 warning in the definition.");
    const QTableWidget* table = dialog.Table();
    // These stop the test on a wrong size: item() returns null for a missing cell, and the loop
    // below dereferences it.
    ASSERT_EQ(table->rowCount(), 2);
    ASSERT_EQ(table->columnCount(), 5);
    // A finding without a level shows "-". The place column gives section and line (7) when there
    // is no ROM offset, and the offset ($6010) when there is one.
    const char* const expected[2][5] = {
        {"warning", "unknown-key", "-", "[General] line 7",
         "TSADataLocaton is not a key Quelmo reads in [General]."},
        {"error", "cell-outside-file", "2", "ROM $6010",
         "Level 2's table has 3 cells outside the ROM image."},
    };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(table->item(r, c)->text(), QString::fromUtf8(expected[r][c]))
                << "row " << r << " column " << c;
}

// A long sentence wraps within the dialog, so its end (such as a "did you
// mean ...?" suggestion) is on screen, not only in a tooltip.
TEST(FindingsDialog, LongSentencesWrapInsideTheDialog) {
    const std::string sentence =
        "The pattern table (256 tiles, 4096 bytes from $0) is not inside the CHR ROM area $4010 "
        "to $600F that the iNES header gives. The other 2 levels without a section read the "
        "same.";
    FindingsDialog dialog(
        {{Severity::Warning, "pattern-not-in-chr", 2, {"Level2", "", 0, 0}, sentence}});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QTableWidget* table = dialog.Table();
    const QRect cell = table->visualRect(table->model()->index(0, 4));
    // QRect::right() is left + width - 1, so a column that fills the viewport exactly still
    // passes.
    EXPECT_LE(cell.right(), table->viewport()->width()) << "the column fits the dialog";
    // Room for the wrapped text, with a few pixels of margin on either side.
    const QRect needed = table->fontMetrics().boundingRect(
        QRect(0, 0, cell.width() - 8, 10000), Qt::TextWordWrap, QString::fromStdString(sentence));
    // The needed height is measured with 8 pixels less than the cell's width, so it takes at least
    // as many lines as the cell does; 10000 leaves the height unlimited.
    EXPECT_GE(cell.height(), needed.height());
}

TEST(FindingsDialog, ADoubleClickChoosesAFindingAndCloses) {
    // Three equal findings: the content can't tell them apart, so the choice has to be reported by
    // row.
    const std::vector<Finding> findings(3, Finding{Severity::Warning, "unknown-key", 1, {}, "A."});
    FindingsDialog dialog(findings);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.ChosenRow(), std::nullopt);
    const QTableWidget* table = dialog.Table();
    // The middle row, so an answer that is always the first or last row would fail.
    const QRect cell = table->visualRect(table->model()->index(1, 1));
    // A double-click starts as a click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(dialog.ChosenRow(), 1);
    EXPECT_FALSE(dialog.ChosenInBytes());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Show Bytes is for a finding that names a byte inside the open image: it
// chooses the selected one and closes, as a double-click does.
TEST(FindingsDialog, ShowBytesChoosesAFindingWithARomByte) {
    // The button needs 0 <= position < romSize. Offset 0 is valid, so a missing position must not
    // be confused with zero; $6020 in an image of $6020 bytes is one past the last.
    const struct {
        const char* name;
        std::optional<std::int64_t> position;
        std::int64_t romSize;
        bool shows;
    } cases[] = {
        {"a byte of the image", 0x6010, 0x6020, true},
        {"its first byte", 0, 0x6020, true},
        {"no byte", std::nullopt, 0x6020, false},
        {"past the image's end", 0x6020, 0x6020, false},
        {"no image open", 0x10, 0, false},
    };
    for (const auto& c : cases) {
        // The finding under test is in row 1, behind one without a byte, so the chosen row can't
        // be right by default.
        const std::vector<Finding> findings = {
            {Severity::Warning, "unknown-key", std::nullopt, {"General", "X", 3, {}}, "A."},
            {Severity::Error, "cell-outside-file", std::nullopt, {"", "", 0, c.position}, "B."},
        };
        FindingsDialog dialog(findings, c.romSize);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QPushButton* button = dialog.ShowBytesButton();
        EXPECT_FALSE(button->isEnabled()) << c.name << ": nothing is selected";
        dialog.Table()->setCurrentCell(1, 0);
        EXPECT_EQ(button->isEnabled(), c.shows) << c.name;
        // A disabled button takes no click, so the choice is tested just for the cases that show
        // bytes.
        if (!c.shows)
            continue;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(dialog.ChosenRow(), 1) << c.name;
        EXPECT_TRUE(dialog.ChosenInBytes()) << c.name;
        EXPECT_FALSE(dialog.isVisible()) << c.name;
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
    }
}

// An empty list gives a sentence of its own instead of zero counts, and a table without rows.
TEST(FindingsDialog, SaysSoWhenThereIsNothing) {
    FindingsDialog dialog({});
    EXPECT_EQ(dialog.Summary()->text(), "No findings: the definition reads as intended.");
    EXPECT_EQ(dialog.Table()->rowCount(), 0);
}

} // namespace
} // namespace quelmo::testing
