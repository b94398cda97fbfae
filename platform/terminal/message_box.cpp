/*
 * Shows a modal "Ok" box over the screen and puts the screen back afterwards. message_box takes
 * its geometry from message_box_layout, which wraps the text through wrap_at_blanks. It saves the
 * cells under the box, the colour, the cursor position and its visibility, then draws the box. It
 * waits for a dismissing key or a click on the choice, then restores everything it saved. The
 * layout is a pure function of the text and the screen size, so it can be checked without a
 * console.
 */
#include "platform/terminal/message_box.hpp"

#include <algorithm>

#include "platform/base/text.hpp"
#include "platform/terminal/console.hpp"
#include "platform/terminal/keys.hpp"

namespace platform {
namespace {

constexpr std::string_view kBoxColour = "W+/R";
constexpr std::string_view kChoiceColour = "W+/B";
constexpr std::string_view kChoice = " Ok ";

// Space, 'O' and 'o' are matched as plain character codes, next to the Enter and Esc key codes.
bool dismisses(int code) {
  return code == key::Enter || code == ' ' || code == key::Esc || code == 'O' || code == 'o';
}

// Switches mouse reports on for the wait and off again however the wait ends.
struct MouseOn {
  MouseOn() { con().enable_mouse(true); }
  // Runs on every way out of the waiting scope, including the break out of the loop.
  ~MouseOn() { con().enable_mouse(false); }
  MouseOn(const MouseOn&) = delete;
  MouseOn& operator=(const MouseOn&) = delete;
};

}  // namespace

// For "aaa bbb ccc" with width 5, the first cut is at the blank at index 3, giving "aaa". The
// blank is skipped, and the next cut gives "bbb"; the remaining "ccc" fits. The result is "aaa",
// "bbb", "ccc".
std::vector<std::string> wrap_at_blanks(std::string_view text, std::size_t width) {
  // With a width of 0, a text starting with a non-blank would give a cut of 0, an empty line and
  // no progress.
  width = std::max<std::size_t>(width, 1);
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (true) {
    const std::string_view rest = text.substr(pos);
    // An empty text yields one empty line.
    if (rest.size() <= width) {
      lines.push_back(trim_right_blanks(rest));
      break;
    }
    // The last blank that still lets the line fit: a blank right after `width`
    // characters is a break as good as any.
    std::size_t cut = rest.rfind(' ', width);
    // A blank found only at index 0 also yields an empty line, so that case cuts the word as well.
    std::string line = cut == std::string_view::npos ? std::string() : trim_right_blanks(rest.substr(0, cut));
    if (line.empty()) {
      // No blank to break at after some text: cut the word itself.
      cut = width;
      line = trim_right_blanks(rest.substr(0, cut));
    }
    lines.push_back(line);
    pos += cut;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    // Blanks after the last break add no empty line.
    if (pos >= text.size()) break;
  }
  return lines;
}

MessageBoxLayout message_box_layout(std::string_view text, int rows, int cols) {
  MessageBoxLayout l;
  // On an 80-column screen lines are at most 70 wide, and never less than 4.
  l.lines = wrap_at_blanks(text, static_cast<std::size_t>(std::max(cols - 10, 4)));
  const auto most_lines = static_cast<std::size_t>(std::max(rows - 8, 1));
  if (l.lines.size() > most_lines) l.lines.resize(most_lines);

  int widest = MessageBoxLayout::choice_width;
  for (const auto& line : l.lines) widest = std::max(widest, static_cast<int>(line.size()));
  int inner = widest + 4;
  // A widest line of 9 gives an inner width of 13, raised to 14, so the box is 16 columns wide.
  if (inner % 2 != 0) ++inner;
  const int width = inner + 2;
  const int height = static_cast<int>(l.lines.size()) + 6;

  // Integer halving puts an odd leftover below or to the right: on 80 columns, a width of 16 gives
  // left 32 and right 47.
  l.left = (cols - width) / 2;
  l.top = (rows - height) / 2;
  l.right = l.left + width - 1;
  l.bottom = l.top + height - 1;
  l.text_row = l.top + 2;
  // With an inner width of 14 and a line of 9, the line gets 2 blanks on the left and 3 on the
  // right.
  for (const auto& line : l.lines) l.text_cols.push_back(l.left + 1 + (inner - static_cast<int>(line.size())) / 2);
  l.choice_row = l.bottom - 2;
  l.choice_col = l.left + 1 + (inner - MessageBoxLayout::choice_width) / 2;
  return l;
}

void message_box(std::string_view text) {
  Console& c = con();
  const MessageBoxLayout l = message_box_layout(text, c.max_row() + 1, c.max_col() + 1);

  const std::string colours = c.colour();
  const int cursor_row = c.row(), cursor_col = c.col();
  const bool cursor_shown = c.cursor_visible();
  // Saved before any drawing, so the restore puts back exactly what the box covered.
  const SavedRegion under = c.save(l.top, l.left, l.bottom, l.right);

  {
    const BufferedOutput together(c);
    c.set_colour(kBoxColour);
    c.clear(l.top, l.left, l.bottom, l.right);
    c.box(l.top, l.left, l.bottom, l.right, kFrameSingle);
    for (std::size_t i = 0; i < l.lines.size(); ++i)
      c.write_at(l.text_row + static_cast<int>(i), l.text_cols[i], l.lines[i]);
    c.set_pos(l.choice_row, l.choice_col);
    c.write(kChoice, kChoiceColour);
    c.set_cursor(false);
  }

  {
    MouseOn mouse;
    while (true) {
      const int code = c.inkey(0);
      if (dismisses(code)) break;
      int row = -1, col = -1;
      // A click counts only on the four cells of " Ok ". If last_click reports no position, the
      // key is ignored like any other.
      if (code == key::MouseClick && c.last_click(row, col) && row == l.choice_row && col >= l.choice_col &&
          col < l.choice_col + MessageBoxLayout::choice_width)
        break;
    }
  }

  const BufferedOutput together(c);
  c.restore(l.top, l.left, l.bottom, l.right, under);
  c.set_colour(colours);
  c.set_pos(cursor_row, cursor_col);
  c.set_cursor(cursor_shown);
}

}  // namespace platform
