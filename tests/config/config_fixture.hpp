#pragma once
// "sivre.ini" as plain text: fixtures written and files read back without the
// program's own reader.
#include <gtest/gtest.h>

#include <string>

#include "build_settings.hpp"
#include "config/crypto.hpp"
#include "platform/files/files.hpp"

namespace config_test {

// "sivre.ini" holding this plain text, scrambled as the program scrambles it.
inline void write_plain(const std::string& plain) {
  ASSERT_TRUE(platform::fs::write_whole("sivre.ini", sivre::CRIPTOGRAFAR(plain, settings::CHAVE_CRIPTOGRAFIA)));
}

inline std::string read_plain() {
  return sivre::CRIPTOGRAFAR(platform::fs::read_whole("sivre.ini"), settings::CHAVE_CRIPTOGRAFIA);
}

inline std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The head as the database edition writes it, from values that already fit.
inline std::string head_bd(const std::string& type, const std::string& user, const std::string& password,
                           const std::string& database, const std::string& host) {
  auto fit = [](std::string v, std::size_t w) {
    v.resize(w, ' ');
    return v;
  };
  return "-SIVRE=" + fit(type, 1) + fit(user, 20) + fit(password, 20) + fit(database, 20) + fit(host, 120);
}

}  // namespace config_test
