/*
 * Tests the status-row routines G_MENS, G_ERRO, G_CENTRA, G_CONF and G_MESS, and G_TELA's
 * centring, against a TestConsole whose fake clock and scripted keys make every wait exact. Each
 * test builds its own TestConsole, which resets the program-wide variables, so no state passes
 * from one test to the next. Screens are checked either in the console's current model or in the
 * backend's recorded list, because G_ERRO and G_CONF show their text and then put row 24 back
 * before they return. BackAsBefore draws a key-help line first, so the tests can check that the
 * row and the colour setting come back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "globals/globals.hpp"
#include "platform/terminal/keys.hpp"
#include "screen/form_frame.hpp"
#include "screen/status.hpp"
#include "support/test_console.hpp"

using platform::ScreenModel;
using testing_support::TestConsole;
namespace key = platform::key;

namespace {

// Compared with the low byte of a cell's attribute, since every check here masks with 0xFF.
constexpr platform::Attr kStatus = 0x3F;    // w+/3
constexpr platform::Attr kStandard = 0x1F;  // w+/b
// Set before the calls, so the tests can tell whether a routine keeps or replaces the caller's
// colour string.
const std::string kStartColour = "\"W+/G+\"";
// The help line G_BARHLP(1) puts on row 24; at 44 characters it starts at column 18, as
// BackAsBefore checks.
const std::string kHelp1 = "ESC-Volta       Alt_F-Ajuda       F2-Tabelas";

// A text of the given length with letters at both ends, so trimming does not shorten it.
std::string letters(std::size_t n) {
  std::string s;
  // Cycles a to z, so lengths of 27 or more repeat letters but the text never ends in a blank.
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// Row 24 holds blanks, then the visible part of `text` from `col`, then blanks, all in the status colour.
void expect_status_row(const ScreenModel& m, int col, const std::string& text, const std::string& what) {
  // Caps the text at the right edge: at column 0 an 81-character text shows 80 characters and
  // leaves no trailing blanks.
  const std::string visible = text.substr(0, static_cast<std::size_t>(80 - col));
  EXPECT_EQ(TestConsole::text(m, 24, 0, 80),
            std::string(static_cast<std::size_t>(col), ' ') + visible +
                std::string(80 - col - visible.size(), ' '))
      << what;
  // ASSERT stops at the first wrong column, so one bad attribute yields one message instead of
  // eighty.
  for (int c = 0; c < 80; ++c) ASSERT_EQ(m.at(24, c).attr & 0xFF, kStatus) << what << " column " << c;
}

struct ColumnCase {
  std::size_t length;
  int error_col;    // G_ERRO, G_CENTRA, G_TELA: 39 - L/2
  int message_col;  // G_MENS: 40 - T/2
};

// 80 and 81 characters would start left of the screen under the first rule; they start at column 0.
const ColumnCase kColumns[] = {
    {1, 38, 39}, {2, 38, 39}, {37, 20, 21}, {44, 17, 18}, {47, 15, 16},
    {77, 0, 1},  {78, 0, 1},  {79, 0, 0},   {80, 0, 0},   {81, 0, 0},
};

// Each length runs in a fresh TestConsole; for length 47 the table expects the error text from
// column 15 and the message from column 16, one further right.
TEST(StartColumn, BothCentringRulesOnTheScreen) {
  for (const auto& k : kColumns) {
    const std::string text = letters(k.length);
    const std::string what = "length " + std::to_string(k.length);
    TestConsole s;
    s.console.set_colour(kStartColour);

    sivre::G_CENTRA(text);
    expect_status_row(s.model(), k.error_col, text, "G_CENTRA " + what);

    sivre::G_MENS(text);
    expect_status_row(s.model(), k.message_col, text, "G_MENS " + what);

    // G_ERRO puts the row back before it returns, so the check reads the first screen it sent, at
    // index before.
    const std::size_t before = s.backend.screens.size();
    sivre::G_ERRO(text);
    ASSERT_GT(s.backend.screens.size(), before);
    expect_status_row(s.backend.screens[before], k.error_col, text, "G_ERRO " + what);  // as sent before the tone

    // G_TELA writes on row 2 in the standard colour rather than on the status row, and starts at
    // the same column as G_ERRO.
    sivre::G_TELA(text, "m");
    const std::string visible = text.substr(0, static_cast<std::size_t>(80 - k.error_col));
    EXPECT_EQ(s.row_text(2, k.error_col, static_cast<int>(visible.size())), visible) << "G_TELA " << what;
    EXPECT_EQ(s.attr(2, k.error_col), kStandard) << "G_TELA " << what;
  }
}

TEST(Gmens, MeasuresTheTrimmedTextButWritesItWhole) {
  TestConsole s;
  // Only the trimmed "abc" is measured, which gives column 38, but the leading blanks are written
  // too, so the letters land at 41.
  sivre::G_MENS("   abc");
  EXPECT_EQ(s.row_text(24, 38, 6), "   abc");
  EXPECT_EQ(s.row_text(24, 41, 3), "abc");
  // Tabs and line breaks in front count as blanks for the measure; trailing ones do not.
  sivre::G_MENS("\t\r\nab  ");
  // Column 39 is the one the table gives a two-character text.
  EXPECT_EQ(s.row_text(24, 39, 7), "\t\r\nab  ");
}

TEST(Gmens, SingleBlankClearsTheRowAndKeepsTheCallersColour) {
  TestConsole s;
  s.console.set_colour(kStartColour);
  const std::string colour = s.console.colour();
  // The help line is drawn first, so the single blank is seen to wipe existing text rather than an
  // empty row.
  sivre::G_BARHLP(1);
  sivre::G_MENS(" ");
  expect_status_row(s.model(), 0, "", "blank");
  EXPECT_EQ(s.console.colour(), colour);
  // No key wait and no clock movement: a blank message returns without pausing.
  EXPECT_EQ(s.keys.waits, 0);
  EXPECT_EQ(s.clock.now, 0);
}

TEST(Gmens, IsOnTheTerminalWhenItReturns) {
  TestConsole s;
  // The 30 characters start at column 25, and the last screen sent must already hold them.
  sivre::G_MENS("Espere, Atualizando \"scolinux\"");
  expect_status_row(s.last_shown(), 25, "Espere, Atualizando \"scolinux\"", "shown");
  EXPECT_EQ(s.backend.bells, 0);
}

TEST(Gmens, BellGoesOutBeforeTheRowChanges) {
  TestConsole s;
  sivre::G_BARHLP(1);
  // Clearing the events leaves only what G_MENS itself sends.
  s.backend.events.clear();
  sivre::G_MENS("abc", true);
  EXPECT_EQ(s.backend.bells, 1);
  ASSERT_EQ(s.backend.events, (std::vector<std::string>{"bell", "screen"}));
  // Up to the bell the terminal still showed the old line; no cell holds code 7.
  expect_status_row(s.backend.screens[s.backend.screens.size() - 2], 18, kHelp1, "before the bell");
  // The bell is sent as a signal to the terminal and never written into a cell.
  for (const auto& cell : s.model().cells()) ASSERT_NE(cell.ch, 7);
}

// Row 24 and the colour setting as they were, a key-help line included.
class BackAsBefore : public ::testing::Test {
 protected:
  // Row 24 is captured after the help line, and the colour string after set_colour;
  // expect_row_back compares against both.
  void SetUp() override {
    sivre::G_BARHLP(1);
    s.console.set_colour(kStartColour);
    colour_before = s.console.colour();
    row_before = s.row_cells(24);
  }
  // Checks the model cell by cell and also the last screen sent, since a row put back only in the
  // model would never reach the terminal.
  void expect_row_back() {
    EXPECT_EQ(s.row_cells(24), row_before);
    EXPECT_EQ(s.row_text(24, 18, 44), kHelp1);
    // ... and the terminal shows it again too.
    expect_status_row(s.last_shown(), 18, kHelp1, "sent after the call");
  }
  TestConsole s;
  std::string colour_before;
  std::vector<platform::Cell> row_before;
};

TEST_F(BackAsBefore, GerroShowsTheErrorThenPutsRowAndColourBack) {
  const std::string text = "Nao Achou o arquivo de Configuracao \"sivre.ini\"";
  ASSERT_EQ(text.size(), 47u);
  // With console_tone set, the test expects exactly one tone, with the pitch and length checked
  // below.
  s.backend.console_tone = true;
  const std::size_t before = s.backend.screens.size();
  sivre::G_ERRO(text);
  // The 47 characters start at column 15.
  expect_status_row(s.backend.screens[before], 15, text, "during the error");
  EXPECT_EQ(s.backend.tones, 1);
  EXPECT_EQ(s.backend.last_hertz, 900);
  EXPECT_EQ(s.backend.last_ms, 549);   // 10 ticks of 1/18.2 s
  EXPECT_EQ(s.clock.now, 549 + 4000);  // the tone, then four seconds without a key
  expect_row_back();
  EXPECT_EQ(s.console.colour(), colour_before);
}

TEST_F(BackAsBefore, GerroKeyTypedAheadEndsTheWaitRightAfterTheToneAndIsConsumed) {
  // 'q' is due at once and so counts as typed ahead; 'r' is due at 10 s, well past the wait.
  s.keys.type('q');
  s.keys.type('r', 10'000);
  sivre::G_ERRO("erro");
  // The clock stops at the end of the tone: the waiting 'q' ends the four-second wait at once.
  EXPECT_EQ(s.clock.now, 549);
  EXPECT_EQ(s.console.last_key(), 'q');
  EXPECT_EQ(s.console.inkey(0), 'r');  // the caller's next read gets the next key
  expect_row_back();
  EXPECT_EQ(s.console.colour(), colour_before);
}

TEST_F(BackAsBefore, GerroKeyDuringTheWaitEndsItAtOnce) {
  // Enter is due at 1500 ms, after the 549 ms tone and inside the 4000 ms wait, so the clock stops
  // there.
  s.keys.type(key::Enter, 1500);
  sivre::G_ERRO("erro");
  EXPECT_EQ(s.clock.now, 1500);
  // The key is consumed, not left for the caller.
  EXPECT_EQ(s.keys.remaining(), 0u);
  EXPECT_EQ(s.console.last_key(), key::Enter);
  expect_row_back();
}

TEST_F(BackAsBefore, GconfAsksCentredAndPutsTheRowBackLeavingTheStandardColour) {
  s.backend.console_tone = true;
  s.keys.type('s', 3000);
  const std::size_t before = s.backend.screens.size();
  EXPECT_TRUE(sivre::G_CONF("Confirma os Dados"));
  // The question gains " ? (S/N)", making 25 characters, which start at column 26.
  expect_status_row(s.backend.screens[before], 26, "Confirma os Dados ? (S/N)", "question");
  EXPECT_EQ(s.backend.last_hertz, 900);
  EXPECT_EQ(s.backend.last_ms, 274);  // 5 ticks
  EXPECT_EQ(s.clock.now, 3000);
  expect_row_back();
  // The colour string is not compared with colour_before here; the model's colours are expected to
  // be 0x1F and 0x3F.
  EXPECT_EQ(s.model().colours().standard(), kStandard);
  EXPECT_EQ(s.model().colours().enhanced(), 0x3F);
}

TEST_F(BackAsBefore, GconfLongQuestion) {
  const std::string q = "Existe Versao para Ser Atualizada, Deseja Atualizar";
  ASSERT_EQ(q.size(), 51u);
  s.keys.type('n');
  const std::size_t before = s.backend.screens.size();
  EXPECT_FALSE(sivre::G_CONF(q));
  // The 51 characters plus the 8 of " ? (S/N)" make 59, which start at column 9.
  expect_status_row(s.backend.screens[before], 9, q + " ? (S/N)", "question");
  expect_row_back();
}

struct AnswerCase {
  const char* name;
  std::vector<int> keys;
  bool result;
};

TEST(Gconf, OnlyYesNoAndEscAnswer) {
  std::vector<int> ignored = {'x', key::Enter, ' ', key::Up, key::ShiftTab, key::F2, key::AltBase + 'k',
                              key::AltBase + 'f', key::MouseClick};
  // Digits too must be passed over without answering.
  for (int d = '0'; d <= '9'; ++d) ignored.push_back(d);
  auto after_ignored = [&](int k) {
    std::vector<int> v = ignored;
    v.push_back(k);
    return v;
  };
  const AnswerCase cases[] = {
      {"lower s", after_ignored('s'), true},
      {"upper S", after_ignored('S'), true},
      {"upper N", after_ignored('N'), false},
      {"lower n", after_ignored('n'), false},
      {"Esc", after_ignored(key::Esc), false},
  };
  for (const auto& c : cases) {
    TestConsole s;
    std::int64_t at = 1000;
    // Keys come 100 ms apart from 1100 ms, so the clock must end on the time of the last key, the
    // one that answers.
    for (int k : c.keys) s.keys.type(k, at += 100);
    // The key still queued shows that G_CONF stopped reading right after the answer.
    s.keys.type('s', at + 100'000);  // never reached
    EXPECT_EQ(sivre::G_CONF("Confirma os Dados"), c.result) << c.name;
    EXPECT_EQ(s.keys.remaining(), 1u) << c.name;
    EXPECT_EQ(s.clock.now, at) << c.name;
    EXPECT_EQ(s.console.last_key(), c.keys.back()) << c.name;
  }
}

TEST(Gconf, AnSTypedAheadAnswersRightAfterTheTone) {
  TestConsole s;
  s.keys.type('s');
  EXPECT_TRUE(sivre::G_CONF("Confirma os Dados"));
  // 274 ms is the tone alone; the typed-ahead 's' answers with no further wait.
  EXPECT_EQ(s.clock.now, 274);
}

TEST(Gcentra, LeavesTheTextAndTheStandardColour) {
  TestConsole s;
  s.console.set_colour(kStartColour);
  sivre::G_CENTRA("abc");
  // The three characters start at column 37.
  expect_status_row(s.model(), 37, "abc", "centred");
  EXPECT_EQ(s.model().colours().standard(), kStandard);
}

TEST(Gmess, WritesRow23AndLeavesTheMenuColour) {
  TestConsole s;
  // Dots over the whole screen show that G_MESS leaves row 24 untouched.
  testing_support::fill_screen(s.console);
  EXPECT_EQ(sivre::G_MESS("abc"), "abc");
  // Row 23 gets the text padded with blanks to all 80 columns.
  EXPECT_EQ(s.row_text(23, 0, 80), "abc" + std::string(77, ' '));
  for (int c = 0; c < 80; ++c) ASSERT_EQ(s.attr(23, c), kStandard) << c;
  EXPECT_EQ(s.row_text(24, 0, 3), "...");
  // After the call the model holds 0x3F as the standard colour and 0x0F as the enhanced one.
  EXPECT_EQ(s.model().colours().standard(), 0x3F);
  EXPECT_EQ(s.model().colours().enhanced(), 0x0F);
}

TEST(Gmens, StatusColourIsReadWhenSelected) {
  TestConsole s;
  // VCOR_STATUS changes after TestConsole has set the colour set; 0x47 shows G_MENS reads it at
  // the time of the call.
  sivre::G().VCOR_STATUS = "w/r";
  sivre::G_MENS("abc");
  EXPECT_EQ(s.attr(24, 38), 0x47);
}

}  // namespace
