// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "check/DefinitionCheck.h"
#include "FakeDialogs.h"
#include "rom/BlockTable.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Opens each example listed in layouts.json and compares the blocks and their file positions with
// what the list says. Examples() turns every entry into one test parameter while the tests are
// being registered, before any window exists. The test then works on a scratch copy of the ROM,
// because it ends with a save, while the definition is opened in place.
struct Example {
    std::string name;
    QJsonObject entry;
};

// GoogleTest finds this by the argument's type and shows the name in its output instead of the raw
// bytes.
void PrintTo(const Example& e, std::ostream* os) {
    *os << e.name;
}

// The generator's own account of what it placed where.
std::vector<Example> Examples() {
    QFile file(QStringLiteral(QUELMO_EXAMPLES_DIR "/layouts.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<Example> examples;
    for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll())["examples"].toArray()) {
        std::string name = v["name"].toString().toStdString();
        // GoogleTest allows only letters, digits and underscores in a case name, so "a-b" becomes
        // "a_b".
        for (char& c : name)
            if (c == '-')
                c = '_';
        examples.push_back({name, v.toObject()});
    }
    return examples;
}

// EditorTest is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class ExampleInTheWindow : public EditorTest, public ::testing::WithParamInterface<Example> {};

// Every example opens through the window's own commands without an error,
// shows the blocks the generator placed, and a load plus write-back and save
// leaves the ROM file byte for byte as it was.
TEST_P(ExampleInTheWindow, OpensShowsTheGeneratorsBlocksAndSavesUnchanged) {
    const QJsonObject& e = GetParam().entry;
    const QString examples = QStringLiteral(QUELMO_EXAMPLES_DIR "/");
    const std::string original = ReadFileBytes(examples + e["rom"].toString());
    romPath = dir.Write("game.nes", original);
    OpenDefinition(examples + e["definition"].toString());
    OpenRom(romPath);
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    const QuelmoDocument& doc = window->Document();
    const auto findings =
        CheckDefinitionFile(doc.DefinitionFileName(), doc.TSADataFile(), doc.RomData());
    EXPECT_EQ(CountFindings(findings).errors, 0) << "the check finds an error in the example";
    for (const QJsonValue& table : e["tables"].toArray()) {
        // A table without a level counts as level 0.
        const int level = table["level"].isNull() ? 0 : table["level"].toInt();
        SCOPED_TRACE(level);
        // Ends only when PageUp arrives at the listed level, so a table has to name a level the
        // definition has.
        while (doc.CurrentLevel() != level)
            window->FormKeyUp(kVkPageUp);
        ASSERT_EQ(window->cbBlock->count(), table["block_count"].toInt());
        for (const char* which : {"first_block", "last_block"}) {
            const QJsonObject block = table[QLatin1String(which)].toObject();
            const int b = block["number"].toInt();
            const QJsonArray cells = block["cells"].toArray();
            const QJsonArray positions = block["positions"].toArray();
            for (int r = 0; r < cells.size(); ++r) {
                for (int c = 0; c < cells[r].toArray().size(); ++c) {
                    EXPECT_EQ(doc.TSABlocks()[std::size_t(b)][r][c], cells[r].toArray()[c].toInt())
                        << which << " row " << r << " column " << c;
                    // The position is checked besides the tile, since an equal tile could come
                    // from the wrong place.
                    EXPECT_EQ(CellPosition(doc.TSADataFile(), level, b, r, c),
                              positions[r].toArray()[c].toInt());
                }
            }
        }
    }
    Trigger(*window, "actSaveROM");
    EXPECT_EQ(dialogs->messages, QStringList{"Changes saved."});
    // Compared inside EXPECT_TRUE, which keeps two whole ROMs out of the failure message.
    EXPECT_TRUE(ReadFileBytes(romPath) == original) << "the saved ROM differs";
    EXPECT_FALSE(window->isWindowModified());
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleInTheWindow, ::testing::ValuesIn(Examples()), CaseName());

} // namespace
} // namespace quelmo::testing
