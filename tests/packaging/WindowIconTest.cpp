// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSettings>

#include "app/AppSetup.h"
#include "support/CaseName.h"

namespace quelmo {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

using quelmo::testing::CaseName;

// The window icon is the desktop icon's drawing, rendered at build time into
// PNGs in the program's resources. A missing or empty file leaves Qt with an
// empty icon, silently, so each size is looked at.
struct IconCase {
    const char* name;
    int size;
};

const IconCase kSizes[] = {{"menu_16", 16}, {"panel_32", 32}, {"dock_64", 64}, {"large_256", 256}};

class WindowIconTest : public ::testing::TestWithParam<IconCase> {};

// A point of the drawing, given in its 128-unit square, at `size` pixels.
QColor At(const QImage& image, int x, int y, int size) {
    return image.pixelColor(x * size / 128, y * size / 128);
}

TEST_P(WindowIconTest, ShowsTheDrawingAtEverySize) {
    const int size = GetParam().size;
    SetUpApplication(*qApp);
    const QImage image = QApplication::windowIcon().pixmap(size, size).toImage();
    ASSERT_EQ(image.size(), QSize(size, size)) << "no icon of that size";

    EXPECT_EQ(At(image, 1, 1, size).alpha(), 0) << "the corner outside the panel";
    const QColor water = At(image, 30, 80, size);
    EXPECT_GT(water.blue(), water.red() + 64) << "the water tile, bottom left";
    const QColor gold = At(image, 100, 72, size);
    EXPECT_GT(gold.red(), gold.blue() + 64) << "the gold block, bottom right";
    EXPECT_GT(gold.green(), gold.blue() + 64) << "the gold block, bottom right";
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowIconTest, ::testing::ValuesIn(kSizes), CaseName());

// Docks tie a window to its launcher by the desktop file name (Wayland) or
// by the window class, which Qt takes from the application name (X11).
TEST(DesktopEntry, NamesTheWindowItLaunches) {
    SetUpApplication(*qApp);
    QSettings entry(QStringLiteral(QUELMO_PACKAGING_DIR "/") + QGuiApplication::desktopFileName() +
                        QStringLiteral(".desktop"),
                    QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    ASSERT_EQ(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"))
        << "no desktop entry named " << QGuiApplication::desktopFileName().toStdString();
    EXPECT_EQ(entry.value(QStringLiteral("StartupWMClass")).toString(),
              QCoreApplication::applicationName());
    EXPECT_EQ(entry.value(QStringLiteral("Icon")).toString(), QGuiApplication::desktopFileName());
}

} // namespace
} // namespace quelmo
