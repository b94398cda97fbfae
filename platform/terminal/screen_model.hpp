#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/colour.hpp"

namespace platform {

struct Cell {
  std::uint8_t ch = ' ';
  Attr attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// A saved rectangle of cells; only a restore of the same region reads it.
struct SavedRegion {
  int top = 0, left = 0, bottom = -1, right = -1;
  std::vector<Cell> cells;
};

inline constexpr int kFrameSingle = 1;
inline constexpr int kFrameDouble = 2;

// The program's own screen image: every drawing operation works here and is
// pure; the terminal backend only ever renders this grid.
class ScreenModel {
 public:
  ScreenModel(int rows, int cols);
  // Larger by what the terminal grew: every cell keeps its place, the new ones are blank.
  void grow(int rows, int cols);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  int max_row() const { return rows_ - 1; }
  int max_col() const { return cols_ - 1; }

  const Cell& at(int row, int col) const { return cells_[index(row, col)]; }
  Cell& at(int row, int col) { return cells_[index(row, col)]; }
  const std::vector<Cell>& cells() const { return cells_; }

  ColourSetting& colours() { return colours_; }
  const ColourSetting& colours() const { return colours_; }

  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  bool cursor_visible() const { return cursor_visible_; }
  void set_cursor(int row, int col) { cursor_row_ = row; cursor_col_ = col; }
  void set_cursor_visible(bool visible) { cursor_visible_ = visible; }

  void clear();
  void clear(int top, int left, int bottom, int right);
  // Writes at the cursor in the standard attribute (or in `attr`), cut at the edge.
  void write(std::string_view text);
  void write(std::string_view text, Attr attr);
  void box(int top, int left, int bottom, int right, int frame);
  SavedRegion save(int top, int left, int bottom, int right) const;
  void restore(int top, int left, int bottom, int right, const SavedRegion& saved);

 private:
  std::size_t index(int row, int col) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col);
  }
  bool inside(int row, int col) const { return row >= 0 && row < rows_ && col >= 0 && col < cols_; }
  void put(int row, int col, std::uint8_t ch, Attr attr) {
    if (inside(row, col)) cells_[index(row, col)] = Cell{ch, attr};
  }
  // Limits a region to the screen; false when nothing of it remains.
  bool limit(int& top, int& left, int& bottom, int& right, bool swap) const;

  int rows_, cols_;
  std::vector<Cell> cells_;
  ColourSetting colours_;
  int cursor_row_ = 0, cursor_col_ = 0;
  bool cursor_visible_ = true;
};

}  // namespace platform
