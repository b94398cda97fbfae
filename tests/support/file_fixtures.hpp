#pragma once
// Files for the tests: written and read back around the code under test, a tree
// that wildcard masks must tell apart, and fault injection by path.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "platform/files/files.hpp"

namespace testing_support {

namespace stdfs = std::filesystem;

// Creates the directories on the way; a non-zero mtime sets the modification time.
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

// The whole file; empty when it is missing.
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

// Bytes that differ from block to block, so a misplaced block shows.
inline std::string pattern(std::size_t n, char seed = 'a') {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i % 23 + (i / 512) % 7);
  return s;
}

// In the current directory, the cases that masks must tell apart: names in either
// case, with and without a ".", a dot file, a directory and links whose names match,
// a link to a file, a dangling link, and the same name one and two levels down.
inline void lay_out_mask_tree() {
  for (const char* f : {"bd_ve1.zip", "bd_ve2", "BD_VE3.ZIP", "bd_vex.tar.gz", ".bd_ve.x", "atualiza.exe",
                        "ATUALIZA.EXE", "ver1.svr", "ver1.svr.old", "ver.svr.bak", "keep.txt"})
    write_file(f, "x");
  stdfs::create_directories("bd_ve_dir.d");
  write_file("bd_ve_dir.d/bd_ve9.x", "x");
  stdfs::create_directories("a/b");
  write_file("a/bd_ve1.zip", "outer");
  write_file("a/b/bd_ve1.zip", "inner");
  // Its file lies where no mask of the current directory reaches, so a link matched
  // by a mask stays valid whatever the order of deletion.
  ::symlink("bd_ve_dir.d/bd_ve9.x", "bd_velink.l");
  ::symlink("bd_ve_dir.d", "bd_vedirlink.d");
  ::symlink("nowhere", "dangling.l");
}

// Fault injection by path: chosen deletes and renames fail, copies to chosen
// targets find a full disk, flushes and closes for chosen targets fail, and an
// action can run right after a presence test, as a copy starts or before a flush.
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
    if (on_copy) on_copy(to);
    const auto it = room.find(to);
    return it == room.end() ? -1 : it->second;
  }
  bool fail_fsync(const std::string& target) override {
    if (on_fsync) on_fsync(target);
    return unflushable.count(target) > 0;
  }
  bool fail_close(const std::string& target) override { return unclosable.count(target) > 0; }

  std::set<std::string> undeletable;
  std::set<std::pair<std::string, std::string>> unrenamable;
  std::set<std::string> unrenamable_from;
  std::map<std::string, std::int64_t> room;
  std::set<std::string> unflushable, unclosable;  // by the target's name
  std::function<void(const std::string&, bool)> on_exists;
  // Runs when the bytes for this target are about to be flushed: a copy or a write under way.
  std::function<void(const std::string&)> on_fsync;
  // Runs when a copy to this target has opened its source, before it reads a byte.
  std::function<void(const std::string&)> on_copy;
};

}  // namespace testing_support
