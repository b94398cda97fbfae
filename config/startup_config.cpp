#include "config/startup_config.hpp"

#include "config/config_file.hpp"
#include "config/form.hpp"
#include "globals/globals.hpp"
#include "platform/files/files.hpp"
#include "screen/status.hpp"

namespace sivre {

namespace {
constexpr const char* not_found_text = "Nao Achou o arquivo de Configuracao \"sivre.ini\"";
}  // namespace

bool LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK() {
  auto& g = G();
  g.W_TEM_ARQ_SIVRE_INI = std::string(1, platform::fs::exists(config_file_name) ? 'S' : 'N');

  bool have_file = false;
  if (g.W_TEM_ARQ_SIVRE_INI == "N") {
    G_ERRO(not_found_text);
    // The form's database fields take their widths from these.
    blank_head_fields();
    // What the form wrote is not read back: the record already holds it.
    have_file = CRIA_SIVRE_INI("S") && platform::fs::exists(config_file_name);
  } else {
    // A present file is the configuration, whatever it holds.
    BUSCA_DADOS_SIVRED();
    have_file = true;
  }

  if (!have_file) {
    G_ERRO(not_found_text);
    end_program();
  }
  return true;
}

}  // namespace sivre
