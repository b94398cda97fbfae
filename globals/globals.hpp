#pragma once
#include <cstdint>
#include <string>

namespace sivre {

// Every program-wide variable, under its own name. There is one instance; routines
// that need copies of their own (the refresh routines, the form's edit copies) use locals.
struct Globals {
  // Configuration record.
  std::string W_SERVIDOR_OU_ESTACAO;
  std::string W_IP_SERVIDOR;
  std::string WLETRAMAPEAMENTO;
  std::string WMANTERMAPEAMENTO;
  std::string WCOMPARTILHAMENTO;
  std::string WDIRETORIO;
  std::string WDIR_SERVIDOR;
  std::string W_TIPO_BD;
  std::string W_IP_BANCO_DADOS;
  std::string W_USER_ROOT_BD;
  std::string W_SENHA_ROOT_BD;
  std::string W_DATABASE_BD;
  // Carried values: the first three values of the file's list, passed to the main
  // program untouched. Their three names are ours; no other program uses them.
  std::string W_VALOR_LEVADO_1;
  std::string W_VALOR_LEVADO_2;
  std::string W_VALOR_LEVADO_3;

  // Platform flags.
  bool VLINUX = false;
  std::string W_DOS_OU_WINDOWS;
  std::string W_BARRA_LINUX_WIN;
  std::string V_DBF_OU_BD;

  // Colour set.
  std::string VCOR_PADRAO;
  std::string VCOR_MENU;
  std::string VCOR_FMENU;
  std::string VCOR_STATUS;

  // Update globals: after the update step they describe the main program.
  std::string W_SIVRECON;
  std::string W_ARQ_LOCAL;
  std::string W_ARQ_SERVIDOR;
  std::int64_t W_TOTAL_BYTES = 0;

  std::string W_TEM_ARQ_SIVRE_INI;
  std::string WPAR13;
  std::string WCOMANDO;
};

Globals& G();
// Back to the state before the start-up's first step (tests use it between cases).
void reset_globals();

// The edition flag's DBF value: the other edition's tag, no database head and no database rows.
inline bool dbf_edition() { return G().V_DBF_OU_BD == "D"; }

// Thrown by end_program; only main() catches it.
struct ProgramEnd {};

// The end of the program: no further step of any running routine is carried out.
[[noreturn]] void end_program();

}  // namespace sivre
