// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QFile>
#include <QString>
#include <QStringList>

#include "support/CaseName.h"
#include "tools/ModifierTable.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

using Rows = std::vector<std::pair<std::string, std::string>>; // modifiers, tool

// The part of `text` from the line `heading` to the next line starting with
// `next` (a heading of the same kind).
QString Section(const QString& text, const QString& heading, const QString& next) {
    const qsizetype start = text.indexOf(QStringLiteral("\n") + heading + QStringLiteral("\n"));
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf(QStringLiteral("\n") + next, start + heading.size() + 2);
    return text.mid(start + 1, end < 0 ? -1 : end - start - 1);
}

// The README's table: "| Ctrl | Pick | ..." rows after the header.
Rows ReadmeRows(const QString& text) {
    Rows rows;
    for (const QString& line : Section(text, "### Tools and modifiers", "#").split(u'\n')) {
        if (!line.startsWith(QStringLiteral("| ")) || line.startsWith(QStringLiteral("| Modifier")))
            continue;
        rows.emplace_back(line.section(u'|', 1, 1).trimmed().toStdString(),
                          line.section(u'|', 2, 2).trimmed().toStdString());
    }
    return rows;
}

// The manual page's: ".B Ctrl" followed by "Pick: ...".
Rows ManualPageRows(const QString& text) {
    Rows rows;
    const QStringList lines = Section(text, ".SH TOOLS", ".SH ").split(u'\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].startsWith(QStringLiteral(".B ")))
            rows.emplace_back(lines[i].mid(3).toStdString(),
                              lines[i + 1].section(u':', 0, 0).toStdString());
    return rows;
}

struct DocumentCase {
    std::string name;
    const char* path;
    Rows (*rows)(const QString& text);
};

// Each document lists the quick tools as the table has them, in its order.
TEST(ModifierTableDocs, ShowTheTableAsTheCodeHasIt) {
    Rows table;
    for (const QuickTool& quick : kQuickTools)
        table.emplace_back(std::string(quick.keys), std::string(ToolKindName(quick.kind)));
    const std::vector<DocumentCase> cases = {
        {"Readme", QUELMO_README, ReadmeRows},
        {"ManualPage", QUELMO_MANUAL_PAGE, ManualPageRows},
    };
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(QString::fromUtf8(c.path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        EXPECT_EQ(c.rows(QString::fromUtf8(file.readAll())), table);
    }
}

} // namespace
} // namespace quelmo::testing
