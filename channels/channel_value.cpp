#include "channels/channel_value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vantrel::channels {

namespace {

void appendQuoted(std::string& out, const std::string& text) {
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void appendDouble(std::string& out, double value) {
  char digits[32];
  auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), value);
  std::string_view text(digits, static_cast<std::size_t>(end - digits));
  out += text;
  if (std::isfinite(value) && text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void appendValue(std::string& out, const ChannelValue& value) {
  if (value.isNull()) {
    out += "null";
  } else if (auto flag = value.toBool()) {
    out += *flag ? "true" : "false";
  } else if (auto integer = value.toInt()) {
    out += std::to_string(*integer);
  } else if (value.isDouble()) {
    appendDouble(out, *value.toNumber());
  } else if (const std::string* text = value.asString()) {
    appendQuoted(out, *text);
  } else if (const ChannelValue::List* list = value.asList()) {
    out += '[';
    for (std::size_t i = 0; i < list->size(); ++i) {
      if (i > 0) out += ", ";
      appendValue(out, (*list)[i]);
    }
    out += ']';
  } else if (const ChannelValue::Map* map = value.asMap()) {
    out += '{';
    bool first = true;
    for (const auto& [key, entry] : *map) {
      if (!first) out += ", ";
      first = false;
      appendQuoted(out, key);
      out += ": ";
      appendValue(out, entry);
    }
    out += '}';
  }
}

}  // namespace

ChannelValue::ChannelValue(const ChannelValue& other) = default;
ChannelValue::ChannelValue(ChannelValue&& other) noexcept = default;
ChannelValue& ChannelValue::operator=(const ChannelValue& other) = default;
ChannelValue& ChannelValue::operator=(ChannelValue&& other) noexcept = default;
ChannelValue::~ChannelValue() = default;

std::optional<bool> ChannelValue::toBool() const {
  if (const bool* value = std::get_if<bool>(&m_value)) return *value;
  return std::nullopt;
}

std::optional<std::int64_t> ChannelValue::toInt() const {
  if (const std::int64_t* value = std::get_if<std::int64_t>(&m_value)) return *value;
  return std::nullopt;
}

std::optional<double> ChannelValue::toNumber() const {
  if (const std::int64_t* value = std::get_if<std::int64_t>(&m_value)) return static_cast<double>(*value);
  if (const double* value = std::get_if<double>(&m_value)) return *value;
  return std::nullopt;
}

std::optional<std::int64_t> ChannelValue::toTruncatedInt() const {
  if (const std::int64_t* value = std::get_if<std::int64_t>(&m_value)) return *value;
  const double* value = std::get_if<double>(&m_value);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  const double truncated = std::trunc(*value);
  // 2^63 is exactly representable; anything at or beyond it (either sign, bar -2^63 itself) cannot be
  // converted without undefined behaviour.
  constexpr double limit = 9223372036854775808.0;
  if (truncated >= limit || truncated < -limit) return std::nullopt;
  return static_cast<std::int64_t>(truncated);
}

const ChannelValue* ChannelValue::find(std::string_view key) const {
  const Map* map = asMap();
  if (!map) return nullptr;
  auto found = map->find(key);
  return found == map->end() ? nullptr : &found->second;
}

std::string ChannelValue::describe() const {
  std::string out;
  appendValue(out, *this);
  return out;
}

}  // namespace vantrel::channels
