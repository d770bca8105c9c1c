#pragma once

// clang 14 lacks the builtin that libstdc++ 12 builds std::source_location on, so its <source_location> declares
// nothing. The fuzz build (and only it) force-includes this header: the same type, built on the older builtins clang
// 14 has. With a compiler that has the real one, this adds nothing.

#include <source_location>

#if !defined(__cpp_lib_source_location) && defined(__clang__)

#include <cstdint>

namespace std {

struct source_location {
  static constexpr source_location current(const char* file = __builtin_FILE(),
                                           const char* function = __builtin_FUNCTION(),
                                           std::uint_least32_t line = __builtin_LINE(),
                                           std::uint_least32_t column = __builtin_COLUMN()) noexcept {
    source_location where;
    where.m_file = file;
    where.m_function = function;
    where.m_line = line;
    where.m_column = column;
    return where;
  }

  constexpr source_location() noexcept = default;
  constexpr std::uint_least32_t line() const noexcept { return m_line; }
  constexpr std::uint_least32_t column() const noexcept { return m_column; }
  constexpr const char* file_name() const noexcept { return m_file; }
  constexpr const char* function_name() const noexcept { return m_function; }

 private:
  const char* m_file = "";
  const char* m_function = "";
  std::uint_least32_t m_line = 0;
  std::uint_least32_t m_column = 0;
};

}  // namespace std

#endif
