#pragma once
#include <cstdint>
#include <string>

namespace sivre {

// A server file that the presence test does not find: the error naming it, and the end.
void end_unless_on_server(const std::string& W_ARQ_SERVIDOR);

// Brings one executable from the server to `target`: the wait message naming
// W_SIVRECON, the way cleared (a target that stays ends the program before any
// copy), the copy, and its count checked against W_TOTAL_BYTES (a count that
// differs, or 0, ends the program with no target left behind).
void copy_from_server(const std::string& W_SIVRECON, const std::string& W_ARQ_SERVIDOR, const std::string& target,
                      std::int64_t W_TOTAL_BYTES);

}  // namespace sivre
