// The field reader on a small form, fed any keys, on a terminal of any size.
//
// Input, byte by byte (missing bytes count as 0):
//   0      switches: 1 field colours, 2 Esc ends, 4 insert notice, 8 bell,
//          16 full field leaves, 32 delimiters, 64 keys typed ahead, 128 cursor shown before
//   1, 2   terminal rows (1-30) and columns (1-100); the screen keeps at least 25x80
//   3      colour string the fields take their colours from (a table below)
//   4-8    rows of the five fields, 9-13 their columns (may lie off the screen)
//   14-17  widths of fields 0, 2, 3, 4 (field 1 is the one-character "!" field)
//   18     first value of field 1; 19 rule switches; 20, 21 widths the type rule gives
//          fields 2 and 4; 22 how many Enter keys the entry rule of field 3 pushes
//   23...  keys: 0-31 control keys (mostly their own codes), 32-255 typed characters
//
// The fields are built like the configuration form's: a fixed-width text whose
// rule refuses "__", a one-character "!" field that accepts E or S (S gives
// fields 2 and 4 new widths, as the database type does), a masked password that
// is passed over while field 1 is E, and two fields whose entry rules copy
// field 0 into field 4 and push Enter or Up keys, as the server directory's do.
// Refusals and pushes have a budget, so Esc or Page Down pushed after the keys
// always ends the reading.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "check.hpp"
#include "globals/globals.hpp"
#include "platform/base/runtime_settings.hpp"
#include "platform/base/text.hpp"
#include "platform/terminal/console.hpp"
#include "platform/terminal/field_reader.hpp"
#include "platform/terminal/keys.hpp"
#include "support/fakes.hpp"

using fuzz::shown;
namespace key = platform::key;
using platform::Attr;
using platform::Cell;

namespace {

constexpr int kFields = 5;
constexpr int kLastFormCol = 79;
constexpr int kNoticeRow = 0, kNoticeCol = 60, kNoticeWidth = 3;
constexpr int kRefusals = 16, kPushes = 8;
constexpr std::int64_t kLate = 1'000'000'000;  // the ending keys come well after the others

const char* const kColours[] = {"w+/b,w+/3", "", "W/N,N/W", "gr+/r*,u/w,x,i,bg", "n/w,w+/n", "15/9,3/12*", "u+/u", "x"};
const char* const kFirstKind[] = {"E", "S", " ", "N", "1"};

// Control bytes that are no key of the reader stand for the odd codes a terminal can send.
int key_of(unsigned char b) {
  switch (b) {
    case 10: return key::ShiftTab;
    case 11: return key::F2;
    case 12: return key::AltBase + 'F';
    case 14: return key::MouseClick;
    case 15: return 256;
    case 16: return 300;
    case 17: return -9;  // F10
    default: return b;
  }
}

// Keys from the script; every wait first checks the invariants.
class WatchedKeys : public platform::KeySource {
 public:
  explicit WatchedKeys(testing_support::FakeClock& clock) : script(clock) {}
  int read_key(int timeout_ms) override {
    if (on_wait) on_wait();
    return script.read_key(timeout_ms);
  }
  void discard_typed() override { script.discard_typed(); }

  testing_support::ScriptedKeys script;
  std::function<void()> on_wait;
};

struct Run {
  explicit Run(platform::ScreenSize size)
      : backend(size), keys(clock), console(backend, keys, clock, shell) {
    platform::install_console(&console);
  }
  ~Run() { platform::install_console(nullptr); }

  testing_support::FakeClock clock;
  platform::NullBackend backend;
  WatchedKeys keys;
  testing_support::RecordingShell shell;
  platform::Console console;

  platform::FieldReaderSettings rt;
  std::array<int, kFields> row{}, col{};
  std::array<std::string, kFields> value;
  std::array<std::size_t, kFields> width{}, widest{};  // the width it must have, the widest it had
  std::array<std::string, kFields> entered;            // the value Esc must give back
  std::array<Attr, kFields> standard{}, enhanced{}, unselected{};
  int current = -1;
  int refusals = kRefusals, pushes = kPushes;
  std::vector<Cell> sentinel;
  std::string log;  // what the rules did, for the report

