#pragma once
#include <string>

namespace sivre {

// The other executables of a station, through staging copies beside them. Each
// works on its own copies of the update globals; G() keeps the main program's.
void ATUALIZA_SIVRED_EXE();
void ATUALIZA_SIVREW_EXE();
// WPAR: the module code "sfis", "siex", "spro" or "sfol".
void ATUALIZA_SIVREFIS_ETC_EXE(const std::string& WPAR);

}  // namespace sivre
