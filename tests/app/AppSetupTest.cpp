// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppSetup.h"

#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>
#include <QApplication>

namespace quelmo {
namespace {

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

} // namespace
} // namespace quelmo
