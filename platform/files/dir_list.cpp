#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include "platform/files/files.hpp"
#include "platform/files/handles.hpp"

namespace platform::fs {

std::vector<DirEntry> list(const std::string& mask) {
  std::vector<DirEntry> out;
  if (holds_nul(mask)) return out;
  const auto slash = mask.rfind('/');
  // The directory keeps its "/" so that entry paths are a plain join.
  const std::string dir = slash == std::string::npos ? std::string() : mask.substr(0, slash + 1);
  std::string pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);
  if (pattern.empty()) pattern = "*";

  const DirGuard d(::opendir(dir.empty() ? "." : dir.c_str()));
  if (!d.ok()) return out;
  while (const dirent* e = ::readdir(d.get())) {
    if (::fnmatch(pattern.c_str(), e->d_name, FNM_PERIOD) != 0) continue;
    const std::string path = dir + e->d_name;
    struct stat st {};
    // A link counts as what it points to; a dangling one is still an entry of its own.
    if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) continue;
    DirEntry entry;
    entry.name = e->d_name;
    entry.size = static_cast<std::int64_t>(st.st_size);
    entry.date = local_date(st.st_mtim.tv_sec);
    entry.time = local_time_text(st.st_mtim.tv_sec);
    entry.mode = st.st_mode;
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace platform::fs
