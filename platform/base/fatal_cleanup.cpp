#include "platform/base/fatal_cleanup.hpp"

#include <csignal>

namespace platform {
namespace {
constexpr int kMostCleanups = 4;
FatalCleanup g_cleanups[kMostCleanups] = {};
volatile sig_atomic_t g_count = 0;
}  // namespace

void on_fatal_signal(FatalCleanup cleanup) {
  for (int i = 0; i < g_count; ++i)
    if (g_cleanups[i] == cleanup) return;
  if (g_count < kMostCleanups) {
    g_cleanups[g_count] = cleanup;
    g_count = g_count + 1;  // published after the entry, for a handler that comes between
  }
}

void run_fatal_cleanups() {
  for (int i = 0; i < g_count; ++i) g_cleanups[i]();
}

}  // namespace platform
