#include "update/update_step.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "build_settings.hpp"
#include "config/crypto.hpp"
#include "globals/globals.hpp"
#include "platform/terminal/console.hpp"
#include "platform/files/files.hpp"
#include "platform/process/shell.hpp"
#include "platform/base/text.hpp"
#include "screen/status.hpp"
#include "update/file_data.hpp"
#include "update/refresh.hpp"

namespace sivre {
namespace {

namespace fs = platform::fs;
using platform::con;

const char* const kMarcador = "__inicio_atualizacao.ini";

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

void normaliza(std::string& dir, const std::string& sep) {
  dir = platform::trim_blanks(dir);
  if (dir.empty() || dir.substr(dir.size() - 1) != sep) dir += sep;
}

// The marker's plain text: the date as eight digits, "__", the time "hh:mm:ss".
std::string texto_do_marcador() {
  const platform::Date hoje = con().clock().today();
  const std::string hora = con().clock().time_of_day();
  char data[16];
  std::snprintf(data, sizeof data, "%04d%02d%02d", hoje.year % 10000, hoje.month % 100, hoje.day % 100);
  return data + std::string("__") + hora;
}

void passos_do_servidor() {
  auto& g = G();
  if (!fs::exists(g.W_ARQ_LOCAL)) {
    G_ERRO("Nao Achou o Arquivo " + quoted(g.W_ARQ_LOCAL) + " para Executar");
    end_program();
  }
  if (!fs::exists("atualiza.exe")) return;
  if (!G_CONF("Existe Versao para Ser Atualizada, Deseja Atualizar")) return;

  if (fs::exists(kMarcador)) fs::remove(kMarcador);
  // Without its marker the run's outcome cannot be told, so the package must stay.
  const bool marcador_gravado =
      fs::write_whole(kMarcador, CRIPTOGRAFAR(texto_do_marcador(), settings::CHAVE_CRIPTOGRAFIA));

  if (g.W_DOS_OU_WINDOWS == "D") {
    // The build refuses tokens that a double-quoted word could not carry as written.
    con().run_shell("atualiza \"" + std::string(settings::CHAVE_ACESSO_BD) + "\"");
  } else if (g.VLINUX) {
    G_ERRO("Somente Atualiza no " + quoted("sivrel"));
  } else {
    G_ERRO("Somente Atualiza no " + quoted("SivreD.exe"));
  }
  con().tone(900, 1);

  if (!marcador_gravado || fs::exists(kMarcador)) {
    G_ERRO("Atualizacao Nao Foi Concluida");
  } else {
    G_APAGAR("atualiza.exe");
    G_APAGAR("bd_ve*.*");
    G_APAGAR("ver*.svr");
  }
}

void passos_da_estacao() {
  auto& g = G();
  std::optional<std::int64_t> W_TAM_LOCAL, W_TAM_SERVIDOR;
  std::optional<platform::Date> WDATAESTACAO, WDATASERVIDOR;
  std::optional<std::string> WHORAESTACAO, WHORASERVIDOR;

  std::string WATUAL;
  if (!fs::exists(g.W_ARQ_LOCAL)) {
    WATUAL = "S";
  } else {
    WATUAL = "N";
    DADOS_DO_ARQUIVO(g.W_ARQ_LOCAL, W_TAM_LOCAL, WDATAESTACAO, WHORAESTACAO);
  }
  const std::string WARQ_SER = fs::exists(g.W_ARQ_SERVIDOR) ? "S" : "N";
  const std::string WDRIVE = g.WLETRAMAPEAMENTO + ":";
  if (WARQ_SER == "N") {
    const std::string W_SERV_DADOS = "\\\\" + g.W_IP_SERVIDOR + g.W_BARRA_LINUX_WIN + g.WCOMPARTILHAMENTO;
    con().run_shell("net use " + platform::shell_quote(WDRIVE) + " " + platform::shell_quote(W_SERV_DADOS) +
                    " >/dev/null");
  }
  if (!fs::exists(g.W_ARQ_SERVIDOR)) {
    G_ERRO("Nao Achou no Servidor " + quoted(g.W_ARQ_SERVIDOR));
    end_program();
  }
  DADOS_DO_ARQUIVO(g.W_ARQ_SERVIDOR, W_TAM_SERVIDOR, WDATASERVIDOR, WHORASERVIDOR);
  g.W_TOTAL_BYTES = W_TAM_SERVIDOR.value_or(0);

  if (WATUAL == "N" &&
      files_differ(WDATAESTACAO, WHORAESTACAO, W_TAM_LOCAL, WDATASERVIDOR, WHORASERVIDOR, W_TAM_SERVIDOR))
    WATUAL = "S";

  if (WATUAL == "S") {
    G_MENS("Espere, Atualizando " + quoted(g.W_SIVRECON));
    con().flush();  // seen while the copy runs
    if (fs::exists(g.W_ARQ_LOCAL)) fs::remove(g.W_ARQ_LOCAL);
    if (fs::exists(g.W_ARQ_LOCAL)) {
      G_ERRO("Nao Conseguiu Atualizar, reinicie o computador e tente novamente");
      end_program();
    }
    const std::int64_t WBYTES = fs::copy(g.W_ARQ_SERVIDOR, g.W_ARQ_LOCAL);
    if (WBYTES != g.W_TOTAL_BYTES || WBYTES == 0) {
      G_ERRO("Erro Ao Copiar o Arquivo " + quoted(g.W_ARQ_SERVIDOR));
      if (fs::exists(g.W_ARQ_LOCAL)) fs::remove(g.W_ARQ_LOCAL);
      end_program();
    }
  }

  ATUALIZA_SIVRED_EXE();
  ATUALIZA_SIVREW_EXE();
  for (const char* modulo : {"sfis", "siex", "spro", "sfol"}) ATUALIZA_SIVREFIS_ETC_EXE(modulo);
}

}  // namespace

void ATUALIZA_SIVRECON_E_SIVREWIN() {
  auto& g = G();
  normaliza(g.WDIRETORIO, g.W_BARRA_LINUX_WIN);
  normaliza(g.WDIR_SERVIDOR, g.W_BARRA_LINUX_WIN);

  if (g.VLINUX) g.W_SIVRECON = "scolinux";
  else if (g.W_DOS_OU_WINDOWS == "D") g.W_SIVRECON = "sivrecon.exe";
  else g.W_SIVRECON = "sivrewin.exe";
  g.W_ARQ_LOCAL = g.WDIRETORIO + g.W_SIVRECON;
  g.W_ARQ_SERVIDOR = g.WLETRAMAPEAMENTO + ":" + g.WDIR_SERVIDOR + g.W_SIVRECON;

  if (g.W_SERVIDOR_OU_ESTACAO == "S") passos_do_servidor();
  else if (g.W_SERVIDOR_OU_ESTACAO == "E") passos_da_estacao();

  G_MENS(" ");
}

}  // namespace sivre
