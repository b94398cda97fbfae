/*
 * Gives the shared Globals instance, resets it whole, and ends the program by throwing ProgramEnd.
 */
#include "launch/globals.hpp"

namespace sivre {

Globals& G() {
  static Globals globals;
  return globals;
}

void reset_globals() { G() = Globals{}; }

void ENCERRA_PROGRAMA() { throw ProgramEnd{}; }

}  // namespace sivre