  // Only rules change a value's width; they do it here.
  void set(int i, std::string v) {
    log += "rule sets field " + std::to_string(i) + " to " + shown(v) + "\n";
    width[i] = v.size();
    widest[i] = std::max(widest[i], v.size());
    value[i] = std::move(v);
  }
  bool refuse() { return refusals > 0 && refusals--; }

  int last_col() const { return std::min(kLastFormCol, console.max_col()); }
  int text_col(int i) const { return col[i] + (rt.delimiters ? 1 : 0); }
  // The field a cell belongs to: its delimiters and the widest text it ever had, up to column 79.
  int field_at(int r, int c) const {
    for (int i = 0; i < kFields; ++i) {
      const int hi = col[i] + static_cast<int>(widest[i]) + (rt.delimiters ? 1 : -1);
      if (r == row[i] && c >= col[i] && c <= std::min(hi, kLastFormCol)) return i;
    }
    return -1;
  }

  std::string where() const {
    std::string s = "screen " + std::to_string(console.max_row() + 1) + "x" + std::to_string(console.max_col() + 1) +
                    ", current field " + std::to_string(current) + "\n";
    for (int i = 0; i < kFields; ++i)
      s += "  field " + std::to_string(i) + " at " + std::to_string(row[i]) + "," + std::to_string(col[i]) +
           " width " + std::to_string(width[i]) + " value " + shown(value[i]) + "\n";
    return s + log;
  }

  // The cell-by-cell scan would swamp the fuzzer's feedback and time; it steers by the reader's branches.
  __attribute__((no_sanitize("coverage"))) void check(bool waiting) {
    const auto& m = console.model();
    for (int i = 0; i < kFields; ++i)
      FUZZ_CHECK(value[i].size() == width[i], "field " + std::to_string(i) + " changed its width\n" + where());
    FUZZ_CHECK(value[1].size() == 1 && !(value[1][0] >= 'a' && value[1][0] <= 'z'), where());

    const Cell* now = m.cells().data();
    const Cell* before = sentinel.data();
    for (int r = 0; r < m.rows(); ++r) {
      for (int c = 0; c < m.cols(); ++c) {
        const Cell& cell = *now++;
        const Cell& was = *before++;
        if (cell.ch == was.ch && cell.attr == was.attr) continue;
        auto at = [&] {
          return "cell " + std::to_string(r) + "," + std::to_string(c) + " holds " +
                 shown(std::string(1, static_cast<char>(cell.ch))) + " in " + std::to_string(cell.attr) + "\n" +
                 where();
        };
        const bool notice = waiting && rt.row0_notices && r == kNoticeRow && c >= kNoticeCol &&
                            c < kNoticeCol + kNoticeWidth;
        const int i = field_at(r, c);
        FUZZ_CHECK(i >= 0 || notice, "written outside the fields: " + at());
        if (i < 0) {
          FUZZ_CHECK(cell.attr == console.model().colours().standard(), "notice colour: " + at());
          continue;
        }
        FUZZ_CHECK(cell.attr == standard[i] || cell.attr == enhanced[i] || cell.attr == unselected[i] || notice,
                   "field colour: " + at());
        if (i == 1) FUZZ_CHECK(!(cell.ch >= 'a' && cell.ch <= 'z') || notice, "the \"!\" field shows a small letter: " + at());
        if (i == 2) FUZZ_CHECK(cell.ch == '*' || cell.ch == ' ' || cell.ch == ':' || notice, "password shown: " + at());
      }
    }

    if (waiting) {
      FUZZ_CHECK(current >= 0, "waits for a key with no field entered\n" + where());
      const int cr = m.cursor_row(), cc = m.cursor_col();
      FUZZ_CHECK(cr == row[current], "cursor row " + std::to_string(cr) + "\n" + where());
      const int first = text_col(current);
      const int last = first + std::max(0, static_cast<int>(width[current]) - 1);
      FUZZ_CHECK(cc >= first && cc <= last, "cursor column " + std::to_string(cc) + "\n" + where());
      if (m.cursor_visible()) FUZZ_CHECK(cc <= last_col(), "cursor shown past the drawn part\n" + where());
      if (cc >= 0 && cc <= last_col()) FUZZ_CHECK(m.cursor_visible(), "cursor hidden while waiting\n" + where());
    }
  }
};

Run* g_run = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto byte = [&](std::size_t i) -> unsigned { return i < size ? data[i] : 0u; };
  const unsigned sw = byte(0);
  const platform::ScreenSize screen{1 + static_cast<int>(byte(1) % 30), 1 + static_cast<int>(byte(2) % 100)};

