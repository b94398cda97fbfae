#pragma once
#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

struct Date {
  int year = 0, month = 0, day = 0;
  bool operator==(const Date&) const = default;
};

// Time as the program sees it; tests give it a clock that never really waits.
class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic milliseconds, for waits and the tone's rate limit.
  virtual std::int64_t now_ms() = 0;
  virtual void sleep_ms(std::int64_t ms) = 0;
  // Wall-clock time, for dates and times of day.
  virtual std::time_t wall_time() = 0;

  Date today();
  // "hh:mm:ss", local time.
  std::string time_of_day();
};

class SystemClock final : public Clock {
 public:
  std::int64_t now_ms() override;
  void sleep_ms(std::int64_t ms) override;
  std::time_t wall_time() override;
};

// Local date and "hh:mm:ss" of a moment.
Date local_date(std::time_t t);
std::string local_time_text(std::time_t t);

}  // namespace platform
