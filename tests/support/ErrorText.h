// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "definitions/Error.h"

namespace quelmo::testing {

// Runs `action`, which must raise a QuelmoError, and returns its text.
template <typename F> std::string ErrorText(F&& action) {
    try {
        action();
    } catch (const QuelmoError& error) {
        return error.what();
    }
    ADD_FAILURE() << "no error raised";
    return {};
}

} // namespace quelmo::testing
