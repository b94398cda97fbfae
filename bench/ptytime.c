/* Median wall time of a command.
 *   ptytime RUNS DIR COMMAND [ARGS...]      in a fresh 80x25 pseudo-terminal each run,
 *                                            run in DIR; its output is read and dropped
 *   ptytime -n RUNS FILE COMMAND [ARGS...]  without a terminal, FILE removed before each
 *                                            run, standard output on /dev/null */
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

/* One run in a pseudo-terminal; the terminal hangs up once every process holding it has ended. */
static int run_in_pty(char** argv, int* status) {
  struct winsize ws = {25, 80, 0, 0};
  int master, slave;
  if (openpty(&master, &slave, NULL, NULL, &ws) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_adddup2(&fa, slave, fd);
  posix_spawn_file_actions_addclose(&fa, master);
  posix_spawn_file_actions_addclose(&fa, slave);
  posix_spawnattr_t at;
  posix_spawnattr_init(&at);
  posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSID);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, &at, argv, environ);
  close(slave);
  if (rc == 0) {
    char buf[65536];
    for (;;) {
      struct pollfd p = {master, POLLIN, 0};
      if (poll(&p, 1, -1) < 0) continue;
      if ((p.revents & POLLIN) && read(master, buf, sizeof buf) > 0) continue;
      if (p.revents & (POLLIN | POLLHUP | POLLERR)) break;
    }
    waitpid(pid, status, 0);
  }
  close(master);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&at);
  return rc;
}

static int run_plain(char** argv, int* status) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, NULL, argv, environ);
  if (rc == 0) waitpid(pid, status, 0);
  posix_spawn_file_actions_destroy(&fa);
  return rc;
}

int main(int argc, char** argv) {
  const int plain = argc > 1 && strcmp(argv[1], "-n") == 0;
  argv += plain;
  argc -= plain;
  if (argc < 4) return 2;
  const int runs = atoi(argv[1]);
  if (!plain && chdir(argv[2]) != 0) return 2;
  double* t = calloc((size_t)runs, sizeof *t);
  for (int i = 0; i < runs; ++i) {
    if (plain) unlink(argv[2]);
    int status = 0;
    const double start = now_ms();
    if ((plain ? run_plain(argv + 3, &status) : run_in_pty(argv + 3, &status)) != 0) return 4;
    t[i] = now_ms() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      fprintf(stderr, "%s ended badly (%d)\n", argv[3], status);
      return 5;
    }
  }
  qsort(t, (size_t)runs, sizeof *t, cmp);
  printf("%.2f\n", t[runs / 2]);
  return 0;
}
