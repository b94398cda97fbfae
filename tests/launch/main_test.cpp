#include <gtest/gtest.h>

#include "build_settings.hpp"
#include "config/config_file.hpp"
#include "globals/globals.hpp"
#include "launch/startup.hpp"
#include "platform/base/runtime_settings.hpp"
#include "platform/base/text.hpp"
#include "platform/process/shell.hpp"
#include "platform/terminal/field_reader.hpp"
#include "support/temp_dir.hpp"
#include "support/test_console.hpp"

using sivre::G;
using testing_support::TestConsole;

namespace {

// A whole start with a configuration file that names no kind of installation:
// nothing but the status row is drawn on the cleared screen before the launch.
TEST(Main, RunsItsStepsInOrderOnACleanScreen) {
  testing_support::TempDir dir;
  TestConsole t;
  G().WDIRETORIO = "/opt/app/";
  G().W_TIPO_BD = "P";
  ASSERT_TRUE(sivre::write_config_file());
  sivre::reset_globals();

  // Text left on the screen does not survive the clearing at the start.
  t.console.write_at(5, 5, "old");
  EXPECT_THROW(sivre::MAIN(), sivre::ProgramEnd);

  // The configuration read from the file, the update step's normalising, one launch.
  EXPECT_EQ(G().W_TEM_ARQ_SIVRE_INI, "S");
  // The build's edition throughout: its file head, and its token to the main program.
  const bool dbf = settings::EDICAO == "D";
  EXPECT_EQ(G().W_TIPO_BD, dbf ? " " : "P");
  const std::string token(dbf ? settings::CHAVE_ACESSO_DBF : settings::CHAVE_ACESSO_BD);
  ASSERT_EQ(t.shell.commands.size(), 1u);
  EXPECT_EQ(t.shell.commands[0], "./scolinux " + platform::shell_quote(token + "-=/-=/-=/-=//opt/app/-=/-=/"));
  // The cleared screen: white on black everywhere but the status row, which the update step cleared.
  for (int r = 0; r < 24; ++r)
    for (int c = 0; c < 80; ++c) {
      ASSERT_EQ(t.console.model().at(r, c).ch, ' ') << r << "," << c;
      ASSERT_EQ(t.attr(r, c), 0x07) << r << "," << c;
    }
  for (int c = 0; c < 80; ++c) ASSERT_EQ(t.attr(24, c), 0x3F) << c;
  EXPECT_EQ(t.row_text(24), std::string(80, ' '));
  // The colour set, the start-up colour put back by the status row, the run-time switches.
  EXPECT_EQ(G().VCOR_PADRAO, "w+/b,w+/3");
  EXPECT_EQ(G().VCOR_MENU, "w+/3,w+/n");
  EXPECT_EQ(G().VCOR_FMENU, "w+/n");
  EXPECT_EQ(G().VCOR_STATUS, "w+/3");
  EXPECT_EQ(t.console.colour().substr(0, 9), "W+/G,N/W,");
  EXPECT_FALSE(platform::runtime().exact);
  EXPECT_TRUE(platform::field_reader_settings().esc_ends_form);
  // Nothing waited for a key on the way.
  EXPECT_EQ(t.keys.waits, 0);
}

}  // namespace
