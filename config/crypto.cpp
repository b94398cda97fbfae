#include "config/crypto.hpp"

#include <cstdint>

namespace sivre {

namespace {

std::uint16_t rotr16(std::uint16_t v, unsigned n) {
  n %= 16;
  if (n == 0) return v;
  return static_cast<std::uint16_t>((v >> n) | (v << (16 - n)));
}

std::uint16_t rotl16(std::uint16_t v, unsigned n) {
  n %= 16;
  if (n == 0) return v;
  return static_cast<std::uint16_t>((v << n) | (v >> (16 - n)));
}

}  // namespace

// The bytes mixed into each text byte come from the key and the position only,
// never from the text, so the same call scrambles and unscrambles.
std::string CRIPTOGRAFAR(std::string_view text, std::string_view key) {
  const std::size_t k = key.size();
  if (k < 2) return std::string();

  auto key_byte = [&](std::size_t i) { return static_cast<std::uint8_t>(key[i]); };
  std::uint16_t s = static_cast<std::uint16_t>((key_byte(0) + 256u * key_byte(1)) ^ k);
  std::uint16_t w = 0xAAAA;
  std::size_t j = 0;

  std::string out;
  out.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::uint8_t b = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[i]) ^ key_byte(j));

    const unsigned hi = s >> 8;
    const unsigned lo = (s & 0xFFu) ^ hi;
    std::uint16_t t = static_cast<std::uint16_t>((hi << 8) | lo);
    t = rotr16(t, lo);
    s = static_cast<std::uint16_t>((t ^ w) + 16u);

    for (unsigned m = (s & 0x1Eu) + 2u; m != 0; m -= 2) {
      w = rotr16(w, m - 1);
      // Swap the bytes; the former high byte, now low, is inverted.
      w = static_cast<std::uint16_t>(((w & 0xFFu) << 8) | ((w >> 8) ^ 0xFFu));
      w = static_cast<std::uint16_t>(rotl16(w, 1) ^ 0xAAAAu);
      const unsigned low = w & 0xFFu;
      w = static_cast<std::uint16_t>((w & 0xFF00u) | (((low << 1) | (low >> 7)) & 0xFFu));
    }

    out[i] = static_cast<char>(b ^ static_cast<std::uint8_t>(w & 0xFFu));
    j = (j + 1 == k) ? 0 : j + 1;
  }
  return out;
}

}  // namespace sivre
