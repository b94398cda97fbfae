#pragma once
#include <string>

namespace sivre {

// The program's entry: never returns, it ends the program through ENCERRA_PROGRAMA.
[[noreturn]] void MAIN();
void PREPARA_AMBIENTE();

// The launch of the main program, MAIN's last step.
[[noreturn]] void EXECUTA_SIVRE();
// The main program's one argument from the program-wide variables.
std::string MONTA_WPAR13();
// The Windows variant's way of starting a command: hidden, through the command interpreter.
bool MYRUN(const std::string& CCOMANDO, bool W_ESPERA_EXECUTAR);

// Step 2: platform flags from the build settings.
void FIXA_PLATAFORMA();

}  // namespace sivre
