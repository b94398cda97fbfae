#include "globals/globals.hpp"

namespace sivre {

Globals& G() {
  static Globals globals;
  return globals;
}

void reset_globals() { G() = Globals{}; }

void end_program() { throw ProgramEnd{}; }

}  // namespace sivre
