// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>

#include "support/CaseName.h"
#include "views/TileView.h"

namespace quelmo::testing {
namespace {

struct FrameCase {
    const char* name;
    TColor32 fill;
};

class TileSwatchesTest : public ::testing::TestWithParam<FrameCase> {};

// The chosen swatch's frame shows against its own colour, the NES's black and
// white among them.
TEST_P(TileSwatchesTest, TheChosenFrameShowsAgainstTheColour) {
    TileSwatches swatches;
    const TColor32 fill = GetParam().fill;
    swatches.SetColours({fill, fill, fill, fill});
    swatches.SetChosen(3);
    swatches.show();
    const QImage chosen = swatches.Swatch(3)->grab().toImage();
    const QImage other = swatches.Swatch(0)->grab().toImage();
    const QRgb centre = chosen.pixel(chosen.width() / 2, chosen.height() / 2);
    EXPECT_EQ(qRed(centre), qRed(QRgb(fill)));
    // Two pixels in from the edge: inside the chosen frame, the plain fill of
    // the others.
    const QRgb frame = chosen.pixel(2, chosen.height() / 2);
    EXPECT_GT(std::abs(qGray(frame) - qGray(QRgb(fill))), 100);
    EXPECT_EQ(other.pixel(2, other.height() / 2), centre);
}

INSTANTIATE_TEST_SUITE_P(Swatches, TileSwatchesTest,
                         ::testing::Values(FrameCase{"Black", 0xFF000000},
                                           FrameCase{"White", 0xFFFFFFFF},
                                           FrameCase{"Blue", 0xFF5C94FC}),
                         CaseName());

} // namespace
} // namespace quelmo::testing
