#include "update/file_data.hpp"

#include "launch/globals.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace sivre {

void DADOS_DO_ARQUIVO(const std::string& W_ARQ, std::optional<std::int64_t>& W_TAM,
                      std::optional<platform::Date>& WDATA, std::optional<std::string>& WHORA) {
  for (const auto& entry : platform::fs::list(W_ARQ)) {
    W_TAM = entry.size;
    WDATA = entry.date;
    WHORA = entry.time;
  }
}

void G_APAGAR(std::optional<std::string> WAERQ, std::optional<std::string> WCAMIINHO) {
  if (!WAERQ || platform::is_blank_text(*WAERQ)) return;
  const auto& g = G();
  std::string prefix;
  if (WCAMIINHO) {
    prefix = *WCAMIINHO;
  } else {
    const char sep = g.VLINUX || g.W_BARRA_LINUX_WIN.empty() ? '/' : g.W_BARRA_LINUX_WIN[0];
    const auto at = WAERQ->rfind(sep);
    if (at != std::string::npos) prefix = WAERQ->substr(0, at + 1);
  }
  for (const auto& entry : platform::fs::list(*WAERQ)) {
    const std::string path = prefix + entry.name;
    if (platform::fs::exists(path)) platform::fs::remove(path);
  }
}

bool ARQUIVOS_DIFERENTES(const std::optional<platform::Date>& WDATA1, const std::optional<std::string>& WHORA1,
                         const std::optional<std::int64_t>& W_TAM1, const std::optional<platform::Date>& WDATA2,
                         const std::optional<std::string>& WHORA2, const std::optional<std::int64_t>& W_TAM2) {
  if (WDATA1 != WDATA2) return true;
  if (WHORA1 != WHORA2) return true;
  return W_TAM1 != W_TAM2;
}

}  // namespace sivre
