#pragma once
#include <stdlib.h>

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

}  // namespace testing_support
