#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/signal_action.hpp"
#include "platform/files/files.hpp"
#include "platform/files/handles.hpp"
#include "platform/files/temporary.hpp"

namespace platform::fs {
namespace {

constexpr std::size_t kBlock = 512;
// Blocks of 512 bytes are taken from the kernel and handed back to it many at a time.
constexpr std::size_t kBlocksPerWrite = 256;

// Reads up to `len` bytes; 0 at the end of the file or on an error.
ssize_t read_some(int fd, char* buf, std::size_t len) {
  while (true) {
    const ssize_t n = ::read(fd, buf, len);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

// Writes the batched blocks and gives the bytes that reached the file. A block
// cut short ends the copy exactly as if it had been written on its own: after a
// partial write that stops on a block boundary the next block gets its own try.
struct Batch {
  char data[kBlock * kBlocksPerWrite];
  std::size_t ends[kBlocksPerWrite];  // offset just past each block
  std::size_t blocks = 0;
  std::size_t used() const { return blocks ? ends[blocks - 1] : 0; }
};

std::size_t write_batch(int fd, const Batch& b, std::int64_t& room, bool& short_write) {
  const std::size_t total = b.used();
  std::size_t done = 0, block = 0;
  while (done < total) {
    std::size_t want = total - done;
    ssize_t n;
    if (room >= 0 && static_cast<std::int64_t>(want) > room) want = static_cast<std::size_t>(room);
    if (want == 0) {
      errno = ENOSPC;
      n = -1;
    } else {
      n = ::write(fd, b.data + done, want);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      if (room >= 0) room -= n;
    }
    while (block < b.blocks && b.ends[block] <= done) ++block;
    if (done == total) break;
    const std::size_t block_start = block == 0 ? 0 : b.ends[block - 1];
    // Nothing written of this block, and the kernel refused: it is the short one.
    if (n <= 0 || done != block_start) {
      short_write = true;
      break;
    }
  }
  return done;
}

}  // namespace

std::int64_t copy(const std::string& from, const std::string& to, Sync sync) {
  if (holds_nul(from) || holds_nul(to)) return 0;
  struct stat src {};
  // A FIFO would hold the copy until some writer came, a device would fill the disk.
  const FdGuard in = open_regular(from, src);
  if (!in.ok()) return 0;
  // Under the name stands the old entry or the whole copy, never a part of it; and a
  // link under the name is replaced, not followed out of the directory.
  Temporary out(to);
  if (!out.ok()) return 0;
  ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  std::int64_t room = fault_seam().copy_room(to);
  // A write beyond the file-size limit then comes back short, as on a full disk,
  // instead of ending the program.
  const SignalAction size_limit_is_a_short_write(SIGXFSZ, SIG_IGN);

  auto batch = std::make_unique<Batch>();
  std::int64_t written = 0;
  bool end = false, short_write = false;
  while (!end && !short_write) {
    batch->blocks = 0;
    // One read from the kernel gives many blocks of 512 bytes (the last one
    // of the read possibly shorter), as many 512-byte reads would have.
    while (batch->blocks < kBlocksPerWrite) {
      const std::size_t start = batch->used();
      const ssize_t n = read_some(in.get(), batch->data + start, (kBlocksPerWrite - batch->blocks) * kBlock);
      if (n <= 0) {
        end = true;
        break;
      }
      const std::size_t stop = start + static_cast<std::size_t>(n);
      for (std::size_t at = start; at < stop && batch->blocks < kBlocksPerWrite; at += kBlock)
        batch->ends[batch->blocks++] = std::min(at + kBlock, stop);
    }
    written += static_cast<std::int64_t>(write_batch(out.fd(), *batch, room, short_write));
  }
  // Cut short by the disk: the count tells, the name keeps its entry.
  if (short_write) return written;
  // Read to its end at another size than it was opened with (or cut off by a failed
  // read): the source changed under the copy, so no count may pass for a whole copy.
  if (written != static_cast<std::int64_t>(src.st_size)) return 0;

  // Executables must stay executable, as cp would make them: the source's permission
  // bits less the umask; set-id bits are not carried over.
  ::fchmod(out.fd(), src.st_mode & 0777 & ~current_umask());
  // A failed flush or close (a network disk reports late) means the bytes may not be there.
  const bool flushed = sync == Sync::no || out.flush();
  if (!out.close() || !flushed) return 0;
  // The time goes on after the close: some file systems stamp a file when it is closed.
  const timespec times[2] = {{0, UTIME_OMIT}, {src.st_mtim.tv_sec, 0}};
  ::utimensat(AT_FDCWD, out.path().c_str(), times, 0);
  return out.commit(sync == Sync::yes) ? written : 0;
}

}  // namespace platform::fs
