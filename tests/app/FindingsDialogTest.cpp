#include <gtest/gtest.h>
#include <QLabel>
#include <QTableWidget>

#include "app/FindingsDialog.h"

namespace quelmo::testing {
namespace {

TEST(FindingsDialog, OneRowPerFindingInTheCheckOrder) {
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
    EXPECT_EQ(dialog.Summary()->text(), "1 error, 1 warning in the definition.");
    const QTableWidget* table = dialog.Table();
    ASSERT_EQ(table->rowCount(), 2);
    ASSERT_EQ(table->columnCount(), 5);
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

TEST(FindingsDialog, SaysSoWhenThereIsNothing) {
    FindingsDialog dialog({});
    EXPECT_EQ(dialog.Summary()->text(), "No findings: the definition reads as intended.");
    EXPECT_EQ(dialog.Table()->rowCount(), 0);
}

} // namespace
} // namespace quelmo::testing
