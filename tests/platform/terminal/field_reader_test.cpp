/*
 * Drives FieldReader through a TestConsole. Each test queues keys, adds fields bound to caller
 * strings, calls read(), then checks the strings, the screen cells and attributes, the bell count
 * and the key queue. Fields take options: a picture, an entry rule (when), a validity rule (valid)
 * and masking. add() draws a field at once, as the checks made right after add show, so the colour
 * setting and the switches must be in place before it. The switches live in
 * platform::field_reader_settings(), which every test shares, so the fixture resets them before
 * each test.
 */
#include "platform/terminal/field_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "platform/terminal/console.hpp"
#include "platform/terminal/keys.hpp"
#include "support/test_console.hpp"

namespace key = platform::key;
using platform::FieldReader;
using platform::FieldRules;
using testing_support::TestConsole;

namespace {

// A key code or a run of typed characters.
using K = std::variant<int, std::string>;

// The switches as the start-up sets them for forms (its own test holds it to these).
void start_up_switches() {
  // The settings object is shared by every test, so a test that flips one switch would leak into
  // the next without this reset in SetUp.
  auto& s = platform::field_reader_settings();
  s.field_colours = true;
  s.esc_ends_form = true;
  s.row0_notices = false;
  s.form_bell = false;
  s.leave_full_field = true;
  s.delimiters = false;
}

class Reader : public ::testing::Test {
 protected:
  void SetUp() override {
    start_up_switches();
    // Fields take their colours from the setting in force when they are added, so this must come
    // before any add in a test.
    t.console.set_colour("w+/b,w+/3");
  }
  // Ints are queued as single key codes and strings as runs of characters, in order; all of them
  // are queued before read() consumes them.
  void press(const std::vector<K>& keys) {
    for (const auto& k : keys) {
      if (const int* code = std::get_if<int>(&k)) t.keys.type(*code);
      else t.keys.type_text(std::get<std::string>(k));
    }
  }

