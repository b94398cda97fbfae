// A tone as the terminal gets it: the Linux console's bell set to the tone's
// frequency and length only where TERM itself names the console; every other
// terminal, also one whose TERM is unknown here and falls back to the console's
// description, gets the bell character alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/process/shell.hpp"
#include "platform/terminal/console.hpp"
#include "platform/terminal/curses_backend.hpp"
#include "platform/terminal/terminal_rescue.hpp"
#include "support/fakes.hpp"
#include "support/pty_terminal.hpp"

namespace {

// What reaches the terminal, TERM being `term`, while the console sounds one tone.
std::string terminal_output_of_a_tone(const char* term) {
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return "no pseudo-terminal";
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  std::string out;
  auto drain = [&] {
    char buf[4096];
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  };
  const char* was = std::getenv("TERM");
  const std::string old_term = was ? was : "";
  const std::string locale = std::setlocale(LC_CTYPE, nullptr);  // the start sets the user's
  ::setenv("TERM", term, 1);
  {
    testing_support::FakeClock clock;
    testing_support::RecordingShell shell;
    platform::CursesBackend backend(clock, slave, slave);
    if (backend.start()) {
      platform::Console console(backend, backend, clock, shell);
      drain();
      console.tone(900, 10);
      drain();
      console.shutdown();
    }
  }
  drain();
  if (was) ::setenv("TERM", old_term.c_str(), 1);
  else ::unsetenv("TERM");
  std::setlocale(LC_CTYPE, locale.c_str());
  ::close(slave);
  ::close(master);
  return out;
}

TEST(TerminalTone, TheConsolesToneOnlyWhereTermNamesTheConsole) {
  const struct {
    const char* term;
    bool console_tone;
  } cases[] = {
      {"linux", true},
      {"xterm-256color", false},
      {"no-such-terminal", false},  // falls back to the console's description
      {"dumb", false},              // cannot place the cursor: the same fallback
  };
  for (const auto& c : cases) {
    const std::string out = terminal_output_of_a_tone(c.term);
    EXPECT_EQ(out.find("\033[10;900]") != std::string::npos, c.console_tone) << c.term;
    if (c.console_tone) {
      EXPECT_NE(out.find("\033[10;900]\033[11;549]\a"), std::string::npos) << c.term;
    }
    EXPECT_NE(out.find('\a'), std::string::npos) << c.term << ": no bell";
  }
}

}  // namespace

// A command has the terminal as it was at the start, the console's bell with its own
// frequency and length too, and the tone of a later wait sets them again.
TEST(TerminalTone, ACommandAfterAToneHasTheConsolesOwnBell) {
  testing_support::PtyTerminal t("linux");
  ASSERT_TRUE(t.started());
  testing_support::FakeClock clock;
  platform::PosixShell shell;
  platform::Console console(t.backend(), t.backend(), clock, shell);
  console.tone(900, 10);
  console.run_shell("printf 'the command' > " + t.slave_name());
  console.tone(900, 5);
  const std::string out = t.output();
  const auto command = out.find("the command");
  ASSERT_NE(command, std::string::npos);
  const auto own_bell = out.rfind(platform::rescue::kBellDefaults, command);
  ASSERT_NE(own_bell, std::string::npos) << "the command got the tone's bell";
  EXPECT_LT(out.find("\033[10;900]\033[11;549]\a"), own_bell);
  EXPECT_NE(out.find("\033[10;900]\033[11;274]\a", command), std::string::npos);
}
