#pragma once
// What the tests of the update share: the file fixtures and the end of the program.
#include "globals/globals.hpp"
#include "support/file_fixtures.hpp"
#include "support/temp_dir.hpp"
#include "support/test_console.hpp"

namespace update_testing {

using namespace testing_support;

// Runs a routine; true when it ended the program.
template <typename F>
bool ends_program(F&& routine) {
  try {
    routine();
  } catch (const sivre::ProgramEnd&) {
    return true;
  }
  return false;
}

}  // namespace update_testing
