#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/clock.hpp"

namespace sivre {

// A file-date record is held as three places: size, local modification date and
// its "hh:mm:ss" time. They start without values and are filled all together.

// Fills the record from the listing of W_ARQ (the last entry wins for a mask);
// a path that lists nothing leaves all three as they were.
void DADOS_DO_ARQUIVO(const std::string& W_ARQ, std::optional<std::int64_t>& W_TAM,
                      std::optional<platform::Date>& WDATA, std::optional<std::string>& WHORA);

// Deletes every file that matches the name or mask. Without WCAMIINHO the names
// are deleted in the directory that the mask names; with it, under that prefix.
void G_APAGAR(std::optional<std::string> WAERQ = std::nullopt,
              std::optional<std::string> WCAMIINHO = std::nullopt);

// The difference test of two records: dates, then times, then sizes; any difference counts.
bool files_differ(const std::optional<platform::Date>& date1, const std::optional<std::string>& time1,
                  const std::optional<std::int64_t>& size1, const std::optional<platform::Date>& date2,
                  const std::optional<std::string>& time2, const std::optional<std::int64_t>& size2);

}  // namespace sivre
