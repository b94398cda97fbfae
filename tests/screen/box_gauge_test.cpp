/*
 * Checks G_CAIXA, which frames a box in the colours of VCOR_MENU and VCOR_FMENU and blanks a
 * shadow two columns wide on the right and one row below, and G_GAUGE, which fills a bar of forty
 * repeated texts in proportion to current over total and writes the percentage under the bar's
 * middle. Expected screens are built as text by on_dots and as colour letters through kLegend.
 * Both lie over a screen that fill_screen covered first, so any cell the routines touch by mistake
 * shows up. Colours are given as strings such as "w/r" and compared as attributes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "globals/globals.hpp"
#include "screen/box_gauge.hpp"
#include "support/test_console.hpp"

using testing_support::TestConsole;

namespace {

constexpr platform::Attr kBox = 0x3F;     // w+/3
constexpr platform::Attr kShadow = 0x0F;  // w+/n
// The attribute fill_screen leaves, so cells still carrying it were not written.
constexpr platform::Attr kBefore = 0x07;

// t is built before the constructor body runs, so fill_screen covers its screen with dots before
// any test draws.
struct Boxed {
  Boxed() { testing_support::fill_screen(t.console); }
  TestConsole t;
};

// Cells as the box and its shadow leave them, and what was there before.
const std::vector<TestConsole::Colour> kLegend = {{kBox, 'B'}, {kShadow, 's'}, {kBefore, '.'}};

// The whole screen as dots, with the lines of `region` laid over it from (top, left).
std::string on_dots(int top, int left, const std::string& region) {
  // Each line of region must end with a newline; it replaces that many cells of successive rows
  // from column left. For example, on_dots(5, 10, "ab\n") puts "ab" at columns 10 and 11 of row 5.
  // Lines may be wider than the box, as its shadow is.
  std::vector<std::string> rows(25, std::string(80, '.'));
  std::size_t from = 0;
  for (int r = top; from < region.size(); ++r) {
    const std::size_t end = region.find('\n', from);
    rows[r].replace(left, end - from, region, from, end - from);
    from = end + 1;
  }
  std::string out;
  for (const auto& row : rows) out += row + '\n';
  return out;
}

// The box spans rows 5 to 9 and columns 10 to 40, 31 wide. The right shadow covers columns 41 and
// 42 of rows 6 to 9, and the bottom shadow covers columns 12 to 42 of row 10.
TEST(Gcaixa, FrameInsideAndShadow) {
  Boxed b;
  auto& t = b.t;
  sivre::G_CAIXA(5, 10, 9, 40);
  // The box, and its shadow two columns wide on the right and one row deep
  // below, shifted by two; the shadow's cells are blanked. Nothing else changes.
  EXPECT_EQ(t.picture(), on_dots(5, 10,
                                 "+=============================+\n"
                                 "|                             |  \n"
                                 "|                             |  \n"
                                 "|                             |  \n"
                                 "+=============================+  \n"
                                 "..                               \n"));
  EXPECT_EQ(t.colours(0, 0, 24, 79, kLegend), on_dots(5, 10,
                                                     "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB\n"
                                                     "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss\n"
                                                     "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss\n"
                                                     "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss\n"
                                                     "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss\n"
                                                     "..sssssssssssssssssssssssssssssss\n"));
  // The double line behind the picture's + and |.
  const auto& m = t.model();
  // Corner cells first, then the vertical sides on rows 6 to 8.
  EXPECT_EQ(m.at(5, 10).ch, 201);
  EXPECT_EQ(m.at(5, 40).ch, 187);
  EXPECT_EQ(m.at(9, 10).ch, 200);
  EXPECT_EQ(m.at(9, 40).ch, 188);
  for (int r = 6; r <= 8; ++r) {
    EXPECT_EQ(m.at(r, 10).ch, 186) << r;
    EXPECT_EQ(m.at(r, 40).ch, 186) << r;
  }
  // The box colour becomes the screen's standard colour.
  EXPECT_EQ(m.colours().standard(), kBox);
  EXPECT_EQ(m.colours().enhanced(), 0x0F);
  // The cursor is left on the box's bottom row, just past the right shadow.
  EXPECT_EQ(t.console.row(), 9);
  EXPECT_EQ(t.console.col(), 43);
}

TEST(Gcaixa, OneRowBoxIsALineWithOnlyTheBottomShadow) {
  Boxed b;
  auto& t = b.t;
  // Top and bottom on the same row.
  sivre::G_CAIXA(5, 10, 5, 40);
  EXPECT_EQ(t.picture(), on_dots(5, 10,
                                 "===============================\n"
                                 "..                               \n"));
  EXPECT_EQ(t.colours(0, 0, 24, 79, kLegend), on_dots(5, 10,
                                                     "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB\n"
                                                     "..sssssssssssssssssssssssssssssss\n"));
  // Here the cursor ends where the bottom shadow starts, row 6 column 12.
  EXPECT_EQ(t.console.row(), 6);
  EXPECT_EQ(t.console.col(), 12);
}

TEST(Gcaixa, ColoursAreReadWhenSelected) {
  Boxed b;
  // The globals are set just before the call, so G_CAIXA reads them when it draws.
  sivre::G().VCOR_MENU = "w/r";
  sivre::G().VCOR_FMENU = "n/w";
  sivre::G_CAIXA(2, 2, 4, 8);
  EXPECT_EQ(b.t.attr(3, 5), 0x47);
  // Row 5 is the shadow below a box ending at row 4, so its attribute comes from VCOR_FMENU.
  EXPECT_EQ(b.t.attr(5, 5), 0x70);
}

constexpr int kRow = 10, kCol = 20;
const std::string kBarColour = "w/r";   // 0x47
const std::string kFillColour = "w+/g"; // 0x2F

// percent is the three characters expected under the bar; cells is the count of filled cells from
// the bar's start.
struct GaugeCase {
  std::int64_t current, total;
  const char* percent;
  std::int64_t cells;
};

TEST(Ggauge, PercentageAndFilledCellsAreExact) {
  // Filled cells are truncated and the percentage is rounded. 29 of 100 is 11.6 of 40 cells, so 11
  // are filled; 57 of 200 shows 28.5 as 29 with 11 cells; 1 of 200 shows 1 with none filled. A
  // total of 0 gives 0, negatives fill nothing, and a percentage too wide for three characters
  // shows ***.
  const GaugeCase cases[] = {
      {0, 100, "  0", 0},     {29, 100, " 29", 11},  {57, 100, " 57", 22},  {57, 200, " 29", 11},
      {1, 3, " 33", 13},      {2, 3, " 67", 26},     {7, 10, " 70", 28},    {1, 200, "  1", 0},
      {3, 4, " 75", 30},      {7, 7, "100", 40},     {5, 0, "  0", 0},      {150, 100, "150", 60},
      {999, 100, "999", 399}, {1000, 100, "***", 400}, {-5, 100, " -5", 0},  {-57, 200, "-29", 0},
      {-99, 100, "-99", 0},   {-100, 100, "***", 0}, {1'000'000'000'000, 1, "***", 40'000'000'000'000},
  };
  for (const auto& g : cases) {
    const std::string what = std::to_string(g.current) + " of " + std::to_string(g.total);
    TestConsole t;
    testing_support::fill_screen(t.console);
    // The caller's colour, read back at the end to show G_GAUGE restores it.
    t.console.set_colour("\"W+/G+\"");
    const std::string colour = t.console.colour();
    sivre::G_GAUGE(kRow, kCol, "\xB1", kBarColour, kFillColour, g.current, g.total);
    // Filled cells past the bar run on to the right edge of the screen (60 columns from column 20).
    const int bar_end = g.cells > 40 ? static_cast<int>(std::min<std::int64_t>(kCol + g.cells, 80)) : kCol + 40;
    // Normally the bar ends at column 60; more than 40 cells run past that and stop at column 80,
    // the screen's edge.
    EXPECT_EQ(t.row_text(kRow, kCol, bar_end - kCol), std::string(bar_end - kCol, '\xB1')) << what;
    for (int c = kCol; c < bar_end; ++c)
      ASSERT_EQ(t.attr(kRow, c), c < kCol + g.cells ? 0x2F : 0x47) << what << " column " << c;
    if (bar_end < 80) {
      EXPECT_EQ(t.row_text(kRow, bar_end, 1), ".") << what;
    }
    // The cell just left of the bar keeps its dot, and so does the one right of it when there is
    // room.
    EXPECT_EQ(t.row_text(kRow, kCol - 1, 1), ".") << what;
    // Columns 37 to 41 of the next row hold the percentage in the bar colour, with dots on either
    // side.
    EXPECT_EQ(t.row_text(kRow + 1, kCol + 16, 7), std::string(".") + g.percent + " %.") << what;
    for (int c = kCol + 17; c <= kCol + 21; ++c) ASSERT_EQ(t.attr(kRow + 1, c), 0x47) << what;
    EXPECT_EQ(t.console.colour(), colour) << what;
    EXPECT_TRUE(t.console.cursor_visible()) << what;
    // The cursor is left just after the percentage's sign.
    EXPECT_EQ(t.console.row(), kRow + 1) << what;
    EXPECT_EQ(t.console.col(), kCol + 22) << what;
  }
}

TEST(Ggauge, ABarTextOfSeveralCharactersIsRepeatedWhole) {
  TestConsole t;
  sivre::G_GAUGE(3, 0, "ab", kBarColour, kFillColour, 1, 2);  // 50 %: 20 of the 40 texts filled
  std::string bar;
  for (int i = 0; i < 40; ++i) bar += "ab";
  // Forty copies of "ab" fill all 80 columns; at 50 % the first twenty copies, columns 0 to 39,
  // take the fill colour.
  EXPECT_EQ(t.row_text(3), bar.substr(0, 80));
  EXPECT_EQ(t.attr(3, 39), 0x2F);
  EXPECT_EQ(t.attr(3, 40), 0x47);
  // The percentage sits at columns 17 to 21 of the bar, as in the other cases, here counted from
  // column 0.
  EXPECT_EQ(t.row_text(4, 17, 5), " 50 %");
}

// The drawing must also reach the backend: the last screen shown holds the 29 % bar, 11 filled
// cells and then the bar colour, with the cursor still shown.
TEST(Ggauge, ReachesTheTerminalWithTheCursorShown) {
  testing_support::TestConsole s;
  s.console.set_cursor(true);
  sivre::G_GAUGE(kRow, kCol, "#", kBarColour, kFillColour, 29, 100);
  ASSERT_FALSE(s.backend.screens.empty());
  const auto& shown = s.last_shown();
  EXPECT_EQ(testing_support::TestConsole::text(shown, kRow, kCol, 12), std::string(12, '#'));
  EXPECT_EQ(shown.at(kRow, kCol + 10).attr, 0x2F);
  EXPECT_EQ(shown.at(kRow, kCol + 11).attr, 0x47);
  EXPECT_EQ(testing_support::TestConsole::text(shown, kRow + 1, kCol + 17, 5), " 29 %");
  EXPECT_TRUE(shown.cursor_visible());
}

}  // namespace
