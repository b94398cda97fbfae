#include "config/config_file.hpp"

namespace sivre {

// Placeholders until the configuration file is written.
std::string MONTA_TEXTO_SIVRE_INI() { return std::string(); }
bool GRAVA_SIVRE_INI() { return false; }
void BUSCA_DADOS_SIVRED() {}
bool CABE_NA_LISTA(std::string_view) { return true; }
bool CABE_NO_CABECALHO(std::string_view, std::size_t) { return true; }

}  // namespace sivre
