#pragma once
// The file that a copy or a whole-file write fills before it takes its name, so
// that nothing under the name is ever half written.
#include <string>

#include "platform/files/handles.hpp"

namespace platform::fs {

// Names of the pattern are PREFIX<pid of the maker>.XXXXXX, in the target's directory.
inline constexpr char kTemporaryPrefix[] = ".sivre-tmp.";

// A file of its own beside a target: created exclusively (never through an entry
// that is there, a link included), mode 0600, under a name of the program's pattern;
// until it is committed or dropped, remove_copy_in_progress() removes it (a fatal
// signal's handler calls it). Making one first removes the leftovers of makers that
// have died (kill -9, a power cut).
class Temporary {
 public:
  explicit Temporary(const std::string& target);
  ~Temporary() { drop(); }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  bool ok() const { return fd_.ok(); }
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  // The bytes on the disk; false when the system (or the fault seam, for the target) says not.
  bool flush();
  // Closes the file; false when a late write error comes with the close.
  bool close();
  // Renames the file onto the target, which replaces whatever entry stands there
  // (a link itself, never what it points to); with sync_dir the directory is flushed
  // after. False, and the file removed, when the rename fails.
  bool commit(bool sync_dir);
  // Removes the file, unless committed.
  void drop();

 private:
  std::string target_, dir_, path_;
  FdGuard fd_;
};

// Removes the temporary of the copy or whole-file write under way, if there is one.
// Async-signal-safe: it reads a fixed buffer and calls unlink, nothing else.
void remove_copy_in_progress() noexcept;

}  // namespace platform::fs
