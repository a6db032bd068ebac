// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "definitions/Definition.h"
#include "rom/RomImage.h"

namespace quelmo {

// One TSA block seen in place inside its table: Rows() rows of Columns() tile
// numbers, indexed as block[row][column]. A light view (a pointer and the
// shape); it stays valid while the table keeps its size.
template <typename Byte> class BasicTSAData {
  public:
    BasicTSAData(Byte* cells, int rows, int columns)
        : cells_(cells), rows_(rows), columns_(columns) {}
    // A writable block is also a read-only one.
    operator BasicTSAData<const Byte>() const { return {cells_, rows_, columns_}; }

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    // A const view reads its cells only, as a const table's blocks do.
    Byte* operator[](int row) { return cells_ + std::size_t(row) * std::size_t(columns_); }
    const Byte* operator[](int row) const {
        return cells_ + std::size_t(row) * std::size_t(columns_);
    }
    // The cells row by row.
    std::span<Byte> Cells() { return {cells_, std::size_t(rows_) * std::size_t(columns_)}; }
    std::span<const Byte> Cells() const {
        return {cells_, std::size_t(rows_) * std::size_t(columns_)};
    }

  private:
    Byte* cells_;
    int rows_;
    int columns_;
};

// One TSA block: TSADataHeight rows of TSADataWidth tile numbers.
using TSADataStr = BasicTSAData<std::uint8_t>;
using ConstTSADataStr = BasicTSAData<const std::uint8_t>;

// The blocks of one table, all of one shape, their cells in one contiguous
// array: block after block, each row by row.
class BlockTable {
  public:
    BlockTable() = default;
    // `count` blocks of rows x columns cells, all 0. Raises std::bad_alloc.
    BlockTable(std::size_t count, int rows, int columns)
        : count_(count), rows_(rows), columns_(columns),
          cells_(count * std::size_t(rows) * std::size_t(columns)) {}

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    std::size_t CellsPerBlock() const { return std::size_t(rows_) * std::size_t(columns_); }

    // Block b; b must be below size().
    TSADataStr operator[](std::size_t b) {
        return {cells_.data() + b * CellsPerBlock(), rows_, columns_};
    }
    ConstTSADataStr operator[](std::size_t b) const {
        return {cells_.data() + b * CellsPerBlock(), rows_, columns_};
    }

    // Every cell, block by block, each row by row.
    std::span<std::uint8_t> Cells() { return cells_; }
    std::span<const std::uint8_t> Cells() const { return cells_; }

    void clear() { *this = BlockTable(); }
    void swap(BlockTable& other) noexcept {
        std::swap(count_, other.count_);
        std::swap(rows_, other.rows_);
        std::swap(columns_, other.columns_);
        cells_.swap(other.cells_);
    }
    bool operator==(const BlockTable&) const = default;

  private:
    std::size_t count_ = 0;
    int rows_ = 0;
    int columns_ = 0;
    std::vector<std::uint8_t, FileBufferAllocator<std::uint8_t>> cells_; // filled at once
};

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
// increasing block order, so a later block wins a shared byte. Positions
// outside the image are skipped; so are blocks beyond the table's count and
// cells outside the definition's shape when `TSABlocks` was built otherwise.
void StoreTSABlocks(const TSADataFileStr& def, std::int32_t CurrentLevel,
                    const BlockTable& TSABlocks, RomImage& RomData);

// The ROM position that cell (row, column) of block `block` of the current
// table comes from and is written back to, by the same rules as the walk;
// nothing when there is no such table, block or cell. The position may lie
// outside the image.
[[nodiscard]] std::optional<std::int32_t> CellPosition(const TSADataFileStr& def,
                                                       std::int32_t CurrentLevel,
                                                       std::int32_t block, int row, int column);

// Whether levels `a` and `b` (levels in use) read their blocks from the same
// bytes: the same count from the same location, or from the same hand-given
// locations. Shape and spacing are the same for every level.
[[nodiscard]] bool LevelsShareTable(const TSADataFileStr& def, std::int32_t a, std::int32_t b);

// The ROM position of every cell of the current table, from the same walk as
// LoadTSABlocks and StoreTSABlocks: entry (block * height + row) * width +
// column, for blocks of height x width cells. A position may lie outside the
// image (negative, or at or past its end). Empty when there is no table.
// Raises what LoadTSABlocks raises for the table's counts, before anything is
// allocated.
[[nodiscard]] std::vector<std::int32_t> TableCellPositions(const TSADataFileStr& def,
                                                           std::int32_t CurrentLevel);

// The same positions a block at a time, without a list of them all: calls
// visit(block, positions) for each block in order, with its cells'
// positions row by row, until visit returns false. Raises what
// TableCellPositions raises.
using BlockPositionsVisit =
    std::function<bool(std::int32_t block, std::span<const std::int32_t> positions)>;
void ForEachBlockCellPositions(const TSADataFileStr& def, std::int32_t CurrentLevel,
                               const BlockPositionsVisit& visit);

} // namespace quelmo
