/*
 * Reads one file's size, date and time from a directory listing, deletes every listed match of a
 * name or mask, and compares two records. DADOS_DO_ARQUIVO fills the records that files_differ
 * compares, and G_APAGAR joins each listed name to a directory prefix.
 */
#include "update/file_data.hpp"

#include "globals/globals.hpp"
#include "platform/base/text.hpp"
#include "platform/files/files.hpp"

namespace sivre {

void DADOS_DO_ARQUIVO(const std::string& W_ARQ, FileRecord& record) {
  for (const auto& entry : platform::fs::list(W_ARQ)) record = FileRecord{entry.size, entry.date, entry.time};
}

void G_APAGAR(std::optional<std::string> WAERQ, std::optional<std::string> WCAMIINHO) {
  if (!WAERQ || platform::is_blank_text(*WAERQ)) return;
  const auto& g = G();
  std::string prefix;
  if (WCAMIINHO) {
    prefix = *WCAMIINHO;
  } else {
    const char sep = g.VLINUX || g.W_BARRA_LINUX_WIN.empty() ? '/' : g.W_BARRA_LINUX_WIN[0];
    // The mask's directory is everything up to its last separator. With '\', "c:\tmp\ver*.svr"
    // gives "c:\tmp\", and a bare mask gives an empty prefix.
    const auto at = WAERQ->rfind(sep);
    if (at != std::string::npos) prefix = WAERQ->substr(0, at + 1);
  }
  for (const auto& entry : platform::fs::list(*WAERQ)) {
    const std::string path = prefix + entry.name;
    if (platform::fs::exists(path)) platform::fs::remove(path);
  }
}

// Missing fields compare equal to each other but differ from filled ones.
bool files_differ(const FileRecord& estacao, const FileRecord& servidor) {
  const auto& [W_TAM_LOCAL, WDATAESTACAO, WHORAESTACAO] = estacao;
  const auto& [W_TAM_SERVIDOR, WDATASERVIDOR, WHORASERVIDOR] = servidor;
  // Sizes as numbers: the same as their decimal texts right-aligned in 14 characters
  // for any size below 10^14 bytes.
  return WDATAESTACAO != WDATASERVIDOR || WHORAESTACAO != WHORASERVIDOR || W_TAM_LOCAL != W_TAM_SERVIDOR;
}

}  // namespace sivre
