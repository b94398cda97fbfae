#include "globals/globals.hpp"

#include <utility>

namespace sivre {

Globals& G() {
  static Globals globals;
  return globals;
}

void reset_globals() { G() = Globals{}; }

void end_program(std::string last_line) { throw ProgramEnd{std::move(last_line)}; }

}  // namespace sivre
