// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppSetup.h"

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QRawFont>

#include "app/Quelmo.h"
#include "editor/EditorSettings.h"
#include "FakeDialogs.h"

namespace quelmo {
namespace {

// A FIFO in place of the settings file would hold up the window before it
// shows: it is left alone, said so, and what the window remembers lasts
// until the program ends.
TEST(WindowSettings, AFifoInPlaceOfTheSettingsFileIsLeftAlone) {
    const QString path = UserSettingsPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile::remove(path);
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    ::testing::internal::CaptureStderr();
    {
        TfrmQuelmo window(std::make_unique<testing::FakeDialogs>());
        window.Remembered().SetOpenFolder(OpenDialogKind::Rom, "/roms");
        EXPECT_EQ(window.Remembered().OpenFolder(OpenDialogKind::Rom), "/roms");
    }
    const std::string error = ::testing::internal::GetCapturedStderr();
    struct stat info {};
    EXPECT_TRUE(stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode));
    EXPECT_NE(error.find(QFile::encodeName(path).toStdString()), std::string::npos) << error;
    QFile::remove(path);
}

// A file-size limit must end a save with an error message, so the program
// ignores the signal that would otherwise kill it. Checked in a fresh child
// process, as the set-up also changes the application's font and name.
TEST(AppSetupDeathTest, IgnoresTheFileSizeSignal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_DFL);
            SetUpApplication(*qApp);
            struct sigaction current {};
            sigaction(SIGXFSZ, nullptr, &current);
            std::_Exit(current.sa_handler == SIG_IGN ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The window's fixed layout rests on Tahoma's metrics, and its captions on the
// real bold face. Either way of registering the two files gives both: given
// to fontconfig on the start-up thread, or to Qt when that thread did not run.
TEST(AppSetupDeathTest, WindowFontIsTahomaWithItsOwnBoldFace) {
    if (!QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")))
        GTEST_SKIP() << "fonts-wine is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool startUpThread : {true, false}) {
        SCOPED_TRACE(startUpThread ? "through fontconfig" : "through Qt");
        EXPECT_EXIT(
            {
                if (startUpThread)
                    StartUpThread(LoadFontConfiguration).Wait();
                SetUpApplication(*qApp);
                QFont bold = QApplication::font();
                bold.setBold(true);
                const bool tahoma =
                    QFontInfo(QApplication::font()).family() == QStringLiteral("Tahoma") &&
                    QFontInfo(QApplication::font()).pixelSize() == 11;
                // A bold made up from the regular face would name that face.
                const bool ownBold = QRawFont::fromFont(bold).styleName() == QStringLiteral("Bold");
                std::_Exit(tahoma && ownBold ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
} // namespace quelmo
