/* Median wall time of a command run in a fresh 80x25 pseudo-terminal.
 *   ptytime RUNS DIR COMMAND [ARGS...]
 * The terminal's output is read and dropped while the command runs. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static int cmp(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  int runs = atoi(argv[1]);
  if (chdir(argv[2]) != 0) return 2;
  double* t = calloc((size_t)runs, sizeof *t);
  struct winsize ws = {25, 80, 0, 0};
  for (int i = 0; i < runs; ++i) {
    int master, slave;
    if (openpty(&master, &slave, NULL, NULL, &ws) != 0) return 3;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_adddup2(&fa, slave, fd);
    posix_spawn_file_actions_addclose(&fa, master);
    posix_spawn_file_actions_addclose(&fa, slave);
    posix_spawnattr_t at;
    posix_spawnattr_init(&at);
    posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSID);
    double start = now_ms();
    pid_t pid;
    if (posix_spawnp(&pid, argv[3], &fa, &at, argv + 3, environ) != 0) return 4;
    close(slave);
    int status = 0;
    char buf[65536];
    /* The terminal hangs up once every process holding it has ended. */
    for (;;) {
      struct pollfd p = {master, POLLIN, 0};
      if (poll(&p, 1, -1) < 0) continue;
      if (p.revents & POLLIN) {
        if (read(master, buf, sizeof buf) > 0) continue;
        break;
      }
      if (p.revents & (POLLHUP | POLLERR)) break;
    }
    waitpid(pid, &status, 0);
    t[i] = now_ms() - start;
    close(master);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&at);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      fprintf(stderr, "%s ended badly (%d)\n", argv[3], status);
      return 5;
    }
  }
  qsort(t, (size_t)runs, sizeof *t, cmp);
  printf("%.3f\n", t[runs / 2]);
  return 0;
}
