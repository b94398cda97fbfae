#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::fs {

// True when the path names an existing entry that is not a directory (links followed).
bool exists(const std::string& path);
bool remove(const std::string& path);
// Replaces an existing target.
bool rename(const std::string& from, const std::string& to);
// The whole file as bytes; empty when it is missing, unreadable or empty.
std::string read_whole(const std::string& path);
// Replaces the file's content with these bytes through a temporary file in the
// same directory, flushed and renamed into place, so a failed write never leaves
// a partial file under the name. True when every byte reached the disk.
bool write_whole(const std::string& path, std::string_view bytes);
// The process's current directory, absolute.
std::string current_dir();

}  // namespace platform::fs
