#include "iso_time.h"

#include <cstdio>

namespace vantrel::devservice {
namespace {

using namespace std::chrono;

class Cursor {
 public:
  explicit Cursor(std::string_view text) : m_text(text) {}

  bool digits(int count, int& out) {
    if (m_pos + count > m_text.size()) return false;
    int value = 0;
    for (int i = 0; i < count; ++i) {
      const char c = m_text[m_pos + i];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    out = value;
    m_pos += count;
    return true;
  }

  bool accept(char c) {
    if (m_pos < m_text.size() && m_text[m_pos] == c) {
      ++m_pos;
      return true;
    }
    return false;
  }

  bool nextIsDigit() const { return m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9'; }
  bool atEnd() const { return m_pos == m_text.size(); }
  char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
  void skip() { ++m_pos; }

 private:
  std::string_view m_text;
  size_t m_pos = 0;
};

}  // namespace

std::string IsoTime::format(TimePoint time) {
  const auto ms = floor<milliseconds>(time);
  const auto day = floor<days>(ms);
  const year_month_day date{day};
  const hh_mm_ss clock{ms - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()), unsigned(date.month()),
                unsigned(date.day()), int(clock.hours().count()), int(clock.minutes().count()),
                int(clock.seconds().count()), int(clock.subseconds().count()));
  return text;
}

std::optional<TimePoint> IsoTime::parse(std::string_view text) {
  Cursor in(text);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!in.digits(4, y) || !in.accept('-') || !in.digits(2, mo) || !in.accept('-') || !in.digits(2, d)) return {};
  if (!in.accept('T') && !in.accept(' ')) return {};
  if (!in.digits(2, h) || !in.accept(':') || !in.digits(2, mi)) return {};
  long long micros = 0;
  if (in.accept(':')) {
    if (!in.digits(2, s)) return {};
    if (in.accept('.') || in.accept(',')) {
      int count = 0;
      while (in.nextIsDigit()) {
        if (count < 6) micros = micros * 10 + (in.peek() - '0');
        ++count;
        in.skip();
      }
      if (count == 0 || count > 9) return {};
      for (int i = count; i < 6; ++i) micros *= 10;
    }
  }
  int offsetMinutes = 0;
  if (!in.atEnd() && !in.accept('Z')) {
    const char sign = in.peek();
    if (sign != '+' && sign != '-') return {};
    in.skip();
    int oh = 0, om = 0;
    if (!in.digits(2, oh)) return {};
    if (in.accept(':')) {
      if (!in.digits(2, om)) return {};
    } else if (!in.atEnd() && !in.digits(2, om)) {
      return {};
    }
    if (oh > 23 || om > 59) return {};
    offsetMinutes = (sign == '-' ? -1 : 1) * (oh * 60 + om);
  }
  if (!in.atEnd() || h > 23 || mi > 59 || s > 59) return {};
  const year_month_day date{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
  if (!date.ok()) return {};
  const auto instant =
      sys_days{date} + hours{h} + minutes{mi} + seconds{s} + microseconds{micros} - minutes{offsetMinutes};
  // The clock counts nanoseconds in 64 bits (about the years 1678 to 2262); a time outside it is no time the
  // service can keep, rather than one that wraps around.
  constexpr auto earliest = ceil<microseconds>(TimePoint::min().time_since_epoch());
  constexpr auto latest = floor<microseconds>(TimePoint::max().time_since_epoch());
  if (instant.time_since_epoch() < earliest || instant.time_since_epoch() > latest) return {};
  return time_point_cast<system_clock::duration>(instant);
}

long long IsoTime::epochSeconds(TimePoint time) {
  return floor<seconds>(time.time_since_epoch()).count();
}

}  // namespace vantrel::devservice
