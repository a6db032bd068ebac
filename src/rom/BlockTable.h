#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "definitions/Definition.h"
#include "rom/RomImage.h"

namespace quelmo {

// A rows x columns grid of bytes in one flat buffer, indexed as
// grid[row][column].
class ByteGrid {
  public:
    ByteGrid() = default;
    ByteGrid(int rows, int columns)
        : rows_(rows), columns_(columns),
          cells_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)) {}

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }

    std::uint8_t* operator[](int row) { return cells_.data() + std::size_t(row) * columns_; }
    const std::uint8_t* operator[](int row) const {
        return cells_.data() + std::size_t(row) * columns_;
    }

    std::vector<std::uint8_t>& Cells() { return cells_; }
    const std::vector<std::uint8_t>& Cells() const { return cells_; }

    bool operator==(const ByteGrid&) const = default;

  private:
    int rows_ = 0;
    int columns_ = 0;
    std::vector<std::uint8_t> cells_;
};

// One TSA block: TSADataHeight rows of TSADataWidth tile numbers.
struct TSADataStr {
    ByteGrid Data;
    bool operator==(const TSADataStr&) const = default;
};

using BlockTable = std::vector<TSADataStr>;

// Rebuilds `TSABlocks` from the ROM image for the current table (the current
// level's when levels are in use). Cells are visited in the definition's
// CellOrder, each at the current position, which then moves on by the step.
// A negative block count raises "Range check error", and a table beyond the
// limits of rom/TableLimits.h raises CheckTableLimits's text, both before
// anything is allocated or changed. With a negative NumberOfLevels there is
// no table and `TSABlocks` becomes empty. A cell whose position lies outside
// the image reads as 0.
void LoadTSABlocks(const TSADataFileStr& def, std::int32_t CurrentLevel, const RomImage& RomData,
                   BlockTable& TSABlocks);

// Writes every cell of every block back to the position it came from, in
// increasing block order. Positions outside the image are skipped.
void StoreTSABlocks(const TSADataFileStr& def, std::int32_t CurrentLevel,
                    const BlockTable& TSABlocks, RomImage& RomData);

// The ROM position that cell (row, column) of block `block` of the current
// table comes from and is written back to, by the same rules as the walk;
// nothing when there is no such table, block or cell. The position may lie
// outside the image.
std::optional<std::int32_t> CellPosition(const TSADataFileStr& def, std::int32_t CurrentLevel,
                                         std::int32_t block, int row, int column);

// The ROM position of every cell of the current table, from the same walk as
// LoadTSABlocks and StoreTSABlocks: entry (block * height + row) * width +
// column, for blocks of height x width cells. A position may lie outside the
// image (negative, or at or past its end). Empty when there is no table.
// Raises what LoadTSABlocks raises for the table's counts, before anything is
// allocated.
std::vector<std::int32_t> TableCellPositions(const TSADataFileStr& def, std::int32_t CurrentLevel);

} // namespace quelmo
