#pragma once
#include <string>

namespace sivre {

// The program's entry: never returns, it ends the program through end_program.
[[noreturn]] void MAIN();
void PREPARA_AMBIENTE();

// The launch of the main program, MAIN's last step.
[[noreturn]] void launch_main_program();
// The main program's one argument from the program-wide variables.
std::string main_program_argument();
// The Windows variant's way of starting a command: hidden, through the command interpreter.
bool MYRUN(const std::string& CCOMANDO, bool W_ESPERA_EXECUTAR);

// The platform flags from the build settings, fixed once at the start.
void set_platform_flags();
// The colour set every screen routine selects its colours from.
void set_colour_set();

}  // namespace sivre
