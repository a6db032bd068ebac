#include <string>

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli/CliFixture.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

const QString kExamples = QStringLiteral(QUELMO_EXAMPLES_DIR "/");

QJsonArray ManifestExamples() {
    QFile file(kExamples + QStringLiteral("layouts.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll())[QStringLiteral("examples")].toArray();
}

// Every shipped example checks clean, and its export gives the cells and ROM
// positions of the first and last block that the generator placed, column
// order included.
TEST(CliExamples, CheckCleanAndExportWhereTheGeneratorPlacedEachCell) {
    const QJsonArray examples = ManifestExamples();
    ASSERT_FALSE(examples.isEmpty());
    for (const QJsonValue& example : examples) {
        const QString definition = kExamples + example[QStringLiteral("definition")].toString();
        const QString rom = kExamples + example[QStringLiteral("rom")].toString();
        SCOPED_TRACE(definition.toStdString());
        const CliResult checked = RunTool({QStringLiteral("check"), definition, rom});
        EXPECT_EQ(checked.status, 0);
        EXPECT_EQ(checked.out, "");

        for (const QJsonValue& table : example[QStringLiteral("tables")].toArray()) {
            QStringList arguments{QStringLiteral("export"), definition, rom,
                                  QStringLiteral("--format"), QStringLiteral("json")};
            if (!table[QStringLiteral("level")].isNull())
                arguments << QStringLiteral("--level")
                          << QString::number(table[QStringLiteral("level")].toInt());
            const CliResult exported = RunTool(arguments);
            ASSERT_EQ(exported.status, 0) << exported.err;
            const QJsonArray blocks = QJsonDocument::fromJson(QByteArray::fromStdString(
                exported.out))[QStringLiteral("blocks")]
                                          .toArray();
            ASSERT_EQ(blocks.size(), table[QStringLiteral("block_count")].toInt());
            for (const char* which : {"first_block", "last_block"}) {
                const QJsonObject placed = table[QLatin1String(which)].toObject();
                const QJsonObject block =
                    blocks[placed[QStringLiteral("number")].toInt()].toObject();
                EXPECT_EQ(block[QStringLiteral("cells")], placed[QStringLiteral("cells")]) << which;
                EXPECT_EQ(block[QStringLiteral("positions")], placed[QStringLiteral("positions")])
                    << which;
            }
        }
    }
}

} // namespace
} // namespace quelmo::testing
