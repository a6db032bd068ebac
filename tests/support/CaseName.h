// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>

// Test cases in tables carry a `name`. Used inside a test file's own namespace
// (ADL looks there), this makes reports and test names show that name rather
// than the case's raw bytes.
#define QUELMO_PRINT_CASES_BY_NAME()                                                               \
    template <typename Case>                                                                       \
    requires requires(const Case& c, std::ostream& os) {                                           \
        os << c.name;                                                                              \
    }                                                                                              \
    [[maybe_unused]] void PrintTo(const Case& c, std::ostream* os) {                               \
        *os << c.name;                                                                             \
    }

#include <string>

#include <gtest/gtest.h>

namespace quelmo::testing {

// Names each case of a parameterised test after its `name` field.
struct CaseName {
    template <typename P> std::string operator()(const ::testing::TestParamInfo<P>& p) const {
        return p.param.name;
    }
};

} // namespace quelmo::testing
