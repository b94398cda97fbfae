#include "globals/globals.hpp"
#include "launch/startup.hpp"
#include "platform/base/clock.hpp"
#include "platform/process/shell.hpp"
#include "platform/terminal/console.hpp"
#include "platform/terminal/curses_backend.hpp"

// The command line is handed to MAIN's world unread: the program takes its
// configuration only from its file and its form.
int main() {
  platform::SystemClock clock;
  platform::PosixShell shell;
  platform::CursesBackend terminal(clock);
  platform::NullBackend no_terminal;
  const bool have_terminal = terminal.start();
  platform::Backend& backend = have_terminal ? static_cast<platform::Backend&>(terminal) : no_terminal;
  platform::Console console(backend, terminal, clock, shell);
  platform::install_console(&console);
  try {
    sivre::MAIN();
  } catch (const sivre::ProgramEnd&) {
  }
  console.shutdown();
  return 0;
}
