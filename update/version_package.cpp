#include "update/version_package.hpp"

#include <array>

#include "build_settings.hpp"
#include "globals/globals.hpp"
#include "platform/files/files.hpp"
#include "platform/process/shell.hpp"
#include "platform/terminal/console.hpp"
#include "platform/terminal/message_box.hpp"

namespace sivre {
namespace {

namespace fs = platform::fs;
using platform::con;
using platform::message_box;

const std::string kDescription = "sivretual.ini";
// Brought by a package whose updater removes it once the update went well.
const std::string kCompletionMarker = "sivreatual.ini";

// The archive's name as one literal word; a name that begins with "-" would read
// as an option to the unpacker, so it goes as the same file through "./".
std::string archive_word(const std::string& name) {
  return platform::shell_quote(!name.empty() && name.front() == '-' ? "./" + name : name);
}

// The whole screen, saved at once and put back however the scope is left.
class WholeScreenKept {
 public:
  WholeScreenKept() : saved_(con().save_all()) {}
  ~WholeScreenKept() { con().restore_all(saved_); }
  WholeScreenKept(const WholeScreenKept&) = delete;
  WholeScreenKept& operator=(const WholeScreenKept&) = delete;

 private:
  platform::SavedRegion saved_;
};

// Unpacks the archive and runs the updater it holds, with the screen put back afterwards.
void run_package(const std::string& W_VE79790_DOS, bool& marker_brought) {
  const bool vlinux = G().VLINUX;
  const std::string updater = vlinux ? "atulinux" : "atualiza.exe";

  const WholeScreenKept screen;
  // An updater left by an earlier package must not pass for this one's.
  if (fs::exists(updater)) fs::remove(updater);
  if (!vlinux) message_box("usar winzip");
  con().run_shell((vlinux ? "unzip " : "7z e ") + archive_word(W_VE79790_DOS));
  if (fs::exists(kCompletionMarker)) marker_brought = true;
  if (fs::exists(updater)) {
    con().run_shell((vlinux ? "./atulinux" : "atualiza.exe") + std::string(" \"") +
                    std::string(settings::CHAVE_ACESSO_ATULINUX) + "\"");
  } else {
    message_box(vlinux ? "Nao Gerou o Arquivo \"atulinux\"" : "Nao Gerou o Arquivo \"atualiza.exe\"");
  }
}

// Steps from the lock to the run; returning early goes on to the clean-up.
void take_package(std::array<std::string, 4>& names, bool& marker_brought) {
  if (!station_lock().lock()) return;
  message_box("obter do arquivo criptografado w_ve79790_dos w_ver79790_svr w_atualiza_exe ");
  // Description files are plain text: the names go to the reader as stored.
  const std::string description = fs::read_whole(kDescription);
  if (!OBTER_CAMPOS_SIVREATUAL(description, names[0], names[1], names[2], names[3])) return;
  if (!fs::exists(names[0])) {
    message_box("Nao Achou o Arquivo " + names[0]);
    return;
  }
  run_package(names[0], marker_brought);
}

StationLock* installed_lock = nullptr;

}  // namespace

StationLock& station_lock() {
  static StationLock default_lock;
  return installed_lock ? *installed_lock : default_lock;
}

void install_station_lock(StationLock* lock) { installed_lock = lock; }

bool TRAVAR_ARQ_USUARIO_ESTACOES() {
  message_box("travar arquivo de usuarios e estacoes");
  return true;
}

bool OBTER_CAMPOS_SIVREATUAL(const std::string& W_SIVRETUAL_INI, std::string& W_VE79790_DOS,
                             std::string& W_VER79790_SVR, std::string& W_ATUALIZA_EXE, std::string& W_SIVRE_VER) {
  std::string* names[] = {&W_VE79790_DOS, &W_VER79790_SVR, &W_ATUALIZA_EXE, &W_SIVRE_VER};
  for (auto* name : names) name->clear();
  std::size_t current = 0;  // 4 and beyond: past the fourth name, dropped
  std::size_t pos = 0;
  while (pos < W_SIVRETUAL_INI.size()) {
    if (W_SIVRETUAL_INI.compare(pos, 2, "//") == 0) {
      ++current;
      pos += 2;
    } else {
      if (current < 4) *names[current] += W_SIVRETUAL_INI[pos];
      ++pos;
    }
  }
  // Four names reached: a description of the package's shape, empty names and all.
  return current >= 3;
}

void FAZ_ATUALIZACAO_DE_VERSAO() {
  message_box("em atulinux/atuliza.exe se atualizar ok, apagar ferase(\"sivreatual.ini\")");
  if (!fs::exists(kDescription)) return;

  bool marker_brought = fs::exists(kCompletionMarker);
  std::array<std::string, 4> names;
  take_package(names, marker_brought);

  // Clean-up, only once the update has completed; until then the package stays whole.
  const bool completed = marker_brought ? !fs::exists(kCompletionMarker) : !fs::exists(kDescription);
  if (!completed) return;
  for (const auto& name : names) {
    if (fs::exists(name)) fs::remove(name);
  }
}

}  // namespace sivre
