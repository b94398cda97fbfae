#include "platform/terminal/message_box.hpp"

#include <gtest/gtest.h>

#include "platform/terminal/console.hpp"
#include "support/test_console.hpp"

using platform::message_box;
using platform::wrap_at_blanks;
using testing_support::TestConsole;
namespace key = platform::key;

namespace {

constexpr platform::Attr kBox = 0x4F;     // bright white on red
constexpr platform::Attr kChoice = 0x1F;  // bright white on blue
constexpr platform::Attr kUnder = 0x16;   // what fill_screen writes in

// Something under the box worth putting back, and a colour setting and cursor of the caller's.
void fill_screen(TestConsole& t) {
  t.console.set_colour("gr/b,n/w");
  for (int r = 0; r < 25; ++r) t.console.write_at(r, 0, std::string(80, static_cast<char>('a' + r % 26)));
  t.console.set_colour("w+/g,r/w,b/n");
  t.console.set_pos(3, 7);
}

// What a caller finds after the box: the screen, the colour setting and the cursor as they were.
struct Before {
  explicit Before(TestConsole& t)
      : cells(t.console.model().cells()), colours(t.console.colour()), row(t.console.row()), col(t.console.col()),
        cursor(t.console.cursor_visible()) {}
  void expect_same(TestConsole& t) const {
    EXPECT_TRUE(t.console.model().cells() == cells) << "the screen under the box was not put back";
    EXPECT_EQ(t.console.colour(), colours);
    EXPECT_EQ(t.console.row(), row);
    EXPECT_EQ(t.console.col(), col);
    EXPECT_EQ(t.console.cursor_visible(), cursor);
  }
  std::vector<platform::Cell> cells;
  std::string colours;
  int row, col;
  bool cursor;
};

TEST(WrapAtBlanks, BreaksAtTheLastBlankThatFits) {
  struct Case {
    std::string text;
    std::size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {""}},
      {"abc def", 7, {"abc def"}},  // exactly the width
      {"abc def", 6, {"abc", "def"}},
      {"abc defgh", 7, {"abc", "defgh"}},
      {"abcdefg hij", 7, {"abcdefg", "hij"}},        // the blank right after a full line
      {"abc   def   ghi", 9, {"abc   def", "ghi"}},  // blanks inside a line stay, at a break they go
      {"abcdefghijk lm", 5, {"abcde", "fghij", "k lm"}},  // a word wider than a line is cut
      {"abc ", 3, {"abc"}},  // trailing blanks count for nothing
      {"ab     ", 4, {"ab"}},
      {"  ab cd", 5, {"  ab", "cd"}},  // leading blanks are part of the text
      {"one two three four", 9, {"one two", "three", "four"}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrap_at_blanks(c.text, c.width), c.lines) << '"' << c.text << '"';
}

TEST(MessageBox, OneLineBoxedInTheMiddleInRedWithTheChoiceInBlue) {
  TestConsole t;
  fill_screen(t);
  const Before before(t);
  std::string shown;
  t.keys.on_wait = [&] {
    shown = t.picture(8, 28, 16, 51);
    EXPECT_EQ(t.attr(9, 29), kBox);    // frame
    EXPECT_EQ(t.attr(10, 30), kBox);   // blank inside
    EXPECT_EQ(t.attr(11, 32), kBox);   // text
    EXPECT_EQ(t.attr(11, 47), kBox);
    EXPECT_EQ(t.attr(13, 37), kBox);
    for (int c = 38; c <= 41; ++c) EXPECT_EQ(t.attr(13, c), kChoice) << c;
    EXPECT_EQ(t.attr(13, 42), kBox);
    EXPECT_EQ(t.attr(15, 50), kBox);
    EXPECT_EQ(t.attr(8, 29), kUnder);  // just outside
    EXPECT_EQ(t.attr(9, 28), kUnder);
    EXPECT_EQ(t.attr(16, 50), kUnder);
    EXPECT_EQ(t.attr(15, 51), kUnder);
    EXPECT_FALSE(t.console.cursor_visible());
  };
  t.keys.type(key::Enter);
  message_box("Aviso importante");
  EXPECT_EQ(shown,
            "iiiiiiiiiiiiiiiiiiiiiiii\n"
            "j+--------------------+j\n"
            "k|                    |k\n"
            "l|  Aviso importante  |l\n"
            "m|                    |m\n"
            "n|         Ok         |n\n"
            "o|                    |o\n"
            "p+--------------------+p\n"
            "qqqqqqqqqqqqqqqqqqqqqqqq\n");
  before.expect_same(t);
}

TEST(MessageBox, LongTextWrapsAtBlanksEachLineCentred) {
  TestConsole t;
  fill_screen(t);
  const Before before(t);
  t.keys.on_wait = [&] {
    // Rows 8 to 15, columns 4 to 75.
    EXPECT_EQ(t.picture(8, 4, 8, 75), "+" + std::string(70, '-') + "+\n");
    EXPECT_EQ(t.picture(15, 4, 15, 75), "+" + std::string(70, '-') + "+\n");
    EXPECT_EQ(t.row_text(10, 5, 70), "  O arquivo de dados foi copiado para o diretorio de trabalho e sera  ");
    EXPECT_EQ(t.row_text(11, 5, 70), std::string(13, ' ') + "usado na proxima vez que o programa iniciar" +
                                         std::string(14, ' '));
    EXPECT_EQ(t.row_text(13, 38, 4), " Ok ");
    EXPECT_EQ(t.attr(13, 38), kChoice);
    EXPECT_EQ(t.attr(16, 4), kUnder);
    EXPECT_EQ(t.attr(8, 3), kUnder);
    EXPECT_EQ(t.attr(8, 76), kUnder);
  };
  t.keys.type(key::Enter);
  message_box("O arquivo de dados foi copiado para o diretorio de trabalho e sera usado na proxima vez que o programa iniciar");
  before.expect_same(t);
}

TEST(MessageBox, LayoutStaysSymmetricForOddWidthsAndOtherScreens) {
  // An odd text width: the box widens by one so the choice still sits in the middle.
  auto l = platform::message_box_layout("abcde", 25, 80);
  EXPECT_EQ(l.left, 34);
  EXPECT_EQ(l.right, 45);
  EXPECT_EQ(l.text_cols, std::vector<int>{37});
  EXPECT_EQ(l.choice_col, 38);
  EXPECT_EQ(l.choice_row, 13);
  // An empty text still gets a box wide enough for the choice.
  l = platform::message_box_layout("", 25, 80);
  EXPECT_EQ(l.left, 35);
  EXPECT_EQ(l.right, 44);
  EXPECT_EQ(l.choice_col, 38);
  // On a 24 x 40 screen lines are at most 30 wide and the box centres on that screen.
  l = platform::message_box_layout("um dois tres quatro cinco seis sete oito", 24, 40);
  EXPECT_EQ(l.lines, (std::vector<std::string>{"um dois tres quatro cinco seis", "sete oito"}));
  EXPECT_EQ(l.left, 2);
  EXPECT_EQ(l.right, 37);
  EXPECT_EQ(l.top, 8);
  EXPECT_EQ(l.bottom, 15);
  EXPECT_EQ(l.choice_col, 18);
  // More lines than the screen holds: the last ones are left out.
  std::string many;
  for (int i = 0; i < 30; ++i) many += std::string(69, 'x') + " ";
  l = platform::message_box_layout(many, 25, 80);
  EXPECT_EQ(l.lines.size(), 17u);
  EXPECT_EQ(l.top, 1);
  EXPECT_EQ(l.bottom, 23);
}

TEST(MessageBox, EndsOnEnterSpaceEscAndOInEitherCaseOnly) {
  const int dismissing[] = {key::Enter, ' ', key::Esc, 'O', 'o'};
  for (int k : dismissing) {
    TestConsole t;
    fill_screen(t);
    const Before before(t);
    for (int ignored : {int{'x'}, int{'k'}, int{'S'}, int{'0'}, key::Up, key::Tab, key::F1, int{'Q'}}) t.keys.type(ignored);
    t.keys.click(5, 5);  // far from the choice
    t.keys.type(k);
    t.keys.type('z');  // left for the caller
    message_box("Confirme");
    EXPECT_EQ(t.keys.waits, 10) << k;
    EXPECT_EQ(t.keys.remaining(), 1u) << k;
    EXPECT_EQ(t.console.last_key(), k);
    before.expect_same(t);
  }
}

TEST(MessageBox, AClickOnTheChoiceEndsItAndOnlyThere) {
  // "Confirme" (8): inner 12, columns 33 to 46, choice " Ok " at row 13, columns 38 to 41.
  struct Case {
    int row, col;
    bool ends;
  } cases[] = {{13, 38, true}, {13, 39, true}, {13, 41, true}, {13, 37, false}, {13, 42, false},
               {12, 39, false}, {14, 40, false}, {11, 38, false}};
  for (const auto& c : cases) {
    TestConsole t;
    fill_screen(t);
    const Before before(t);
    t.keys.click(c.row, c.col);
    t.keys.type(key::Enter);  // ends a box that the click left waiting
    message_box("Confirme");
    EXPECT_EQ(t.keys.waits, c.ends ? 1 : 2) << c.row << "," << c.col;
    for (bool on : t.keys.mouse_at_wait) EXPECT_TRUE(on) << "clicks must be on while the box waits";
    EXPECT_FALSE(t.keys.mouse_on) << "and off again afterwards";
    before.expect_same(t);
  }
}

}  // namespace
