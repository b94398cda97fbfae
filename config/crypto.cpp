#include "config/crypto.hpp"

namespace sivre {

// Placeholder until the scrambling routine is written.
std::string CRIPTOGRAFAR(std::string_view text, std::string_view key) {
  return key.size() < 2 ? std::string() : std::string(text);
}

}  // namespace sivre
