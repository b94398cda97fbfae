#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A modal box with one text and the one choice "Ok".
//
// Layout, for a screen of R rows and C columns (25 x 80 as the system lays out):
//   - The text is cut into lines at blanks so that no line is wider than C - 10
//     (70 columns); the blanks at a break are dropped, a word longer than a line
//     is cut at the line's width, and blanks at the end of a line are not counted.
//     At most R - 8 lines are shown (17); further ones are left out.
//   - Inside the single-line frame: one blank row, the text lines, one blank row,
//     the choice row, one blank row; so the box is (lines + 6) rows high.
//   - Inside the frame the widest line (at least the 4-cell choice) has two blank
//     columns on either side; the inner width is then made even, so that the box
//     and the choice " Ok " sit exactly in the middle of an even-width screen.
//   - Each text line is centred in the inner width (an odd leftover blank goes to
//     the right); the choice is centred on its row.
//   - The box is centred on the screen (an odd leftover row or column goes below or
//     to the right).
//   - Frame, blank cells and text are bright white on red ("W+/R"); the choice, a
//     blank, "Ok" and a blank, is bright white on blue ("W+/B").
// The box waits with no time limit for Enter, Space, Esc, O or o, or a mouse click
// on the choice where the terminal reports clicks; every other key is ignored.
// Afterwards the cells under the box, the colour setting, the cursor's position
// and its shape are as they were. The key that ended the wait is the last key.
void message_box(std::string_view text);

// Where message_box puts its parts; exposed so callers and tests need not repeat it.
struct MessageBoxLayout {
  std::vector<std::string> lines;
  int top = 0, left = 0, bottom = 0, right = 0;
  int text_row = 0;             // row of the first line
  std::vector<int> text_cols;   // column of each line
  int choice_row = 0, choice_col = 0;  // first cell of " Ok "
  static constexpr int choice_width = 4;
};
MessageBoxLayout message_box_layout(std::string_view text, int rows, int cols);

// The text cut into lines of at most `width` columns at blanks.
std::vector<std::string> wrap_at_blanks(std::string_view text, std::size_t width);

}  // namespace platform
