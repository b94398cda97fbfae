#pragma once
#include <string>
#include <string_view>

namespace sivre {

// Keyed scrambling of bytes; its own inverse. Empty for a key of fewer than 2 bytes.
std::string CRIPTOGRAFAR(std::string_view text, std::string_view key);

}  // namespace sivre
