/*
 * Tests that a ScreenModel grid keeps clear, write, box, save and restore inside its own rows and
 * columns. The helper filled gives every cell a letter and attribute 0x1F, so a cell that is
 * wrongly blanked or not brought back shows up. The helper row reads one row back as a string.
 * Each test runs one operation with regions partly or wholly off the screen, or with corners given
 * in reverse, then checks the cells and the cursor.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/terminal/screen_model.hpp"

using platform::Cell;
using platform::ScreenModel;

namespace {

// Returns one char per column, so a whole row can be checked against a single string.
std::string row(const ScreenModel& m, int r) {
  std::string s;
  for (int c = 0; c < m.cols(); ++c) s += static_cast<char>(m.at(r, c).ch);
  return s;
}

ScreenModel filled(int rows, int cols) {
  ScreenModel m(rows, cols);
  // Cell (2, 3) gets 'a' + 5 = 'f'. No cell starts blank, so every blank found later was made by
  // the operation under test.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) m.at(r, c) = Cell{static_cast<std::uint8_t>('a' + (r + c) % 26), 0x1F};
  return m;
}

TEST(ScreenClear, LimitsTheRegionToTheScreen) {
  // Example: (3, 8, 99, 99) clamps to rows 3-4 and columns 8-9, which is 2 x 2 = 4 cells. Reversed
  // corners clear nothing here, unlike box and save.
  struct Case {
    int t, l, b, r;
    int cleared;  // cells that became blanks
  } cases[] = {
      {0, 0, 4, 9, 50},      // whole 5x10 screen
      {-3, -3, 1, 1, 4},     // negative top/left count as 0
      {3, 8, 99, 99, 4},     // beyond the last row/column count as the last
      {2, 2, 1, 5, 0},       // bottom above top: nothing
      {2, 5, 3, 4, 0},       // right left of left: nothing
      {9, 9, 12, 12, 1},     // both beyond: the last cell
      {0, 0, -1, 5, 0},      // bottom above the screen
  };
  for (const auto& c : cases) {
    ScreenModel m = filled(5, 10);
    // Blanks take the attribute in colours().attrs[0], so only cells that were cleared can equal
    // {' ', 0x2F}.
    m.colours().attrs[0] = 0x2F;
    m.clear(c.t, c.l, c.b, c.r);
    int blanks = 0;
    for (const auto& cell : m.cells()) blanks += cell == Cell{' ', 0x2F};
    EXPECT_EQ(blanks, c.cleared) << c.t << "," << c.l << "," << c.b << "," << c.r;
  }
}

TEST(ScreenWrite, CutsAtTheEdgeAndMovesTheCursorByTheWholeText) {
  ScreenModel m(3, 10);
  m.set_cursor(1, 7);
  m.write("abcdef", 0x3F);
  EXPECT_EQ(row(m, 1), "       abc");
  EXPECT_EQ(m.at(1, 9).attr, 0x3F);
  // The cursor moves by all six characters (7 + 6 = 13), past the last column, even though only
  // three were stored.
  EXPECT_EQ(m.cursor_col(), 13);

  m.set_cursor(2, -1);  // starting left of column 0 shows nothing
  m.write("xyz");
  EXPECT_EQ(row(m, 2), "          ");
  m.set_cursor(5, 0);  // below the last row
  m.write("xyz");
  // Column 10 is one past the last column, so the write stores nothing.
  m.set_cursor(0, 10);
  m.write("xyz");
  EXPECT_EQ(row(m, 0), "          ");

  m.set_cursor(0, 0);
  m.write(std::string("\0\x1a\xff", 3));  // every byte is stored, nothing interpreted
  EXPECT_EQ(m.at(0, 0).ch, 0);
  EXPECT_EQ(m.at(0, 1).ch, 26);
  EXPECT_EQ(m.at(0, 2).ch, 255);
}

TEST(ScreenBox, FramesLinesAndSwappedCorners) {
  ScreenModel m(6, 12);
  m.box(4, 9, 1, 2, 1);  // corners given the other way round
  EXPECT_EQ(m.at(1, 2).ch, 218);
  EXPECT_EQ(m.at(1, 9).ch, 191);
  EXPECT_EQ(m.at(4, 9).ch, 217);
  EXPECT_EQ(m.at(4, 2).ch, 192);
  EXPECT_EQ(m.at(1, 5).ch, 196);
  EXPECT_EQ(m.at(4, 5).ch, 196);
  EXPECT_EQ(m.at(2, 2).ch, 179);
  EXPECT_EQ(m.at(3, 9).ch, 179);
  EXPECT_EQ(m.at(2, 5).ch, ' ');  // the inside is not touched
  // With the corners put in order, the cursor ends one row and one column inside the top-left
  // corner: (1 + 1, 2 + 1).
  EXPECT_EQ(m.cursor_row(), 2);
  EXPECT_EQ(m.cursor_col(), 3);

  ScreenModel d(6, 12);
  d.box(0, 0, 5, 11, 2);
  EXPECT_EQ(d.at(0, 0).ch, 201);
  EXPECT_EQ(d.at(0, 11).ch, 187);
  EXPECT_EQ(d.at(5, 11).ch, 188);
  EXPECT_EQ(d.at(5, 0).ch, 200);
  EXPECT_EQ(d.at(0, 4).ch, 205);
  EXPECT_EQ(d.at(3, 0).ch, 186);
}

TEST(ScreenBox, OneRowAndOneColumnBoxesAreLines) {
  ScreenModel m(25, 80);
  m.box(3, 1, 3, 78, 1);
  for (int c = 1; c <= 78; ++c) ASSERT_EQ(m.at(3, c).ch, 196) << c;
  EXPECT_EQ(m.at(3, 0).ch, ' ');
  EXPECT_EQ(m.at(3, 79).ch, ' ');
  m.box(5, 4, 9, 4, 2);
  for (int r = 5; r <= 9; ++r) EXPECT_EQ(m.at(r, 4).ch, 186);
  // A one-cell box is drawn with the style's horizontal line.
  m.box(11, 7, 11, 7, 2);
  EXPECT_EQ(m.at(11, 7).ch, 205);
}

TEST(ScreenBox, PartsOutsideTheScreenAreNotDrawn) {
  ScreenModel m(5, 10);
  // Rows -2 to 3 and columns 5 to 14 leave only the left and bottom edges on screen. The corner at
  // (0, 9) stays blank.
  m.box(-2, 5, 3, 14, 1);
  EXPECT_EQ(m.at(3, 5).ch, 192);
  EXPECT_EQ(m.at(0, 5).ch, 179);
  EXPECT_EQ(m.at(3, 9).ch, 196);
  EXPECT_EQ(m.at(0, 9).ch, ' ');
}

TEST(ScreenSaveRestore, WholeScreenComesBackExactly) {
  ScreenModel m = filled(25, 80);
  const auto saved = m.save(0, 0, 24, 79);
  m.colours().attrs[0] = 0x47;
  m.clear();
  m.box(0, 0, 24, 79, 2);
  m.restore(0, 0, 24, 79, saved);
  EXPECT_EQ(m.cells(), filled(25, 80).cells());
}

TEST(ScreenSaveRestore, RegionsWhollyOffTheScreenHoldNothing) {
  ScreenModel m = filled(5, 10);
  const ScreenModel original = m;
  // Regions entirely above or left of the screen save no cells, and restoring onto them changes
  // nothing, even when full-screen data is passed.
  for (const auto& r : {std::array<int, 4>{-5, 0, -3, 9}, {0, -10, 4, -2}, {-3, -5, -1, -1}}) {
    const auto saved = m.save(r[0], r[1], r[2], r[3]);
    EXPECT_TRUE(saved.cells.empty()) << r[0] << "," << r[1] << "," << r[2] << "," << r[3];
    m.restore(r[0], r[1], r[2], r[3], m.save(0, 0, 4, 9));
    EXPECT_EQ(m.cells(), original.cells());
  }
}

TEST(ScreenSaveRestore, RegionsBeyondTheLastRowAndReversedCorners) {
  ScreenModel m = filled(5, 10);
  const ScreenModel original = m;
  // Rows 3-4 and columns 6-9 give 2 x 4 = 8 cells.
  const auto saved = m.save(8, 12, 3, 6);  // swapped and beyond: rows 3-4, columns 6-9
  EXPECT_EQ(saved.top, 3);
  EXPECT_EQ(saved.bottom, 4);
  EXPECT_EQ(saved.left, 6);
  EXPECT_EQ(saved.right, 9);
  EXPECT_EQ(saved.cells.size(), 8u);
  m.clear();
  m.restore(3, 6, 8, 12, saved);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 10; ++c) {
      // Only the restored block matches the original, because the clear blanked every other cell.
      const bool inside = r >= 3 && c >= 6;
      EXPECT_EQ(m.at(r, c) == original.at(r, c), inside) << r << "," << c;
    }
}

}  // namespace