  Run run(screen);
  g_run = &run;
  sivre::reset_globals();
  platform::runtime() = platform::RuntimeSettings{};
  platform::FieldReaderSettings& rt = platform::field_reader_settings();
  rt = platform::FieldReaderSettings{};
  rt.field_colours = sw & 1;
  rt.esc_ends_form = sw & 2;
  rt.row0_notices = sw & 4;
  rt.form_bell = sw & 8;
  rt.leave_full_field = sw & 16;
  rt.delimiters = sw & 32;
  run.rt = rt;
  const bool typed_ahead = sw & 64;
  run.console.set_cursor(sw & 128);

  // The layout: fields on rows of their own, anywhere from just above the screen to past it.
  for (int i = 0; i < kFields; ++i) {
    int r = static_cast<int>(byte(4 + i) % 29) - 1;
    while (std::find(run.row.begin(), run.row.begin() + i, r) != run.row.begin() + i) r = (r + 2) % 29 - 1;
    run.row[i] = r;
    run.col[i] = static_cast<int>(byte(9 + i) % 104) - 3;
  }
  auto pattern = [](std::size_t n, const std::string& words) {
    std::string s;
    while (s.size() < n) s += words;
    s.resize(n);
    return s;
  };
  run.value[0] = pattern(byte(14) % 90, "ab cd  ef_");
  run.value[1] = kFirstKind[byte(18) % 5];
  run.value[2] = pattern(byte(15) % 25, "pw9 ");
  run.value[3] = std::string(byte(16) % 40, ' ');
  run.value[4] = pattern(byte(17) % 130, "/srv/x ");
  for (int i = 0; i < kFields; ++i) run.width[i] = run.widest[i] = run.value[i].size();

  // A screen of sentinels: any cell the reader has no business with must keep its own.
  auto& model = run.console.model();
  for (int r = 0; r < model.rows(); ++r)
    for (int c = 0; c < model.cols(); ++c)
      model.at(r, c) = Cell{static_cast<std::uint8_t>('a' + (r * 7 + c * 3) % 26),
                            static_cast<Attr>(0x100 | ((r * 13 + c) & 0xFF))};
  run.console.set_colour(kColours[byte(3) % std::size(kColours)]);

  const unsigned options = byte(19);
  const std::size_t new_password = byte(20) % 25, new_dir = byte(21) % 130;
  const int enters = 1 + static_cast<int>(byte(22) % 5);

