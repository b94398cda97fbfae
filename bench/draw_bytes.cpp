// Draws one full 80x25 screen of the kind the program shows (a frame, texts in
// several colours, a status row), then runs a shell command that prints a
// marker, so the caller can count the bytes of the first draw and of the redraw.
#include "platform/base/clock.hpp"
#include "platform/process/shell.hpp"
#include "platform/terminal/console.hpp"
#include "platform/terminal/curses_backend.hpp"

int main() {
  platform::SystemClock clock;
  platform::PosixShell shell;
  platform::CursesBackend terminal(clock);
  if (!terminal.start()) return 1;
  platform::Console con(terminal, terminal, clock, shell);
  con.set_colour("w+/b,w+/3");
  con.clear(0, 0, 23, 79);
  con.box(1, 0, 23, 79, 1);
  con.box(3, 1, 3, 78, 1);
  con.write_at(2, 2, "SIVRE      ");
  con.write_at(2, 24, "Sivre - Modulo Chamador Sivre");
  for (int r = 4; r <= 22; ++r) {
    con.write_at(r, 5, "Campo de exemplo numero....:");
    con.set_pos(r, 34);
    con.write("valor do campo " + std::to_string(r), "w+/3");
  }
  con.set_colour("w+/3");
  con.write_at(24, 0, std::string(80, ' '));
  con.write_at(24, 18, "ESC-Volta       Alt_F-Ajuda       F2-Tabelas");
  con.set_pos(9, 33);
  con.run_shell("printf '\\001MARK\\001'");
  con.shutdown();
  return 0;
}
