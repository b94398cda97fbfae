#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/clock.hpp"

namespace platform::fs {

// A path holding a zero byte names no file: the system would see only the text
// before it and act on another file. Every operation here refuses such a path.
inline bool holds_nul(const std::string& path) { return path.find('\0') != std::string::npos; }

// True when the path names an existing entry that is not a directory (links followed:
// a dangling link is absent, a link to a file is the file).
bool exists(const std::string& path);
// Removes the entry itself: a link, never what it points to.
bool remove(const std::string& path);
// Replaces an existing target.
bool rename(const std::string& from, const std::string& to);
// The whole file as bytes; empty when it is missing, unreadable or empty, when it
// is no regular file (a device, a FIFO, a socket, a directory) and when it holds
// more than kMaxWholeFile bytes, so that no file can hold the program or its memory.
std::string read_whole(const std::string& path);
// The files read whole are a few hundred bytes; a file far beyond that is no
// file of this program's, and reading it would only take memory.
inline constexpr std::int64_t kMaxWholeFile = std::int64_t{16} << 20;
// Replaces the file's content with these bytes through a temporary file in the
// same directory, flushed and renamed into place, so a failed write (a late error at
// the close too) leaves the file as it was. True when every byte reached the disk.
bool write_whole(const std::string& path, std::string_view bytes);
// The process's current directory, absolute; none when the system cannot name it
// (removed meanwhile, deeper than PATH_MAX, outside the process's root).
std::optional<std::string> current_dir();

// One entry of a directory listing: the name without its directory, and the
// size and local modification date and "hh:mm:ss" time of what it names.
struct DirEntry {
  std::string name;
  std::int64_t size = 0;
  Date date;
  std::string time;
  unsigned mode = 0;  // st_mode, as stat gives it
};

// The entries that match a mask: the text up to the last "/" names the directory
// (none: the current one), the rest is an fnmatch pattern with the period rule
// (empty: "*"). Directories are left out, links count as what they point to, the
// directory's own order is kept. A missing or unreadable directory gives nothing.
std::vector<DirEntry> list(const std::string& mask);

enum class Sync { no, yes };
// Copies in blocks of 512 bytes and gives the number of bytes written: 0 when the
// source is no regular file or cannot be opened, or the target cannot be made, and
// when the source ends at another size than it was opened with (it changed under the
// copy, or a read failed); it stops at the first empty read or short write. The
// bytes go to a temporary file beside the target, which gets the source's permission
// bits and, to the whole second, its modification time, and takes the target's name
// (replacing whatever entry is there, a link itself) only when it holds the whole
// source; otherwise it is removed and nothing changes under the name. A close that
// fails gives 0. Sync::yes flushes the copy to disk before it takes the name (a failed
// flush gives 0), and the directory after.
std::int64_t copy(const std::string& from, const std::string& to, Sync sync = Sync::no);

// Where the file operations can be made to fail as a full disk, a stubborn file
// or a racing process would. The default fails nothing; the program installs none.
class FaultSeam {
 public:
  virtual ~FaultSeam() = default;
  // Called after every presence test, with its answer.
  virtual void after_exists(const std::string& /*path*/, bool /*found*/) {}
  virtual bool fail_remove(const std::string& /*path*/) { return false; }
  virtual bool fail_rename(const std::string& /*from*/, const std::string& /*to*/) { return false; }
  // Bytes that the target of a copy can still take; negative: no limit.
  virtual std::int64_t copy_room(const std::string& /*to*/) { return -1; }
  // The flush to disk, and the close, of what a copy or a whole-file write made for
  // this target fail as a network disk that reports a lost write late would.
  virtual bool fail_fsync(const std::string& /*target*/) { return false; }
  virtual bool fail_close(const std::string& /*target*/) { return false; }
};
// The seam in force: the installed one, else the default.
FaultSeam& fault_seam();
// A test plugs in with install_fault_seam(&its_seam); nullptr puts the default back.
void install_fault_seam(FaultSeam* seam);

}  // namespace platform::fs
