#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/clock.hpp"

namespace sivre {

// A file-date record: size, local modification date and its "hh:mm:ss" time.
// It starts without values and is filled all together.
struct FileRecord {
  std::optional<std::int64_t> W_TAM;
  std::optional<platform::Date> WDATA;
  std::optional<std::string> WHORA;
};

// Fills W_TAM, WDATA and WHORA of the record from the listing of W_ARQ (the last
// entry wins for a mask); a path that lists nothing leaves the record as it was.
void DADOS_DO_ARQUIVO(const std::string& W_ARQ, FileRecord& record);

// Deletes every file that matches the name or mask. Without WCAMIINHO the names
// are deleted in the directory that the mask names; with it, under that prefix.
void G_APAGAR(std::optional<std::string> WAERQ = std::nullopt,
              std::optional<std::string> WCAMIINHO = std::nullopt);

// The difference test of the local and the server copy's records: dates, then
// times, then sizes; any difference counts, whichever copy is newer.
bool files_differ(const FileRecord& estacao, const FileRecord& servidor);

}  // namespace sivre
