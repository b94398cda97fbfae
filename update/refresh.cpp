/*
 * Refreshes one executable of the family from the server. The local and server records are
 * compared, and a differing or missing local copy is fetched to the staging name. For a module,
 * the staging copy is then swapped into place through its old name. Modules absent on the server
 * are skipped quietly, while for the others a missing server file ends the program. Staging copies
 * of non-module members are left beside the file.
 */
#include "update/refresh.hpp"

#include <cstdint>

#include "globals/globals.hpp"
#include "platform/base/text.hpp"
#include "platform/files/files.hpp"
#include "screen/status.hpp"
#include "update/file_data.hpp"
#include "update/server_copy.hpp"

namespace sivre {
namespace {

namespace fs = platform::fs;
using platform::quoted;

// One executable of the family: its names and how the routine treats it.
struct Member {
  std::string file, staging, old;  // old empty: no exchange
  bool server_without_drive = false;  // looked up at WDIR_SERVIDOR directly
};

void rename_error(const std::string& from, const std::string& to) {
  G_ERRO("Erro Ao Renomear o Arquivo " + quoted(from) + " para " + to);
}

void refresh(const Member& m) {
  const auto& g = G();
  const bool module = !m.old.empty();
  // Own working copies of the update globals.
  const std::string W_SIVRECON = m.file;
  const std::string W_ARQ_LOCAL = g.WDIRETORIO + W_SIVRECON;
  const std::string W_ARQ_SERVIDOR = m.server_without_drive ? g.WDIR_SERVIDOR + W_SIVRECON
                                                            : g.WLETRAMAPEAMENTO + ":" + g.WDIR_SERVIDOR + W_SIVRECON;
  const std::string W_ARQ_NOVO_LOCAL = g.WDIRETORIO + m.staging;
  const std::string W_ARQ_OLD_LOCAL = module ? g.WDIRETORIO + m.old : std::string();
  std::int64_t W_TOTAL_BYTES = 0;
  FileRecord local, server;
  std::string WATUAL = "N";

  auto read_server_record = [&] {
    DADOS_DO_ARQUIVO(W_ARQ_SERVIDOR, server);
    // A server record without a size gives 0, and copy_from_server ends the program on a count of
    // 0.
    W_TOTAL_BYTES = server.W_TAM.value_or(0);
  };

  if (module) {
    // A module that the server lacks is no error: the message line is cleared and nothing changes.
    const std::string WCONTINUA = fs::exists(W_ARQ_SERVIDOR) ? "S" : "N";
    if (WCONTINUA == "N") {
      G_MENS(" ");
      return;
    }
    read_server_record();
    if (fs::exists(W_ARQ_LOCAL)) {
      DADOS_DO_ARQUIVO(W_ARQ_LOCAL, local);
      if (files_differ(local, server)) WATUAL = "S";
    } else {
      WATUAL = "S";
    }
  } else {
    const bool local_found = fs::exists(W_ARQ_LOCAL);
    if (local_found) DADOS_DO_ARQUIVO(W_ARQ_LOCAL, local);
    else WATUAL = "S";
    end_unless_on_server(W_ARQ_SERVIDOR);
    read_server_record();
    if (local_found && files_differ(local, server)) WATUAL = "S";
  }

  if (WATUAL == "S") {
    copy_from_server(W_SIVRECON, W_ARQ_SERVIDOR, W_ARQ_NOVO_LOCAL, W_TOTAL_BYTES);
    if (module) {
      if (fs::exists(W_ARQ_LOCAL)) {
        // The swap renames local to old, then staging to local, then removes old. If the second
        // rename fails, the old copy is renamed back so the name still holds the previous program.
        // If the first fails, the staging copy stays.
        if (fs::rename(W_ARQ_LOCAL, W_ARQ_OLD_LOCAL)) {
          if (fs::rename(W_ARQ_NOVO_LOCAL, W_ARQ_LOCAL)) {
            fs::remove(W_ARQ_OLD_LOCAL);
          } else {
            rename_error(W_ARQ_NOVO_LOCAL, W_ARQ_LOCAL);
            fs::rename(W_ARQ_OLD_LOCAL, W_ARQ_LOCAL);
          }
        } else {
          rename_error(W_ARQ_LOCAL, W_ARQ_OLD_LOCAL);
        }
      } else if (!fs::rename(W_ARQ_NOVO_LOCAL, W_ARQ_LOCAL)) {
        rename_error(W_ARQ_NOVO_LOCAL, W_ARQ_LOCAL);
      }
    }
  }
  G_MENS(" ");
}

}  // namespace

void ATUALIZA_SIVRED_EXE() {
  const bool linux_build = G().VLINUX;
  refresh(Member{linux_build ? "sivrel" : "sivred.exe", linux_build ? "sivrel_novo" : "sivred_novo.exe", "",
                 linux_build});
}

void ATUALIZA_SIVREW_EXE() { refresh(Member{"sivrew.exe", "sivrew_novo.exe", "", false}); }

void ATUALIZA_SIVREFIS_ETC_EXE(const std::string& WPAR) {
  // For example, "siex" gives sivreiex.exe, sivreiex_novo.exe and sivreiex_old.exe, and any other
  // code refreshes nothing.
  const char* stem = WPAR == "sfis" ? "sivrefis" : WPAR == "siex" ? "sivreiex" : WPAR == "spro" ? "sivrepro"
                   : WPAR == "sfol" ? "sivrefol" : nullptr;
  if (!stem) return;  // only the four module codes are ever passed
  const std::string name = stem;
  refresh(Member{name + ".exe", name + "_novo.exe", name + "_old.exe", false});
}

}  // namespace sivre
