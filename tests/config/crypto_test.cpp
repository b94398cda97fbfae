/*
 * Tests CRIPTOGRAFAR from outside: fixed key, input and output vectors checked in both directions,
 * then the function undoing itself with the length kept over many random keys and texts. Further
 * tests check that each result byte depends only on its position and the key, and that keys
 * shorter than two bytes give the empty text. Hex and counting helpers build the inputs.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "build_settings.hpp"
#include "config/crypto.hpp"

using sivre::CRIPTOGRAFAR;

namespace {

// Takes two hex digits per byte and skips spaces, so "8c ee" gives the bytes 0x8c and 0xee.
std::string from_hex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

// For n = 20 this gives the bytes 0 through 19.
std::string counting_up(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(i);
  return s;
}

struct Vector {
  std::string key;
  std::string input;
  std::string output_hex;
};

// Computed by a separate implementation; a wrong rotation, round or key step changes them.
TEST(Criptografar, MatchesKnownVectors) {
  const std::vector<Vector> vectors = {
      {"ab", from_hex("00 1a 00 1a ff"), "8c ee 2c 4f 7b"},
      {"0123456789ABCDE", counting_up(20), "9a 7e 09 8b b5 93 9e 35 20 12 fb 62 51 12 18 1f 03 16 62 79"},
      {"Chave-de-teste1", "-SIVRE=P", "75 f0 61 03 9e fb 6f 1f"},
      {"Chave-de-teste1", "20261216__09:07:05", "6a 93 1a 63 fd 8c 63 79 c7 57 b8 eb 1c 7d ed 94 2f 56"},
  };
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.key);
    EXPECT_EQ(CRIPTOGRAFAR(v.input, v.key), from_hex(v.output_hex));
    // Applying the function to the expected output must give the input back, since it is its own
    // inverse.
    EXPECT_EQ(CRIPTOGRAFAR(from_hex(v.output_hex), v.key), v.input);
  }
}

TEST(Criptografar, IsItsOwnInverseAndKeepsTheLength) {
  // A fixed seed makes every run draw the same random keys and texts.
  std::mt19937 rng(20261216);
  std::vector<std::string> keys = {std::string(settings::CHAVE_CRIPTOGRAFIA), "ab", std::string("\0\0", 2),
                                   std::string("\xff\x1a\x00", 3), std::string(255, '\xff')};
  for (int i = 0; i < 20; ++i) {
    // Key lengths run from 2 to 41, so no random key falls into the short-key case.
    std::string k(2 + rng() % 40, '\0');
    for (auto& c : k) c = static_cast<char>(rng());
    keys.push_back(k);
  }
  std::vector<std::string> texts = {"", std::string(1, '\0'), std::string(1, '\x1a'), std::string(300, '\0'),
                                    std::string("\x1a\r\n\0\xff", 5)};
  for (int i = 0; i < 40; ++i) {
    std::string t(rng() % 700, '\0');
    for (auto& c : t) c = static_cast<char>(rng());
    texts.push_back(t);
  }
  for (const auto& k : keys) {
    for (const auto& t : texts) {
      const std::string once = CRIPTOGRAFAR(t, k);
      ASSERT_EQ(once.size(), t.size());
      ASSERT_EQ(CRIPTOGRAFAR(once, k), t);
    }
  }
}

// The mixed-in bytes depend on position, not on the text: a change in one
// byte changes only that byte of the result.
TEST(Criptografar, EachByteDependsOnlyOnItsPositionAndTheKey) {
  const std::string_view key = settings::CHAVE_CRIPTOGRAFIA;
  std::string text(64, 'a');
  const std::string base = CRIPTOGRAFAR(text, key);
  text[30] = 'b';
  const std::string changed = CRIPTOGRAFAR(text, key);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Same key and position give the same mixed-in byte, so the two results differ by exactly 'a'
    // ^ 'b'.
    if (i == 30) EXPECT_EQ(static_cast<unsigned char>(changed[i] ^ base[i]), 'a' ^ 'b');
    else EXPECT_EQ(changed[i], base[i]) << i;
  }
  // A prefix gives the prefix of the result, so the mixed-in bytes do not depend on the text's
  // length.
  EXPECT_EQ(CRIPTOGRAFAR(text.substr(0, 10), key), changed.substr(0, 10));
}

TEST(Criptografar, AKeyShorterThanTwoBytesGivesTheEmptyText) {
  // Covers lengths 0 and 1, including a lone zero byte.
  for (const std::string& key : {std::string(), std::string("x"), std::string(1, '\0')}) {
    EXPECT_EQ(CRIPTOGRAFAR("", key), "");
    EXPECT_EQ(CRIPTOGRAFAR("-SIVRE=P", key), "");
    EXPECT_EQ(CRIPTOGRAFAR(std::string(500, '\x1a'), key), "");
  }
}

}  // namespace
