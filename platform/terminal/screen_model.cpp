/*
 * An in-memory grid of cells, each holding a character byte and an attribute, stored row by row,
 * with a cursor. write, clear and box fill cells with the colour setting's standard attribute
 * unless an attribute is given. save copies a rectangle out, and restore copies it back. limit
 * clips rectangles to the grid for clear, save and restore. grow only ever enlarges the grid and
 * keeps what is already drawn.
 */
#include "platform/terminal/screen_model.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace platform {
namespace {

// top-left, top, top-right, right, bottom-right, bottom, bottom-left, left
constexpr std::array<std::uint8_t, 8> kSingle = {218, 196, 191, 179, 217, 196, 192, 179};
// Same order as kSingle.
constexpr std::array<std::uint8_t, 8> kDouble = {201, 205, 187, 186, 188, 205, 200, 186};

}  // namespace

// The grid is never smaller than 1 by 1.
ScreenModel::ScreenModel(int rows, int cols)
    : rows_(std::max(rows, 1)), cols_(std::max(cols, 1)),
      cells_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_)) {}

// The grid never shrinks: grow(20, 100) on 25 by 80 gives 25 by 100. Each old row is copied into
// the new row width, and the new cells take Cell's default.
void ScreenModel::grow(int rows, int cols) {
  rows = std::max(rows, rows_);
  cols = std::max(cols, cols_);
  if (rows == rows_ && cols == cols_) return;
  std::vector<Cell> cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
  for (int r = 0; r < rows_; ++r)
    std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(index(r, 0)), cols_,
                cells.begin() + static_cast<std::ptrdiff_t>(r) * cols);
  cells_ = std::move(cells);
  rows_ = rows;
  cols_ = cols;
}

// top and left are clamped into the grid, but bottom and right are only capped. A rectangle from
// -3 to 2 becomes 0 to 2, and one lying wholly outside the grid returns false.
bool ScreenModel::limit(int& top, int& left, int& bottom, int& right, bool swap) const {
  if (swap) {
    if (top > bottom) std::swap(top, bottom);
    if (left > right) std::swap(left, right);
  }
  top = std::clamp(top, 0, max_row());
  left = std::clamp(left, 0, max_col());
  bottom = std::min(bottom, max_row());
  right = std::min(right, max_col());
  return bottom >= top && right >= left;
}

void ScreenModel::clear() { clear(0, 0, max_row(), max_col()); }

void ScreenModel::clear(int top, int left, int bottom, int right) {
  // No swap here, so a reversed rectangle clears nothing.
  if (!limit(top, left, bottom, right, false)) return;
  const Cell blank{' ', colours_.standard()};
  for (int r = top; r <= bottom; ++r)
    std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(index(r, left)), right - left + 1, blank);
}

void ScreenModel::write(std::string_view text) { write(text, colours_.standard()); }

void ScreenModel::write(std::string_view text, Attr attr) {
  const int row = cursor_row_, col = cursor_col_;
  if (row >= 0 && row < rows_ && col >= 0 && col < cols_) {
    // Text is clipped at the end of the row and does not wrap.
    const int n = std::min<int>(static_cast<int>(text.size()), cols_ - col);
    for (int i = 0; i < n; ++i) cells_[index(row, col + i)] = Cell{static_cast<std::uint8_t>(text[i]), attr};
  }
  // The cursor advances by the full length even when the text is clipped or off-grid: writing
  // "abcd" at column 78 of 80 stores 2 characters and leaves the cursor at column 82.
  cursor_col_ = col + static_cast<int>(text.size());
}

void ScreenModel::box(int top, int left, int bottom, int right, int frame) {
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  const auto& f = frame == kFrameDouble ? kDouble : kSingle;
  const Attr attr = colours_.standard();
  // A one-row box becomes a horizontal line and a one-column box a vertical line, with no corners.
  if (top == bottom) {
    for (int c = left; c <= right; ++c) put(top, c, f[1], attr);
  } else if (left == right) {
    for (int r = top; r <= bottom; ++r) put(r, left, f[3], attr);
  } else {
    put(top, left, f[0], attr);
    put(top, right, f[2], attr);
    put(bottom, right, f[4], attr);
    put(bottom, left, f[6], attr);
    for (int c = left + 1; c < right; ++c) {
      put(top, c, f[1], attr);
      put(bottom, c, f[5], attr);
    }
    for (int r = top + 1; r < bottom; ++r) {
      put(r, left, f[7], attr);
      put(r, right, f[3], attr);
    }
  }
  // The cursor is left at the first inner cell.
  set_cursor(top + 1, left + 1);
}

SavedRegion ScreenModel::save(int top, int left, int bottom, int right) const {
  SavedRegion saved;
  // The stored coordinates are the clipped ones, so restore knows the true width of the saved
  // cells.
  if (!limit(top, left, bottom, right, true)) return saved;
  saved.top = top;
  saved.left = left;
  saved.bottom = bottom;
  saved.right = right;
  saved.cells.reserve(static_cast<std::size_t>(bottom - top + 1) * static_cast<std::size_t>(right - left + 1));
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) saved.cells.push_back(at(r, c));
  return saved;
}

void ScreenModel::restore(int top, int left, int bottom, int right, const SavedRegion& saved) {
  if (!limit(top, left, bottom, right, true)) return;
  // The width comes from the saved region and the height from the number of cells. The cells are
  // pasted at the clipped top-left and cropped to the given rectangle.
  const int width = saved.right - saved.left + 1;
  if (width <= 0) return;
  const int height = static_cast<int>(saved.cells.size()) / width;
  for (int r = 0; r < height && top + r <= bottom; ++r)
    for (int c = 0; c < width && left + c <= right; ++c)
      cells_[index(top + r, left + c)] = saved.cells[static_cast<std::size_t>(r * width + c)];
}

}  // namespace platform
