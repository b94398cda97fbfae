#include "config/startup_config.hpp"

#include "config/config_file.hpp"
#include "config/form.hpp"
#include "config/startup_config_seam.hpp"
#include "globals/globals.hpp"
#include "platform/files/files.hpp"
#include "screen/status.hpp"

namespace sivre {

namespace startup_config_seam {

std::function<bool(std::string_view)> form = CRIA_SIVRE_INI;
std::function<void(std::string_view)> error = G_ERRO;

void reset() {
  form = CRIA_SIVRE_INI;
  error = G_ERRO;
}

}  // namespace startup_config_seam

namespace {
constexpr const char* ARQUIVO = "sivre.ini";
constexpr const char* not_found_text = "Nao Achou o arquivo de Configuracao \"sivre.ini\"";
}  // namespace

bool LER_ARQ_CRIPTOGRAFADO_E_ESTACAO_OK() {
  auto& g = G();
  g.W_TEM_ARQ_SIVRE_INI = std::string(1, platform::fs::exists(ARQUIVO) ? 'S' : 'N');

  bool tem_arquivo = false;
  if (g.W_TEM_ARQ_SIVRE_INI == "N") {
    startup_config_seam::error(not_found_text);
    // The form's database fields take their widths from these.
    g.W_TIPO_BD = std::string(1, ' ');
    g.W_USER_ROOT_BD = std::string(20, ' ');
    g.W_SENHA_ROOT_BD = std::string(20, ' ');
    g.W_DATABASE_BD = std::string(20, ' ');
    g.W_IP_BANCO_DADOS = std::string(120, ' ');
    // What the form wrote is not read back: the record already holds it.
    tem_arquivo = startup_config_seam::form("S") && platform::fs::exists(ARQUIVO);
  } else {
    // A present file is the configuration, whatever it holds.
    BUSCA_DADOS_SIVRED();
    tem_arquivo = true;
  }

  if (!tem_arquivo) {
    startup_config_seam::error(not_found_text);
    end_program();
  }
  return true;
}

}  // namespace sivre
