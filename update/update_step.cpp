/*
 * Runs the start-up update step. Directories are normalised, the main program's name is picked by
 * platform, and its local and server paths are stored in G() before the server or station branch
 * runs. A server runs a waiting updater with the user's consent and deletes the package only when
 * the start marker was written and is gone after the run. A station maps the share if needed,
 * replaces the main program when its record differs, then refreshes the companion executables.
 */
#include "update/update_step.hpp"

#include <cstdint>
#include <cstdio>
#include <string>

#include "build_settings.hpp"
#include "config/crypto.hpp"
#include "globals/globals.hpp"
#include "platform/base/text.hpp"
#include "platform/files/files.hpp"
#include "platform/process/shell.hpp"
#include "platform/terminal/console.hpp"
#include "screen/status.hpp"
#include "update/file_data.hpp"
#include "update/refresh.hpp"
#include "update/server_copy.hpp"

namespace sivre {
namespace {

namespace fs = platform::fs;
using platform::con;
using platform::quoted;

const char* const kStartMarker = "__inicio_atualizacao.ini";

void normalise(std::string& dir, const std::string& separator) {
  dir = platform::trim_blanks(dir);
  // After trimming, a missing trailing separator is added: "/srv" becomes "/srv/", and an empty
  // directory becomes "/".
  if (dir.empty() || dir.substr(dir.size() - 1) != separator) dir += separator;
}

// The marker's plain text: the date as eight digits, "__", the time "hh:mm:ss".
std::string marker_text() {
  const platform::Date today = con().clock().today();
  const std::string time = con().clock().time_of_day();
  char date[16];
  // The modulo bounds each field to its printed width, so the text fits the buffer.
  std::snprintf(date, sizeof date, "%04d%02d%02d", today.year % 10000, today.month % 100, today.day % 100);
  return date + std::string("__") + time;
}

void server_steps() {
  auto& g = G();
  if (!fs::exists(g.W_ARQ_LOCAL)) {
    G_ERRO("Nao Achou o Arquivo " + quoted(g.W_ARQ_LOCAL) + " para Executar");
    end_program();
  }
  if (!fs::exists("atualiza.exe")) return;
  if (!G_CONF("Existe Versao para Ser Atualizada, Deseja Atualizar")) return;

  if (fs::exists(kStartMarker)) fs::remove(kStartMarker);
  // Without its marker the run's outcome cannot be told, so the package must stay.
  const bool marker_written =
      fs::write_whole(kStartMarker, CRIPTOGRAFAR(marker_text(), settings::CHAVE_CRIPTOGRAFIA));

  // Only the DOS mode runs the updater. The others just report, so the marker stays and the run is
  // reported below as not concluded.
  if (g.W_DOS_OU_WINDOWS == "D") {
    // The build refuses tokens that a double-quoted word could not carry as written.
    con().run_shell("atualiza \"" + std::string(settings::CHAVE_ACESSO_BD) + "\"");
  } else if (g.VLINUX) {
    G_ERRO("Somente Atualiza no " + quoted("sivrel"));
  } else {
    G_ERRO("Somente Atualiza no " + quoted("SivreD.exe"));
  }
  con().tone(900, 1);

  if (!marker_written || fs::exists(kStartMarker)) {
    G_ERRO("Atualizacao Nao Foi Concluida");
  } else {
    // The masks carry no separator, so matches are deleted in the current directory.
    G_APAGAR("atualiza.exe");
    G_APAGAR("bd_ve*.*");
    G_APAGAR("ver*.svr");
  }
}

void station_steps() {
  auto& g = G();
  FileRecord local, server;

  std::string WATUAL;
  if (!fs::exists(g.W_ARQ_LOCAL)) {
    WATUAL = "S";
  } else {
    WATUAL = "N";
    DADOS_DO_ARQUIVO(g.W_ARQ_LOCAL, local);
  }
  const std::string WARQ_SER = fs::exists(g.W_ARQ_SERVIDOR) ? "S" : "N";
  const std::string WDRIVE = g.WLETRAMAPEAMENTO + ":";
  // The share is mapped only when the server file is not visible, and end_unless_on_server then
  // checks again.
  if (WARQ_SER == "N") {
    const std::string W_SERV_DADOS = "\\\\" + g.W_IP_SERVIDOR + g.W_BARRA_LINUX_WIN + g.WCOMPARTILHAMENTO;
    con().run_shell("net use " + platform::shell_quote(WDRIVE) + " " + platform::shell_quote(W_SERV_DADOS) +
                    " >/dev/null");
  }
  end_unless_on_server(g.W_ARQ_SERVIDOR);
  DADOS_DO_ARQUIVO(g.W_ARQ_SERVIDOR, server);
  g.W_TOTAL_BYTES = server.W_TAM.value_or(0);

  if (WATUAL == "N" && files_differ(local, server)) WATUAL = "S";

  // The main program has no staging copy: the new one takes the local file's place.
  if (WATUAL == "S") copy_from_server(g.W_SIVRECON, g.W_ARQ_SERVIDOR, g.W_ARQ_LOCAL, g.W_TOTAL_BYTES);

  // The companions are refreshed whether or not the main program changed, in this fixed order.
  ATUALIZA_SIVRED_EXE();
  ATUALIZA_SIVREW_EXE();
  for (const char* module : {"sfis", "siex", "spro", "sfol"}) ATUALIZA_SIVREFIS_ETC_EXE(module);
}

}  // namespace

void ATUALIZA_SIVRECON_E_SIVREWIN() {
  auto& g = G();
  normalise(g.WDIRETORIO, g.W_BARRA_LINUX_WIN);
  normalise(g.WDIR_SERVIDOR, g.W_BARRA_LINUX_WIN);

  if (g.VLINUX) g.W_SIVRECON = "scolinux";
  else if (g.W_DOS_OU_WINDOWS == "D") g.W_SIVRECON = "sivrecon.exe";
  else g.W_SIVRECON = "sivrewin.exe";
  g.W_ARQ_LOCAL = g.WDIRETORIO + g.W_SIVRECON;
  g.W_ARQ_SERVIDOR = g.WLETRAMAPEAMENTO + ":" + g.WDIR_SERVIDOR + g.W_SIVRECON;

  // Any other role skips both branches and only clears the message line.
  if (g.W_SERVIDOR_OU_ESTACAO == "S") server_steps();
  else if (g.W_SERVIDOR_OU_ESTACAO == "E") station_steps();

  G_MENS(" ");
}

}  // namespace sivre
