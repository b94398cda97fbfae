#include "update/file_data.hpp"

#include "globals/globals.hpp"
#include "platform/base/text.hpp"
#include "platform/files/files.hpp"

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

bool files_differ(const std::optional<platform::Date>& date1, const std::optional<std::string>& time1,
                  const std::optional<std::int64_t>& size1, const std::optional<platform::Date>& date2,
                  const std::optional<std::string>& time2, const std::optional<std::int64_t>& size2) {
  if (date1 != date2) return true;
  if (time1 != time2) return true;
  return size1 != size2;
}

}  // namespace sivre
