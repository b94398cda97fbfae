/*
 * Clock derives today's date and the time of day from the virtual wall_time, so a test clock fixes
 * both. SystemClock reads the steady clock for milliseconds, sleeps for real and takes the wall
 * time from the system.
 */
#include "platform/base/clock.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <time.h>

namespace platform {

Date Clock::today() { return local_date(wall_time()); }
std::string Clock::time_of_day() { return local_time_text(wall_time()); }

std::int64_t SystemClock::now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::sleep_ms(std::int64_t ms) {
  // Zero or negative waits return at once.
  if (ms <= 0) return;
  // 1500 ms gives 1 second and 500000000 nanoseconds.
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
  // nanosleep writes the time still left into ts, so an interrupted sleep resumes for only the
  // remainder.
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

std::time_t SystemClock::wall_time() { return std::time(nullptr); }

Date local_date(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0.
  return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::string local_time_text(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

}  // namespace platform
