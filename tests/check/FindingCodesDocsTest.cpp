// SPDX-License-Identifier: GPL-3.0-or-later
// The guide and quelmo-cli(1) list the check's codes as the code does.
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "check/Finding.h"

namespace quelmo {
namespace {

using CodeLines = std::set<std::string>; // "unknown-key warning"

CodeLines TableCodes() {
    CodeLines codes;
    for (const FindingCodeRow& row : kFindingCodes)
        codes.insert(std::string(row.name) + " " + SeverityName(row.severity));
    return codes;
}

// The rows of the guide's table under "| Code | Severity | When |".
CodeLines GuideCodes() {
    std::ifstream guide(QUELMO_DEFINITION_GUIDE);
    EXPECT_TRUE(guide) << QUELMO_DEFINITION_GUIDE;
    const std::regex row(R"(^\| `([a-z0-9-]+)` \| (error|warning) \|.*)");
    CodeLines codes;
    bool inTable = false;
    for (std::string line; std::getline(guide, line);) {
        if (line.rfind("| Code | Severity |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (inTable && (line.empty() || line[0] != '|'))
            inTable = false;
        std::smatch m;
        if (inTable && std::regex_match(line, m, row))
            codes.insert(m[1].str() + " " + m[2].str());
    }
    return codes;
}

// The man page's tagged paragraphs after "The codes are:", each
// `.BR some\-code " (severity)"`, until the list ends.
CodeLines ManualCodes() {
    std::ifstream manual(QUELMO_CLI_MANUAL_PAGE);
    EXPECT_TRUE(manual) << QUELMO_CLI_MANUAL_PAGE;
    const std::regex row(R"re(^\.BR ([a-z0-9\\-]+) " \((error|warning)\)"$)re");
    CodeLines codes;
    bool inList = false;
    for (std::string line; std::getline(manual, line);) {
        if (line == "The codes are:") {
            inList = true;
            continue;
        }
        if (inList && (line == ".RE" || line.rfind(".SH", 0) == 0))
            inList = false;
        std::smatch m;
        if (inList && std::regex_match(line, m, row)) {
            std::string code = m[1].str();
            for (auto at = code.find("\\-"); at != std::string::npos; at = code.find("\\-"))
                code.replace(at, 2, "-");
            codes.insert(code + " " + m[2].str());
        }
    }
    return codes;
}

TEST(FindingCodesDocs, GuideListsEveryCodeOfTheTable) {
    EXPECT_EQ(GuideCodes(), TableCodes());
}

TEST(FindingCodesDocs, ManualPageListsEveryCodeOfTheTable) {
    EXPECT_EQ(ManualCodes(), TableCodes());
}

} // namespace
} // namespace quelmo