  // Every field says when it is entered and left, so the harness knows which one
  // Esc gives back and to what.
  auto entering = [&run](int i, std::function<bool()> rule) {
    return [&run, i, rule] {
      if (rule && !rule()) return false;
      run.current = i;
      run.entered[i] = run.value[i];
      return true;
    };
  };
  auto leaving = [&run](int i, std::function<bool()> rule) {
    return [&run, i, rule] {
      if (rule && !rule()) return false;
      run.entered[i] = run.value[i];  // left; coming back to it begins afresh
      return true;
    };
  };
  const std::array<platform::FieldRules, kFields> rules = {
      platform::FieldRules{
          .when = entering(0, nullptr),
          .valid = leaving(0, [&run] { return platform::trim_blanks(run.value[0]).find("__") == std::string::npos ||
                                              !run.refuse(); })},
      platform::FieldRules{.picture = "!",
                           .when = entering(1, nullptr),
                           .valid = leaving(1,
                                            [&run, new_password, new_dir] {
                                              const bool ok = run.value[1] == "E" || run.value[1] == "S";
                                              if (!ok && run.refuse()) return false;
                                              if (run.value[1] == "S") {
                                                run.set(2, std::string(new_password, '#'));
                                                run.set(4, std::string(new_dir, '.'));
                                              }
                                              return true;
                                            })},
      platform::FieldRules{
          .when = entering(2, [&run, options] { return !((options & 1) && run.value[1] == "E"); }),
          .valid = leaving(2, nullptr),
          .masked = true},
      platform::FieldRules{.when = entering(3,
                                            [&run, enters] {
                                              if (run.value[1] == "S" && platform::con().last_key() != key::Up &&
                                                  run.pushes > 0) {
                                                --run.pushes;
                                                run.set(4, run.value[0]);
                                                platform::con().push_keys(std::string(static_cast<std::size_t>(enters), static_cast<char>(key::Enter)));
                                              }
                                              return true;
                                            }),
                           .valid = leaving(3, nullptr)},
      platform::FieldRules{.when = entering(4,
                                            [&run] {
                                              if (run.value[1] == "S" && platform::con().last_key() == key::Up &&
                                                  run.pushes > 0) {
                                                --run.pushes;
                                                run.set(4, run.value[0]);
                                                platform::con().push_keys(std::string(5, static_cast<char>(key::Up)));
                                              }
                                              return true;
                                            }),
                           .valid = leaving(4, nullptr)},
  };

  platform::FieldReader reader;
  for (int i = 0; i < kFields; ++i) {
    reader.add(run.row[i], run.col[i], run.value[i], rules[i]);
    const platform::Field& f = reader.fields().back();
    run.standard[i] = f.standard;
    run.enhanced[i] = f.enhanced;
    run.unselected[i] = f.unselected;
  }
  // Only the fields may be drawn from here on: the screen as it stands is the sentinel.
  run.sentinel = model.cells();
  const bool cursor_before = model.cursor_visible();

  std::size_t typed = 0;
  for (std::size_t i = 23; i < size; ++i, ++typed)
    run.keys.script.type(key_of(data[i]), typed_ahead ? 0 : static_cast<std::int64_t>(typed) + 1);
  // Esc ends the reading at once where it may; elsewhere Page Down does once the refusals are spent.
  if (rt.esc_ends_form) {
    run.keys.script.type(key::Esc, kLate);
  } else {
    for (int i = 0; i <= kRefusals; ++i) run.keys.script.type(key::PgDn, kLate + i);
  }
  run.keys.on_wait = [&run] { run.check(true); };

  int last = 0;
  try {
    last = reader.read();
  } catch (const testing_support::KeysExhausted&) {
    FUZZ_CHECK(false, "the reader still waited for a key after the ending keys\n" + run.where());
  }
  run.keys.on_wait = nullptr;

  FUZZ_CHECK(last == run.console.last_key(), "returned " + std::to_string(last));
  if (last == key::Esc) {
    FUZZ_CHECK(rt.esc_ends_form && run.current >= 0, "ended on Esc\n" + run.where());
    const int i = run.current;
    FUZZ_CHECK(run.value[i] == run.entered[i], "Esc left " + shown(run.value[i]) + " instead of " +
                                                   shown(run.entered[i]) + "\n" + run.where());
    run.width[i] = run.entered[i].size();
  } else {
    const bool full = last >= 32 && last <= 255 && rt.leave_full_field;
    FUZZ_CHECK(last == key::PgDn || last == key::PgUp || last == key::Enter || full || run.current < 0,
               "ended on key " + std::to_string(last) + "\n" + run.where());
  }
  run.check(false);
  FUZZ_CHECK(model.cursor_visible() == cursor_before, "cursor not put back\n" + run.where());
  g_run = nullptr;
  return 0;
}