  // Members are constructed in declaration order, so the test console exists before the reader.
  TestConsole t;
  FieldReader r;
};

// start is the field's value when it is added, picture is "!" to upper-case letters or empty, and
// expected is the value after read() returns.
struct EditCase {
  const char* name;
  std::string start;
  std::string picture;
  std::vector<K> keys;
  std::string expected;
};

// Makes gtest print a failing case by its name rather than by its fields.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditKeys : public Reader, public ::testing::WithParamInterface<EditCase> {};

// remaining() == 0 shows that read() used every queued key, so cases with no Enter prove that
// filling the last position ends the reading by itself.
TEST_P(EditKeys, GiveTheValue) {
  const EditCase& c = GetParam();
  std::string value = c.start;
  r.add(5, 10, value, {.picture = c.picture});
  press(c.keys);
  r.read();
  EXPECT_EQ(value, c.expected);
  EXPECT_EQ(t.keys.remaining(), 0u);
}

// Insert trace: "abcd " with Ins, then x gives "xabcd" (the last blank drops off), then y at
// position 1 gives "xyabc". right_stops_at_the_last: three Rights leave the cursor on position 2,
// the fourth stays, and inserting Z there gives "abZ" and fills the field, which ends the read.
INSTANTIATE_TEST_SUITE_P(
    FieldReader, EditKeys,
    ::testing::Values(
        EditCase{"overwrite_keeps_the_rest", "abcde", "", {std::string("xy"), key::Enter}, "xycde"},
        EditCase{"insert_shifts_and_drops_the_last", "abcd ", "", {key::Ins, std::string("xy"), key::Enter},
                 "xyabc"},
        EditCase{"insert_toggles_back", "abcd ", "", {key::Ins, std::string("x"), key::Ins, std::string("y"),
                                                      key::Enter}, "xybcd"},
        EditCase{"left_right_home", "abcde", "", {key::Right, key::Right, key::Left, std::string("X"), key::Home,
                                                  std::string("Y"), key::Enter}, "YXcde"},
        EditCase{"left_stops_at_the_start", "abc", "", {key::Left, key::Left, std::string("X"), key::Enter}, "Xbc"},
        EditCase{"right_stops_at_the_last", "abc", "", {key::Right, key::Right, key::Right, key::Right, key::Ins,
                                                        std::string("Z")}, "abZ"},
        EditCase{"end_goes_after_the_last_non_blank", "ab   ", "", {key::End, std::string("X"), key::Enter},
                 "abX  "},
        EditCase{"end_of_a_full_field_is_its_last_position", "abcd", "", {key::End, std::string("X")}, "abcX"},
        EditCase{"end_of_a_blank_field_is_the_start", "    ", "", {key::End, std::string("X"), key::Enter},
                 "X   "},
        EditCase{"backspace_pulls_the_rest_left", "abcde", "", {key::Right, key::Right, key::Backspace,
                                                                key::Enter}, "acde "},
        EditCase{"backspace_at_the_start_does_nothing", "abc", "", {key::Backspace, key::Enter}, "abc"},
        EditCase{"del_removes_under_the_cursor", "abcde", "", {key::Right, key::Del, key::Del, key::Enter},
                 "ade  "},
        EditCase{"del_at_the_last_position_of_a_full_field_takes_its_last_character", "abcd", "",
                 {key::End, key::Del, key::Enter}, "abc "},
        EditCase{"del_blanks_a_one_character_field", "N", "!", {key::Del, key::Enter}, " "},
        EditCase{"ctrl_right_to_the_next_word", "ab cd  ef", "", {key::CtrlRight, std::string("X"), key::CtrlRight,
                                                                  std::string("Y"), key::Enter}, "ab Xd  Yf"},
        EditCase{"ctrl_right_without_a_next_word_stays", "ab   ", "", {key::CtrlRight, std::string("X"),
                                                                       key::Enter}, "Xb   "},
        EditCase{"ctrl_left_to_the_word_start", "ab cd  ef", "", {key::End, key::CtrlLeft, std::string("X"),
                                                                  key::CtrlLeft, key::CtrlLeft, std::string("Y"),
                                                                  key::Enter}, "ab Yd  Xf"},
        EditCase{"mask_upper_cases_letters", "e", "!", {std::string("s")}, "S"},
        EditCase{"mask_keeps_other_characters", "e", "!", {std::string("7")}, "7"},
        EditCase{"without_mask_letters_stay", "e", "", {std::string("s")}, "s"},
        EditCase{"characters_above_127_are_typed", "ab", "", {0xE7, key::Enter}, "\xE7" "b"},
        EditCase{"function_and_alt_keys_do_nothing", "ab", "", {key::F2, key::AltBase + 'f', key::F1, key::Enter},
                 "ab"},
        EditCase{"filling_the_last_position_leaves", "abc", "", {std::string("xyz")}, "xyz"},
        EditCase{"page_down_keeps_the_edit", "abc", "", {std::string("X"), key::PgDn}, "Xbc"},
        EditCase{"page_up_keeps_the_edit", "abc", "", {std::string("X"), key::PgUp}, "Xbc"},
        EditCase{"esc_gives_back_the_value", "abc", "", {std::string("XY"), key::Esc}, "abc"},
        EditCase{"empty_value_takes_no_characters", "", "", {std::string("xy"), key::Enter}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// s fills the one-character field, so the reader moves on as Enter would; addr's entry rule sees
// 's' as the last key even though the stored value is upper-cased to "S".
TEST_F(Reader, TypingTheLastPositionMovesOnAsEnterDoesAndTheEntryRuleSeesThatCharacter) {
  std::string kind = "E", addr = "     ";
  int seen = -1;
  r.add(9, 33, kind, {.picture = "!"});
  r.add(10, 33, addr, {.when = [&] { seen = platform::con().last_key(); return true; }});
  press({std::string("s"), key::PgDn});
  r.read();
  EXPECT_EQ(kind, "S");
  EXPECT_EQ(seen, 's');
}

// Trace: a is entered (0); Up and ShiftTab do nothing; Enter goes to b (1), Down to c (2); Down
// and Tab stay on c; Up b (1), ShiftTab a (0), Tab b (1); CtrlHome a (0); Tab b (1), Tab c (2);
// Enter on the last field ends. A move that goes nowhere does not run the entry rule again.
TEST_F(Reader, EnterDownTabUpShiftTabCtrlHomeMoveBetweenFields) {
  std::string a = "a", b = "bb", c = "ccc";
  std::vector<int> entered;
  // i is copied into each rule so that each field records its own index.
  auto track = [&](int i) { return [&, i] { entered.push_back(i); return true; }; };
  r.add(1, 0, a, {.when = track(0)});
  r.add(2, 0, b, {.when = track(1)});
  r.add(3, 0, c, {.when = track(2)});
  press({key::Up, key::ShiftTab,               // first field: nothing happens
         key::Enter, key::Down,                // to c
         key::Down, key::Tab,                  // last field: stays
         key::Up, key::ShiftTab, key::Tab,     // b, a, b
         key::CtrlHome,                        // a
         key::Tab, key::Tab, key::Enter});     // b, c, end
  r.read();
  EXPECT_EQ(entered, (std::vector<int>{0, 1, 2, 1, 0, 1, 0, 1, 2}));
  EXPECT_EQ(t.console.last_key(), key::Enter);
}

// b refuses: Enter from a skips on to c, C is typed there, Up from c skips b back to a, A is
// typed, and PgDn ends.
TEST_F(Reader, EntryRuleThatRefusesPassesTheFieldOverInTheDirectionOfTravel) {
  std::string a = "aa", b = "b", c = "cc";
  std::vector<std::string> seen;
  r.add(1, 0, a);
  r.add(2, 0, b, {.when = [&] { seen.push_back("b"); return false; }});
  r.add(3, 0, c);
  press({key::Enter, std::string("C"), key::Up, std::string("A"), key::PgDn});
  r.read();
  EXPECT_EQ(a, "Aa");
  EXPECT_EQ(c, "Cc");
  EXPECT_EQ(seen.size(), 2u);  // asked on the way down and on the way up
}

// checks = 11: x is stored as X and fails (1); the eight ways out fail (9); s becomes S and passes
// (10), on to c; Up returns to kind, and the next Up checks again (11) and passes to a, where Esc
// undoes Z.
TEST_F(Reader, ValidityRuleKeepsTheCursorOnEveryWayOut) {
  std::string a = "aa", kind = "E", c = "c";
  int checks = 0;
  r.add(1, 0, a);
  r.add(2, 0, kind, {.picture = "!", .valid = [&] { ++checks; return kind == "E" || kind == "S"; }});
  r.add(3, 0, c);
  // x fills the field and fails; every other way out fails too while it holds x.
  press({key::Enter, std::string("x"), key::Up, key::ShiftTab, key::PgDn, key::PgUp, key::CtrlHome, key::Enter,
         key::Down, key::Tab});
  // With these switches the failures put no message on the bottom row and ring no bell.
  press({std::string("s"), key::Up, key::Up, std::string("Z"), key::Esc});  // S passes, on to c; back up
  r.read();
  EXPECT_EQ(kind, "S");
  EXPECT_EQ(a, "aa");  // Esc in a
  EXPECT_EQ(checks, 11);
  EXPECT_EQ(t.keys.remaining(), 0u);
  EXPECT_EQ(t.row_text(24), std::string(80, ' '));  // no message
  EXPECT_EQ(t.backend.bells, 0);
}

// Trace: X goes into a; Enter enters b while it holds "bb"; Y and Enter fail the rule with "Yb"; Z
// fills the field and fails with "YZ"; Esc restores "bb", runs no check and is what read()
// returns.
TEST_F(Reader, EscRestoresTheValueFromWhenTheFieldWasEnteredSkipsTheRuleAndEnds) {
  std::string a = "aa", b = "bb";
  int checks = 0;
  r.add(1, 0, a);
  r.add(2, 0, b, {.valid = [&] { ++checks; return false; }});
  press({std::string("X"), key::Enter, std::string("Y"), key::Enter, std::string("Z"), key::Esc});
  EXPECT_EQ(r.read(), key::Esc);
  EXPECT_EQ(a, "Xa");          // left before: kept
  EXPECT_EQ(b, "bb");          // failed rules had stored "Yb" and "YZ"; Esc gives back the entry value
  EXPECT_EQ(checks, 2);        // Enter, then the full field; not Esc
  EXPECT_EQ(t.row_text(2, 0, 2), "bb");
  EXPECT_EQ(t.console.last_key(), key::Esc);
}

// The field is 120 wide when added, so its 45 visible cells are drawn. P fills type, and its rule
// shortens host to 33 characters. End lands after "localhost" at position 9, x goes there, End
// moves to 10, and 23 y's fill positions 10 to 32. Filling the last field ends the read, so host
// keeps the new length of 33.
TEST_F(Reader, WidthIsReadAfreshWhenAFieldIsEntered) {
  std::string type = " ", host(120, ' ');
  r.add(16, 35, type, {.valid = [&] { host = "localhost" + std::string(24, ' '); return true; }});
  r.add(17, 35, host);
  EXPECT_EQ(t.row_text(17, 35, 45), std::string(45, ' '));
  press({std::string("P")});
  press({key::End, std::string("x"), key::End});
  press({std::string(24, 'y')});  // fills the rest: the reading ends
  r.read();
  EXPECT_EQ(host.size(), 33u);
  EXPECT_EQ(host, "localhostx" + std::string(23, 'y'));
}

// Enter from a enters b, whose rule pushes two carriage returns and drops the queued "zz". The
// pushed keys move b to c and c to d, and each entry rule sees Enter. D arrives at 50 ms and fills
// d, which ends the read, so a, b and c are unchanged.
TEST_F(Reader, KeysPushedByAnEntryRuleAreReadAsTypedAndDropTypedAheadKeys) {
  std::string a = "a", b = "b", c = "c", d = "d";
  std::vector<int> last_keys;
  r.add(1, 0, a);
  r.add(2, 0, b, {.when = [&] { platform::con().push_keys("\r\r"); return true; }});
  r.add(3, 0, c, {.when = [&] { last_keys.push_back(platform::con().last_key()); return true; }});
  r.add(4, 0, d, {.when = [&] { last_keys.push_back(platform::con().last_key()); return true; }});
  press({key::Enter, std::string("zz")});  // "zz" is typed ahead of the push
  t.keys.type('D', 50);                     // typed later
  r.read();
  EXPECT_EQ(a, "a");
  EXPECT_EQ(b, "b");
  EXPECT_EQ(c, "c");
  EXPECT_EQ(d, "D");
  EXPECT_EQ(last_keys, (std::vector<int>{key::Enter, key::Enter}));
}

TEST_F(Reader, FieldKeepsTheColoursOfTheSettingItWasCreatedIn) {
  std::string a = "ab", b = "cd";
  r.add(1, 5, a);
  t.console.set_colour("w+/b,n/w,n/n,n/n,r/g");  // enhanced black on white, unselected red on green
  r.add(2, 5, b);
  t.console.set_colour("w/n");
  // Changing the colour setting after add does not repaint the fields, and neither does editing
  // them during read().
  EXPECT_EQ(t.attr(1, 5), 0x3F);
  EXPECT_EQ(t.attr(2, 5), 0x24);
  press({std::string("X"), key::Enter, std::string("Y"), key::Enter});
  r.read();
  EXPECT_EQ(t.attr(1, 5), 0x3F);
  EXPECT_EQ(t.attr(2, 5), 0x24);
  EXPECT_EQ(t.row_text(2, 5, 2), "Yd");
}

TEST_F(Reader, StandardColourForFieldsWhenFieldColoursAreOff) {
  platform::field_reader_settings().field_colours = false;
  std::string a = "ab";
  r.add(1, 5, a);
  EXPECT_EQ(t.attr(1, 5), 0x1F);
}

// Stars run through the last non-blank, position 2. End moves to position 3, Right to 4, and c
// goes there, so the stars run through position 4 and show five.
TEST_F(Reader, MaskedFieldShowsStarsUpToTheLastNonBlank) {
  std::string pw = "a b   ";
  r.add(19, 35, pw, {.masked = true});
  EXPECT_EQ(t.row_text(19, 35, 6), "***   ");
  press({key::End, key::Right, std::string("c"), key::Enter});
  r.read();
  EXPECT_EQ(pw, "a b c ");
  EXPECT_EQ(t.row_text(19, 35, 6), "***** ");
}

// The screen is cleared first so that the blanks to the left of the field show it draws nothing
// before column 35; only columns 35 to 79 show the field.
TEST_F(Reader, FieldPastTheRightEdgeIsDrawnToColumn79AndEditedWhole) {
  std::string host(120, '.');
  t.console.set_colour("w+/b");
  t.console.clear();
  t.console.set_colour("w+/b,w+/3");
  r.add(17, 35, host);
  EXPECT_EQ(t.row_text(17, 35, 45), std::string(45, '.'));
  EXPECT_EQ(t.row_text(17, 0, 35), std::string(35, ' '));
  press({key::End, std::string("Z"), key::Enter});  // End of a full field: position 120
  r.read();
  EXPECT_EQ(host, std::string(119, '.') + "Z");
}

// A 100-column screen still cuts the field at column 79, leaving columns 80 to 99 blank.
TEST_F(Reader, FieldPastColumn79IsCutThereOnAWiderScreen) {
  TestConsole wide({25, 100});
  start_up_switches();
  wide.console.set_colour("w+/b,w+/3");
  FieldReader wr;
  std::string host(120, '.');
  wr.add(17, 35, host);
  EXPECT_EQ(wide.row_text(17, 35, 45), std::string(45, '.'));
  EXPECT_EQ(wide.row_text(17, 80, 20), std::string(20, ' '));
}

// The cursor as the reader leaves it when it waits for a key.
struct Seen {
  // A snapshot of cursor visibility and position taken at each key wait.
  bool visible;
  int row, col;
  bool operator==(const Seen&) const = default;
  friend void PrintTo(const Seen& s, std::ostream* os) { *os << s.visible << "@" << s.row << "," << s.col; }
};

// Trace: the first wait is at 9,33; x moves to 34 and Right to 35; Enter enters host at 17,35; End
// on the full 120-wide field lands on position 119, column 154, off screen, so the cursor is
// hidden. Entry rules run with the cursor hidden.
TEST_F(Reader, CursorIsShownAtTheEditPositionOnlyWhileWaiting) {
  std::vector<Seen> seen;
  t.keys.on_wait = [&] { seen.push_back({t.console.cursor_visible(), t.console.row(), t.console.col()}); };
  press({"x", key::Right, key::Enter, key::End, key::PgDn});
  // The cursor is made visible before read() so that the final check shows the reader restores it.
  t.console.set_cursor(true);
  std::string a = "abc", host(120, 'h');
  std::vector<bool> visible_in_rules;
  FieldReader cr;
  cr.add(9, 33, a);
  cr.add(17, 35, host, {.when = [&] { visible_in_rules.push_back(platform::con().cursor_visible()); return true; }});
  cr.read();
  EXPECT_EQ(seen, (std::vector<Seen>{{true, 9, 33}, {true, 9, 34}, {true, 9, 35}, {true, 17, 35},
                                     {false, 17, 35 + 119}}));  // past column 79: not shown
  EXPECT_EQ(visible_in_rules, std::vector<bool>{false});
  EXPECT_TRUE(t.console.cursor_visible());  // as it found it
}

// Both fields are added under the second setting. When b's entry rule runs, a has been left and b
// is not yet active, so both show the unselected attribute; after read() ends, both are back to
// it.
TEST_F(Reader, ActiveFieldInTheEnhancedAttributeOthersInTheUnselected) {
  press({key::Enter, key::Enter});
  t.console.set_colour("w+/b,n/w,n/n,n/n,r/g");
  std::string a = "ab", b = "cd";
  std::vector<std::pair<int, int>> attrs;
  FieldReader cr;
  cr.add(1, 5, a);
  cr.add(2, 5, b, {.when = [&] {
                     attrs.push_back({t.attr(1, 5), t.attr(2, 5)});
                     return true;
                   }});
  cr.read();
  EXPECT_EQ(t.attr(1, 5), 0x24);
  EXPECT_EQ(t.attr(2, 5), 0x24);
  ASSERT_EQ(attrs.size(), 1u);
  EXPECT_EQ(attrs[0], std::make_pair(0x24, 0x24));  // a was left, b not yet entered
}

// The other side of each start-up switch.
TEST_F(Reader, EscIsIgnoredWhenItDoesNotEndForms) {
  platform::field_reader_settings().esc_ends_form = false;
  std::string a = "ab";
  r.add(1, 0, a);
  press({std::string("X"), key::Esc, key::Enter});
  r.read();
  EXPECT_EQ(a, "Xb");
  EXPECT_EQ(t.console.last_key(), key::Enter);
}

// y fills a, and the cursor stays on position 1, so z overwrites y; Enter then moves to b and PgDn
// ends without b changing.
TEST_F(Reader, FullFieldStaysOnItsLastPositionWithoutLeaveAndRingsWithTheBell) {
  platform::field_reader_settings().leave_full_field = false;
  platform::field_reader_settings().form_bell = true;
  std::string a = "ab", b = "c";
  r.add(1, 0, a);
  r.add(2, 0, b);
  press({std::string("xyz"), key::Enter, key::PgDn});
  r.read();
  EXPECT_EQ(a, "xz");
  EXPECT_EQ(b, "c");
  EXPECT_EQ(t.backend.bells, 2);
}

// The delimiters take columns 5 and 8, so the text sits at 6 and 7; a delimiter is drawn in the
// standard colour and the text in the field colour.
TEST_F(Reader, DelimitersAroundFieldsWhenSwitchedOn) {
  platform::field_reader_settings().delimiters = true;
  std::string a = "ab";
  r.add(1, 5, a);
  EXPECT_EQ(t.row_text(1, 5, 4), ":ab:");
  EXPECT_EQ(t.attr(1, 5), 0x1F);
  EXPECT_EQ(t.attr(1, 6), 0x3F);
  press({std::string("X"), key::Enter});
  r.read();
  EXPECT_EQ(a, "Xb");
}

// Each pass writes row 0 afresh and uses a new reader. Ins in a turns insert on, and when b's
// entry rule runs, the notice still covers columns 60 to 62 if notices are on. The second Ins
// turns it off, and row 0 is restored either way.
TEST_F(Reader, InsertNoticeOnRow0OnlyWhenNoticesAreOn) {
  for (bool notices : {false, true}) {
    SCOPED_TRACE(notices);
    platform::field_reader_settings().row0_notices = notices;
    t.console.set_colour("w/n");
    t.console.write_at(0, 58, "0123456");
    t.console.set_colour("w+/b,w+/3");
    std::string a = "abc", b = "d";
    int row0_checked = 0;
    FieldReader nr;
    nr.add(1, 0, a);
    nr.add(2, 0, b, {.when = [&] {
                       EXPECT_EQ(t.row_text(0, 58, 7), notices ? "01Ins56" : "0123456");
                       ++row0_checked;
                       return true;
                     }});
    press({key::Ins, std::string("X"), key::Enter, key::Ins, key::PgDn});
    nr.read();
    EXPECT_EQ(a, "Xab");
    EXPECT_EQ(row0_checked, 1);
    EXPECT_EQ(t.row_text(0, 58, 7), "0123456");
  }
}

}  // namespace
