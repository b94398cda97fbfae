/* Median wall time of a command, the file TARGET removed before each run.
 *   cmdtime RUNS TARGET COMMAND [ARGS...] */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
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
  double* t = calloc((size_t)runs, sizeof *t);
  for (int i = 0; i < runs; ++i) {
    /* Removing TARGET first means every run starts with it absent, and the removal itself is left
       out of the time. */
    unlink(argv[2]);
    double start = now_ms();
    pid_t pid;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    /* The child's standard output goes to /dev/null, so its printing costs no terminal time. */
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    /* argv + 3 is the command followed by its arguments, ending at argv's terminating null. */
    if (posix_spawnp(&pid, argv[3], &fa, NULL, argv + 3, environ) != 0) return 4;
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    waitpid(pid, &status, 0);
    t[i] = now_ms() - start;
    /* A failed or signalled run stops the whole measurement. */
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 5;
  }
  qsort(t, (size_t)runs, sizeof *t, cmp);
  /* With an even count this is the upper middle value, e.g. runs 4 prints t[2]. */
  printf("%.3f\n", t[runs / 2]);
  return 0;
}
