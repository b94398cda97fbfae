#pragma once
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "build_settings.hpp"
#include "support/temp_dir.hpp"
#include "config/crypto.hpp"
#include "platform/files/files.hpp"

namespace config_test {

using InTempDir = testing_support::TempDir;

// A directory that starts writable and can be made read-only, entered for the
// test's duration. Root writes past permission bits, so for root it is a tmpfs
// remounted read-only; usable() is false where that cannot be had.
class ReadOnlyLater {
 public:
  explicit ReadOnlyLater(const std::filesystem::path& where) : dir_(where) {
    std::filesystem::create_directory(dir_);
    if (::geteuid() == 0) {
      mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=1m") == 0;
      usable_ = mounted_;
    }
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~ReadOnlyLater() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
  }
  bool usable() const { return usable_; }
  bool make_read_only() {
    if (mounted_) return ::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec, ec);
    return !ec;
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path old_;
  bool mounted_ = false;
  bool usable_ = true;
};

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
