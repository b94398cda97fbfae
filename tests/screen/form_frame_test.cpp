/*
 * Checks the form screen routines. G_TELA writes the title row inside a frame, and G_LIMPA blanks
 * the form area between the side lines. G_BARHLP writes a numbered key-help text centred on row 24
 * in the status colour, or waits for a key. G_F2NAO lets a field be entered, and G_CONSTR refuses
 * an empty field value with a message unless the last key was Up. Screens are compared over a
 * fill_screen background, so cells never written keep its dots and attribute, and drawing the
 * whole form again must leave every cell unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/keys.hpp"
#include "screen/form_frame.hpp"
#include "screen/status.hpp"
#include "support/test_console.hpp"

using testing_support::TestConsole;
namespace key = platform::key;

namespace {

constexpr platform::Attr kStandard = 0x1F;  // w+/b
constexpr platform::Attr kStatus = 0x3F;    // w+/3
constexpr platform::Attr kBefore = 0x07;    // what fill_screen leaves
// Its 29 characters start at column 24 of row 2 in kFormScreen.
const std::string kTitle = "Sivre - Modulo Chamador Sivre";

// Title row, frame, separator and key-help line over a screen full of dots.
const char* const kFormScreen =
    "................................................................................\n"
    "+------------------------------------------------------------------------------+\n"
    "| SIVRE                 Sivre - Modulo Chamador Sivre                   .......|\n"
    "|------------------------------------------------------------------------------|\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "|                                                                              |\n"
    "+------------------------------------------------------------------------------+\n"
    "                  ESC-Volta       Alt_F-Ajuda       F2-Tabelas                  \n";

// Besides the picture, every cell must carry the standard colour, except row 0 and columns 72 to
// 78 of row 2, which keep fill_screen's attribute, and row 24, which is in the status colour.
void expect_form_screen(TestConsole& t) {
  EXPECT_EQ(t.picture(), kFormScreen);
  // The characters behind the picture's + - |: single lines, code 179 at the separator's ends.
  const auto& m = t.console.model();
  // Corner cells of the outer frame, on rows 1 and 23 at columns 0 and 79.
  EXPECT_EQ(m.at(1, 0).ch, 218);
  EXPECT_EQ(m.at(1, 79).ch, 191);
  EXPECT_EQ(m.at(23, 0).ch, 192);
  EXPECT_EQ(m.at(23, 79).ch, 217);
  // Column 40 of the top line, of the separator on row 3 and of the bottom line holds the
  // horizontal line character.
  EXPECT_EQ(m.at(1, 40).ch, 196);
  EXPECT_EQ(m.at(3, 40).ch, 196);
  EXPECT_EQ(m.at(23, 40).ch, 196);
  // The side lines keep the vertical character on the title row, at the separator's ends and in
  // the form area alike.
  for (int r : {2, 3, 4, 22}) {
    EXPECT_EQ(m.at(r, 0).ch, 179) << r;
    EXPECT_EQ(m.at(r, 79).ch, 179) << r;
  }
  for (int r = 0; r <= 24; ++r)
    for (int c = 0; c < 80; ++c) {
      platform::Attr want = kStandard;
      if (r == 0 || (r == 2 && c >= 72 && c <= 78)) want = kBefore;  // never written
      if (r == 24) want = kStatus;
      ASSERT_EQ(t.attr(r, c), want) << "row " << r << " column " << c;
    }
}

TEST(FormScreen, TitleFrameAndKeyHelpAsLaidOutAndTheSameWhenDrawnAgain) {
  TestConsole t;
  testing_support::fill_screen(t.console);
  // The cursor is hidden and a colour set beforehand, so the checks show that G_TELA with G_LIMPA
  // shows the cursor and makes kStandard the standard colour, and that G_BARHLP hands the caller's
  // colour back.
  t.console.set_cursor(false);
  t.console.set_colour("\"W+/G+\"");
  sivre::G_TELA(kTitle, "Sivre");
  sivre::G_LIMPA();
  EXPECT_TRUE(t.console.cursor_visible());
  EXPECT_EQ(t.console.model().colours().standard(), kStandard);
  const std::string before_help = t.console.colour();
  sivre::G_BARHLP(1);
  EXPECT_EQ(t.console.colour(), before_help);  // the caller's colour
  expect_form_screen(t);
  // Snapshot for the redraws below: drawing the form again, in either order, must write the very
  // same cells.
  const auto first = t.console.model().cells();

  // As after a "no" to the confirmation: the frame and the key-help line again.
  sivre::G_LIMPA();
  sivre::G_BARHLP(1);
  EXPECT_EQ(t.console.model().cells(), first);
  sivre::G_TELA(kTitle, "Sivre");
  EXPECT_EQ(t.console.model().cells(), first);
  // No routine here waits for a key.
  EXPECT_EQ(t.keys.waits, 0);
}

TEST(FormScreen, GlimpaClearsTheFormAreaAndKeepsTheTitleRow) {
  TestConsole t;
  // Every cell is marked with 'x'; after G_LIMPA only rows 4 to 22 between the side lines are
  // blank, while rows 0, 2 and 24 keep their x's and attribute.
  testing_support::fill_screen(t.console, 'x');
  sivre::G_LIMPA();
  EXPECT_EQ(t.row_text(0), std::string(80, 'x'));
  EXPECT_EQ(t.row_text(2, 1, 78), std::string(78, 'x'));  // between the side lines, untouched
  EXPECT_EQ(t.attr(2, 1), kBefore);
  EXPECT_EQ(t.row_text(24), std::string(80, 'x'));
  for (int r = 4; r <= 22; ++r) EXPECT_EQ(t.row_text(r, 1, 78), std::string(78, ' ')) << r;
}

TEST(Gtela, ModuleNameIsUpperCasedAndPaddedToEight) {
  TestConsole t;
  testing_support::fill_screen(t.console);
  sivre::G_TELA("T", "modulo");
  // MODULO fills columns 2 to 7 and two spaces pad it to eight columns, ending at 9; a name of ten
  // characters runs to column 11 unpadded, and columns 72 to 79 stay dots.
  EXPECT_EQ(t.row_text(2, 0, 12), ". MODULO    ");
  sivre::G_TELA("T", "abcdefghij");  // 10 characters: written whole, nothing after
  EXPECT_EQ(t.row_text(2, 0, 13), ". ABCDEFGHIJ ");
  // A one-character title lands at column 38, where the 29-character kTitle starts at 24.
  EXPECT_EQ(t.row_text(2, 38, 1), "T");
  EXPECT_EQ(t.row_text(2, 72, 8), "........");
  EXPECT_EQ(t.console.model().colours().standard(), kStandard);
}

TEST(Gtela, ALongTitleCoversTheModuleName) {
  TestConsole t;
  const std::string title(76, 'T');  // starts at column 1
  sivre::G_TELA(title, "Sivre");
  // The 76 characters reach column 76 and overwrite the module name at columns 2 to 9.
  EXPECT_EQ(t.row_text(2, 1, 76), title);
}

// code is the G_BARHLP argument; text is what row 24 must show from column col, with blanks
// filling the rest.
struct HelpCase {
  int code;
  const char* text;
  int col;
};

TEST(Gbarhlp, EveryCodeAtItsColumn) {
  // The texts are centred: (80 - length) / 2 gives column 18 for code 1's 44 characters and column
  // 6 for code 11's 68. The second argument is passed, but none of these codes uses it.
  const HelpCase cases[] = {
      {1, "ESC-Volta       Alt_F-Ajuda       F2-Tabelas", 18},
      {11, "ESC-Volta       Alt_F-Ajuda       F2-Tabelas      Page_Down-Finaliza", 6},
      {2, "ESC-Volta       Alterar       Excluir", 21},
      {3, "ESC-Volta        Grava", 29},
      {4, "Aguarde, Processando ...", 28},
      {5, " ", 40},
  };
  for (const auto& c : cases) {
    TestConsole t;
    testing_support::fill_screen(t.console);
    const std::string text = c.text;
    sivre::G_BARHLP(c.code, "never read");
    const std::string row = std::string(static_cast<std::size_t>(c.col), ' ') + text;
    // The whole row is rewritten, with blanks before and after the text and every column in the
    // status colour.
    EXPECT_EQ(t.row_text(24), row + std::string(80 - row.size(), ' ')) << c.code;
    for (int col = 0; col < 80; ++col) ASSERT_EQ(t.attr(24, col), kStatus) << c.code << " column " << col;
    EXPECT_EQ(t.keys.waits, 0) << c.code;
  }
}

TEST(Gbarhlp, Code6WaitsForOneKeyAndConsumesIt) {
  TestConsole t;
  // Only the first typed key is taken: the clock stops at its 7000 ms and 'z' stays queued.
  t.keys.type('k', 7000);
  t.keys.type('z', 8000);
  sivre::G_BARHLP(6);
  EXPECT_EQ(t.clock.now, 7000);
  EXPECT_EQ(t.console.last_key(), 'k');
  EXPECT_EQ(t.keys.remaining(), 1u);
  // 36 characters centred give column 22.
  EXPECT_EQ(t.row_text(24, 22, 36), "Digite qualquer tecla para continuar");
}

TEST(Gbarhlp, UnknownCodesChangeNothing) {
  // These codes leave every cell and the current colour as they were.
  for (int code : {0, 7, 12, -1}) {
    TestConsole t;
    testing_support::fill_screen(t.console);
    const auto before = t.console.model().cells();
    const std::string colour = t.console.colour();
    sivre::G_BARHLP(code);
    EXPECT_EQ(t.console.model().cells(), before) << code;
    EXPECT_EQ(t.console.colour(), colour) << code;
  }
}

TEST(Gf2nao, AlwaysLetsTheFieldBeEntered) {
  TestConsole t;
  EXPECT_TRUE(sivre::G_F2NAO());
  EXPECT_TRUE(sivre::G_F2NAO());
}

TEST(Gconstr, UpArrowAlwaysLeaves) {
  TestConsole s;
  // With Up as the last key, G_CONSTR returns true for a blank or empty value too; the clock
  // standing at 0 with no tone or bell shows that no message was shown.
  s.console.set_last_key(key::Up);
  EXPECT_TRUE(sivre::G_CONSTR(std::string("   ")));
  EXPECT_TRUE(sivre::G_CONSTR(sivre::FieldValue{}));
  EXPECT_EQ(s.clock.now, 0);  // no message, no tone
  EXPECT_EQ(s.backend.tones + s.backend.bells, 0);
}

TEST(Gconstr, AnEmptyValueIsRefusedWithTheMessage) {
  // Empty here covers an unset value, strings of only blanks or whitespace, zero, false and a
  // default Date.
  const sivre::FieldValue empty[] = {sivre::FieldValue{}, std::string(), std::string("   "),
                                     std::string(" \t\r\n"), 0.0, false, platform::Date{}};
  for (const auto& v : empty) {
    TestConsole s;
    s.console.set_last_key(key::Enter);
    // The screen count before the call locates the first screen it presented, which must carry the
    // message on row 24 from column 25.
    const std::size_t before = s.backend.screens.size();
    EXPECT_FALSE(sivre::G_CONSTR(v)) << v.index();
    ASSERT_GT(s.backend.screens.size(), before);
    EXPECT_EQ(TestConsole::text(s.backend.screens[before], 24, 25, 28), "O Campo nao foi informado...") << v.index();
    // The clock runs 549 + 4000 ms, as in the error wait.
    EXPECT_EQ(s.clock.now, 549 + 4000) << v.index();
  }
}

TEST(Gconstr, AFilledValueLeavesWithoutMessage) {
  // Any non-blank text, even with blanks around it, a non-zero number, true and a real date count
  // as filled.
  const sivre::FieldValue filled[] = {std::string("x"), std::string("  x "), -2.5, true,
                                      platform::Date{2024, 1, 31}};
  for (const auto& v : filled) {
    TestConsole s;
    s.console.set_last_key(key::Enter);
    EXPECT_TRUE(sivre::G_CONSTR(v)) << v.index();
    // A filled value shows nothing, so the clock never moves.
    EXPECT_EQ(s.clock.now, 0) << v.index();
  }
}

}  // namespace
