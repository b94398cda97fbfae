#pragma once
// File fixtures and fault injection for the tests of the file routines and the update.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "globals/globals.hpp"
#include "platform/base/runtime_settings.hpp"
#include "platform/base/text.hpp"
#include "platform/files/files.hpp"
#include "support/temp_dir.hpp"
#include "support/test_console.hpp"

namespace update_testing {

namespace stdfs = std::filesystem;

inline void write_file(const std::string& path, const std::string& bytes, std::time_t mtime = 0, mode_t mode = 0755) {
  const auto parent = stdfs::path(path).parent_path();
  if (!parent.empty()) stdfs::create_directories(parent);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  ::chmod(path.c_str(), mode);
  if (mtime) {
    const timespec t[2] = {{mtime, 0}, {mtime, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), t, 0);
  }
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool present(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

inline std::time_t mtime_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mtim.tv_sec : 0;
}

inline mode_t mode_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

inline std::string pattern(std::size_t n, char seed = 'a') {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i % 23 + (i / 512) % 7);
  return s;
}

// Fault injection by path: chosen deletes and renames fail, copies to chosen
// targets find a full disk, and an action can run right after a presence test.
class Faults : public platform::fs::FaultSeam {
 public:
  Faults() { platform::fs::install_fault_seam(this); }
  ~Faults() override { platform::fs::install_fault_seam(nullptr); }

  void after_exists(const std::string& path, bool found) override {
    if (on_exists) on_exists(path, found);
  }
  bool fail_remove(const std::string& path) override { return undeletable.count(path) > 0; }
  bool fail_rename(const std::string& from, const std::string& to) override {
    return unrenamable.count({from, to}) > 0 || unrenamable_from.count(from) > 0;
  }
  std::int64_t copy_room(const std::string& to) override {
    const auto it = room.find(to);
    return it == room.end() ? -1 : it->second;
  }

  std::set<std::string> undeletable;
  std::set<std::pair<std::string, std::string>> unrenamable;
  std::set<std::string> unrenamable_from;
  std::map<std::string, std::int64_t> room;
  std::function<void(const std::string&, bool)> on_exists;
};

// Runs a routine; true when it ended the program.
template <typename F>
bool ends_program(F&& routine) {
  try {
    routine();
  } catch (const sivre::ProgramEnd&) {
    return true;
  }
  return false;
}

}  // namespace update_testing
