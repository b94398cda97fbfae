#include "update/version_package.hpp"

#include <array>

#include "build_settings.hpp"
#include "globals/globals.hpp"
#include "platform/terminal/console.hpp"
#include "platform/files/files.hpp"
#include "platform/terminal/message_box.hpp"
#include "platform/process/shell.hpp"

namespace sivre {
namespace {

namespace fs = platform::fs;
using platform::con;
using platform::message_box;

const std::string kDescricao = "sivretual.ini";
// Brought by a package whose updater removes it once the update went well.
const std::string kMarcador = "sivreatual.ini";

// The archive's name as one literal word; a name that begins with "-" would read
// as an option to the unpacker, so it goes as the same file through "./".
std::string palavra_do_arquivo(const std::string& nome) {
  return platform::shell_quote(!nome.empty() && nome.front() == '-' ? "./" + nome : nome);
}

// Unpacks the archive and runs the updater it holds, with the screen put back afterwards.
void run_package(const std::string& W_VE79790_DOS, bool& marcador_trazido) {
  const bool vlinux = G().VLINUX;
  const std::string atualizador = vlinux ? "atulinux" : "atualiza.exe";

  const platform::SavedRegion tela = con().save_all();
  // An updater left by an earlier package must not pass for this one's.
  if (fs::exists(atualizador)) fs::remove(atualizador);
  if (!vlinux) message_box("usar winzip");
  con().run_shell((vlinux ? "unzip " : "7z e ") + palavra_do_arquivo(W_VE79790_DOS));
  if (fs::exists(kMarcador)) marcador_trazido = true;
  if (fs::exists(atualizador)) {
    con().run_shell((vlinux ? "./atulinux" : "atualiza.exe") + std::string(" \"") +
                    std::string(settings::CHAVE_ACESSO_ATULINUX) + "\"");
  } else {
    message_box(vlinux ? "Nao Gerou o Arquivo \"atulinux\"" : "Nao Gerou o Arquivo \"atualiza.exe\"");
  }
  con().restore_all(tela);
}

// Steps from the lock to the run; returning early goes on to the clean-up.
void take_package(std::array<std::string, 4>& nomes, bool& marcador_trazido) {
  if (!station_lock()()) return;
  message_box("obter do arquivo criptografado w_ve79790_dos w_ver79790_svr w_atualiza_exe ");
  // Description files are plain text: the names go to the reader as stored.
  const std::string texto = fs::read_whole(kDescricao);
  if (!OBTER_CAMPOS_SIVREATUAL(texto, nomes[0], nomes[1], nomes[2], nomes[3])) return;
  if (!fs::exists(nomes[0])) {
    message_box("Nao Achou o Arquivo " + nomes[0]);
    return;
  }
  run_package(nomes[0], marcador_trazido);
}

}  // namespace

StationLock& station_lock() {
  static StationLock lock = &TRAVAR_ARQ_USUARIO_ESTACOES;
  return lock;
}

bool TRAVAR_ARQ_USUARIO_ESTACOES() {
  message_box("travar arquivo de usuarios e estacoes");
  return true;
}

bool OBTER_CAMPOS_SIVREATUAL(const std::string& W_SIVRETUAL_INI, std::string& W_VE79790_DOS,
                             std::string& W_VER79790_SVR, std::string& W_ATUALIZA_EXE, std::string& W_SIVRE_VER) {
  std::string* nomes[] = {&W_VE79790_DOS, &W_VER79790_SVR, &W_ATUALIZA_EXE, &W_SIVRE_VER};
  for (auto* nome : nomes) nome->clear();
  std::size_t atual = 0;  // 4 and beyond: past the fourth name, dropped
  std::size_t pos = 0;
  while (pos < W_SIVRETUAL_INI.size()) {
    if (W_SIVRETUAL_INI.compare(pos, 2, "//") == 0) {
      ++atual;
      pos += 2;
    } else {
      if (atual < 4) *nomes[atual] += W_SIVRETUAL_INI[pos];
      ++pos;
    }
  }
  // Four names reached: a description of the package's shape, empty names and all.
  return atual >= 3;
}

void FAZ_ATUALIZACAO_DE_VERSAO() {
  message_box("em atulinux/atuliza.exe se atualizar ok, apagar ferase(\"sivreatual.ini\")");
  if (!fs::exists(kDescricao)) return;

  bool marcador_trazido = fs::exists(kMarcador);
  std::array<std::string, 4> nomes;
  take_package(nomes, marcador_trazido);

  // Clean-up, only once the update has completed; until then the package stays whole.
  const bool concluida = marcador_trazido ? !fs::exists(kMarcador) : !fs::exists(kDescricao);
  if (!concluida) return;
  for (const auto& nome : nomes) {
    if (fs::exists(nome)) fs::remove(nome);
  }
}

}  // namespace sivre
