#pragma once
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace testing_support {

// A fresh directory under /tmp, with a short name so that paths in messages stay
// inside one status row; the test runs in it and leaves it, removed, at the end.
class TempDir {
 public:
  TempDir() : old_(std::filesystem::current_path()) {
    char tmpl[] = "/tmp/suXXXXXX";
    if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::filesystem::path dir() const { return path_; }

 private:
  std::filesystem::path old_;
  std::string path_;
};

// A directory on a small disk of its own for the test's duration, to meet a
// full or a read-only disk for real: a tmpfs mounted over it, which only root
// can have (mounted() tells).
class SmallDisk {
 public:
  explicit SmallDisk(const std::filesystem::path& dir, const std::string& options = "size=1m") : dir_(dir) {
    std::filesystem::create_directories(dir_);
    mounted_ = ::geteuid() == 0 && ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    std::error_code ec;
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  bool mounted() const { return mounted_; }
  // Whether make_read_only() can hold: root writes past permission bits, so
  // for root only a read-only disk will do.
  bool can_be_read_only() const { return mounted_ || ::geteuid() != 0; }
  // No entry of the directory can be created, renamed or deleted afterwards.
  bool make_read_only() {
    if (mounted_) return ::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    if (::geteuid() == 0) return false;
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec, ec);
    return !ec;
  }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};

}  // namespace testing_support
