#pragma once
// Temporary directories, file fixtures and a console that remembers every
// status-row text it showed, for the tests of the file routines and the update.
#include <fcntl.h>
#include <sys/mount.h>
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
#include "platform/files/files.hpp"
#include "platform/base/runtime_settings.hpp"
#include "platform/base/text.hpp"
#include "support/fakes.hpp"
#include "support/temp_dir.hpp"

namespace update_testing {

namespace stdfs = std::filesystem;

using TempDir = testing_support::TempDir;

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

// A small tmpfs mounted for the test's duration: a real full disk. Only root can
// mount; `ok()` tells whether it worked.
class SmallTmpfs {
 public:
  SmallTmpfs(const std::string& dir, const std::string& options) : dir_(dir) {
    stdfs::create_directories(dir);
    ok_ = ::geteuid() == 0 && ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallTmpfs() {
    if (ok_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool ok() const { return ok_; }
  // Remounts read-only: no entry of it can be created, renamed or deleted.
  bool make_read_only() {
    return ok_ && ::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::string dir_;
  bool ok_ = false;
};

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

// A null terminal that keeps each status-row text that reached the screen.
class StatusBackend : public platform::NullBackend {
 public:
  StatusBackend() : NullBackend({25, 80}) { console_tone = true; }
  void present(const platform::ScreenModel& m) override {
    NullBackend::present(m);
    std::string row;
    for (int c = 0; c < m.cols(); ++c) row += static_cast<char>(m.at(24, c).ch);
    row = platform::trim_blanks(row);
    if (!row.empty() && (shown.empty() || shown.back() != row)) shown.push_back(row);
  }
  void repaint(const platform::ScreenModel& m) override { present(m); }
  void tone(int hertz, int ms) override {
    NullBackend::tone(hertz, ms);
    tones_ms.push_back(ms);
  }
  std::vector<std::string> shown;
  std::vector<int> tones_ms;
};

// The console of an update test: fake clock, scripted keys, recording shell,
// and the platform flags and colours of this build.
struct UpdateConsole {
  UpdateConsole() : keys(clock), console(backend, keys, clock, shell) {
    platform::install_console(&console);
    sivre::reset_globals();
    platform::runtime() = platform::RuntimeSettings{};
    auto& g = sivre::G();
    g.VLINUX = true;
    g.W_BARRA_LINUX_WIN = "/";
    g.W_DOS_OU_WINDOWS = "D";
    g.V_DBF_OU_BD = "B";
    g.VCOR_PADRAO = "w+/b,w+/3";
    g.VCOR_MENU = "w+/3,w+/n";
    g.VCOR_FMENU = "w+/n";
    g.VCOR_STATUS = "w+/3";
  }
  ~UpdateConsole() { platform::install_console(nullptr); }

  std::string status_row() {
    std::string row;
    for (int c = 0; c < 80; ++c) row += static_cast<char>(console.model().at(24, c).ch);
    return row;
  }

  testing_support::FakeClock clock;
  StatusBackend backend;
  testing_support::ScriptedKeys keys;
  testing_support::RecordingShell shell;
  platform::Console console;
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
