#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <string>

#include "screen/box_gauge.hpp"
#include "shown_screen.hpp"

using testing_support::TestConsole;

namespace {

constexpr platform::Attr kBox = 0x3F;     // w+/3
constexpr platform::Attr kShadow = 0x0F;  // w+/n
constexpr platform::Attr kBefore = 0x07;

struct Boxed {
  Boxed() {
    screen_tests::set_colour_set();
    screen_tests::fill_screen(t.console);
  }
  TestConsole t;
};

TEST(Gcaixa, FrameInsideAndShadow) {
  Boxed b;
  auto& t = b.t;
  sivre::G_CAIXA(5, 10, 9, 40);
  const auto& m = t.console.model();
  for (int r = 0; r <= 24; ++r)
    for (int c = 0; c < 80; ++c) {
      const bool in_box = r >= 5 && r <= 9 && c >= 10 && c <= 40;
      const bool right_strip = r >= 6 && r <= 9 && (c == 41 || c == 42);
      const bool bottom_strip = r == 10 && c >= 12 && c <= 42;
      const platform::Attr want = in_box ? kBox : (right_strip || bottom_strip) ? kShadow : kBefore;
      ASSERT_EQ(t.attr(r, c), want) << r << "," << c;
      if (right_strip || bottom_strip) {
        ASSERT_EQ(m.at(r, c).ch, ' ') << r << "," << c;
      } else if (!in_box) {
        ASSERT_EQ(m.at(r, c).ch, '.') << r << "," << c;
      }
    }
  EXPECT_EQ(m.at(5, 10).ch, 201);
  EXPECT_EQ(m.at(5, 40).ch, 187);
  EXPECT_EQ(m.at(9, 10).ch, 200);
  EXPECT_EQ(m.at(9, 40).ch, 188);
  EXPECT_EQ(t.row_text(5, 11, 29), std::string(29, static_cast<char>(205)));
  EXPECT_EQ(t.row_text(9, 11, 29), std::string(29, static_cast<char>(205)));
  for (int r = 6; r <= 8; ++r) {
    EXPECT_EQ(m.at(r, 10).ch, 186);
    EXPECT_EQ(m.at(r, 40).ch, 186);
    EXPECT_EQ(t.row_text(r, 11, 29), std::string(29, ' '));
  }
  EXPECT_EQ(m.colours().standard(), kBox);
  EXPECT_EQ(m.colours().enhanced(), 0x0F);
  EXPECT_EQ(t.console.row(), 9);
  EXPECT_EQ(t.console.col(), 43);
}

TEST(Gcaixa, OneRowBoxIsALineWithOnlyTheBottomShadow) {
  Boxed b;
  auto& t = b.t;
  sivre::G_CAIXA(5, 10, 5, 40);
  EXPECT_EQ(t.row_text(5, 10, 31), std::string(31, static_cast<char>(205)));
  EXPECT_EQ(t.attr(5, 10), kBox);
  EXPECT_EQ(t.row_text(5, 41, 2), "..");  // no right-hand strip
  EXPECT_EQ(t.attr(5, 41), kBefore);
  EXPECT_EQ(t.row_text(6, 11, 33), "." + std::string(31, ' ') + ".");
  EXPECT_EQ(t.attr(6, 12), kShadow);
  EXPECT_EQ(t.attr(6, 42), kShadow);
  EXPECT_EQ(t.console.row(), 6);
  EXPECT_EQ(t.console.col(), 12);
}

TEST(Gcaixa, ColoursAreReadWhenSelected) {
  Boxed b;
  sivre::G().VCOR_MENU = "w/r";
  sivre::G().VCOR_FMENU = "n/w";
  sivre::G_CAIXA(2, 2, 4, 8);
  EXPECT_EQ(b.t.attr(3, 5), 0x47);
  EXPECT_EQ(b.t.attr(5, 5), 0x70);
}

constexpr int kRow = 10, kCol = 20;
const std::string kBarColour = "w/r";   // 0x47
const std::string kFillColour = "w+/g"; // 0x2F

struct GaugeCase {
  std::int64_t current, total;
  const char* percent;
  std::int64_t cells;
};

TEST(Ggauge, PercentageAndFilledCellsAreExact) {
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
    screen_tests::fill_screen(t.console);
    t.console.set_colour("\"W+/G+\"");
    const std::string colour = t.console.colour();
    sivre::G_GAUGE(kRow, kCol, "\xB1", kBarColour, kFillColour, g.current, g.total);
    // Filled cells past the bar run on to the right edge of the screen (60 columns from column 20).
    const int bar_end = g.cells > 40 ? static_cast<int>(std::min<std::int64_t>(kCol + g.cells, 80)) : kCol + 40;
    EXPECT_EQ(t.row_text(kRow, kCol, bar_end - kCol), std::string(bar_end - kCol, '\xB1')) << what;
    for (int c = kCol; c < bar_end; ++c)
      ASSERT_EQ(t.attr(kRow, c), c < kCol + g.cells ? 0x2F : 0x47) << what << " column " << c;
    if (bar_end < 80) {
      EXPECT_EQ(t.row_text(kRow, bar_end, 1), ".") << what;
    }
    EXPECT_EQ(t.row_text(kRow, kCol - 1, 1), ".") << what;
    EXPECT_EQ(t.row_text(kRow + 1, kCol + 16, 7), std::string(".") + g.percent + " %.") << what;
    for (int c = kCol + 17; c <= kCol + 21; ++c) ASSERT_EQ(t.attr(kRow + 1, c), 0x47) << what;
    EXPECT_EQ(t.console.colour(), colour) << what;
    EXPECT_TRUE(t.console.cursor_visible()) << what;
    EXPECT_EQ(t.console.row(), kRow + 1) << what;
    EXPECT_EQ(t.console.col(), kCol + 22) << what;
  }
}

TEST(Ggauge, ABarTextOfSeveralCharactersIsRepeatedWhole) {
  TestConsole t;
  sivre::G_GAUGE(3, 0, "ab", kBarColour, kFillColour, 1, 2);  // 50 %: 20 of the 40 texts filled
  std::string bar;
  for (int i = 0; i < 40; ++i) bar += "ab";
  EXPECT_EQ(t.row_text(3), bar.substr(0, 80));
  EXPECT_EQ(t.attr(3, 39), 0x2F);
  EXPECT_EQ(t.attr(3, 40), 0x47);
  EXPECT_EQ(t.row_text(4, 17, 5), " 50 %");
}

TEST(Ggauge, ReachesTheTerminalWithTheCursorShown) {
  screen_tests::ShownScreen s;
  s.console.set_cursor(true);
  sivre::G_GAUGE(kRow, kCol, "#", kBarColour, kFillColour, 29, 100);
  ASSERT_FALSE(s.backend.shown.empty());
  const auto& shown = s.last_shown();
  EXPECT_EQ(screen_tests::ShownScreen::text(shown, kRow, kCol, 12), std::string(12, '#'));
  EXPECT_EQ(shown.at(kRow, kCol + 10).attr, 0x2F);
  EXPECT_EQ(shown.at(kRow, kCol + 11).attr, 0x47);
  EXPECT_EQ(screen_tests::ShownScreen::text(shown, kRow + 1, kCol + 17, 5), " 29 %");
  EXPECT_TRUE(shown.cursor_visible());
}

}  // namespace
