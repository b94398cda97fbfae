/*
 * Holds the one program-wide Globals instance, made on first use; reset replaces it whole, and
 * ending throws ProgramEnd.
 */
#include "globals/globals.hpp"

#include <utility>

namespace sivre {

Globals& G() {
  static Globals globals;
  return globals;
}

void reset_globals() { G() = Globals{}; }

void end_program() { throw ProgramEnd{}; }

}  // namespace sivre
