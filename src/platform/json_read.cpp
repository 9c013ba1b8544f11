#include "platform/json_read.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace eng {

namespace {

// Deeper files are left to nlohmann and the loaders' own nesting limits.
constexpr int kMaxDepth = 200;

bool digit(char c) { return c >= '0' && c <= '9'; }

// A decimal of at most 15 significant digits and a power of ten within 22 is one
// exact double times or divided by another: the single, correctly rounded operation
// gives the value strtod gives. Anything else goes to strtod.
bool exactDecimal(const char* s, const char* end, double& out) {
  static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const bool negative = *s == '-';
  if (negative) ++s;
  std::uint64_t mantissa = 0;
  int significant = 0, scale = 0;
  bool point = false;
  for (; s < end && (digit(*s) || *s == '.'); ++s) {
    if (*s == '.') {
      point = true;
      continue;
    }
    if (mantissa == 0 && *s == '0') {
      if (point) --scale;
      continue;
    }
    if (++significant > 15) return false;
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(*s - '0');
    if (point) --scale;
  }
  if (s < end) {  // the exponent
    ++s;
    const bool down = *s == '-';
    if (*s == '+' || *s == '-') ++s;
    int e = 0;
    for (; s < end; ++s) {
      if (e > 1000) return false;
      e = e * 10 + (*s - '0');
    }
    scale += down ? -e : e;
  }
  double v = static_cast<double>(mantissa);
  if (mantissa != 0) {
    if (scale < -22 || scale > 22) return false;
    v = scale < 0 ? v / kPow10[-scale] : v * kPow10[scale];
  }
  out = negative ? -v : v;
  return true;
}

struct Reader {
  const char* p;
  const char* end;

  void space() {
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
  }

  bool literal(const char* word, size_t n) {
    if (static_cast<size_t>(end - p) < n || std::memcmp(p, word, n) != 0) return false;
    p += n;
    return true;
  }

  bool value(json& out, int depth) {
    if (p >= end) return false;
    switch (*p) {
      case '{': return object(out, depth);
      case '[': return array(out, depth);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't': return literal("true", 4) && (out = true, true);
      case 'f': return literal("false", 5) && (out = false, true);
      case 'n': return literal("null", 4) && (out = nullptr, true);
      default: return number(out);
    }
  }

  bool object(json& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++p;
    out = json::object();
    auto& members = out.get_ref<json::object_t&>();
    space();
    if (p < end && *p == '}') return ++p, true;
    for (;;) {
      space();
      if (p >= end || *p != '"') return false;
      std::string key;
      if (!string(key)) return false;
      space();
      if (p >= end || *p != ':') return false;
      ++p;
      space();
      // A key written twice keeps its last value, as nlohmann's parser does.
      if (!value(members[std::move(key)], depth + 1)) return false;
      space();
      if (p >= end) return false;
      if (*p == ',') {
        ++p;
        continue;
      }
      if (*p == '}') return ++p, true;
      return false;
    }
  }

  bool array(json& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++p;
    out = json::array();
    auto& items = out.get_ref<json::array_t&>();
    space();
    if (p < end && *p == ']') return ++p, true;
    // Most arrays are points and colours: the first few items wait here, so the array
    // is allocated once and no larger than it needs to be.
    json few[4];
    size_t n = 0;
    for (;;) {
      space();
      json* slot;
      if (n < std::size(few)) {
        slot = &few[n];
      } else {
        if (n == std::size(few)) {
          items.reserve(2 * std::size(few));
          for (json& f : few) items.push_back(std::move(f));
        }
        slot = &items.emplace_back();
      }
      if (!value(*slot, depth + 1)) return false;
      ++n;
      space();
      if (p >= end) return false;
      if (*p == ',') {
        ++p;
        continue;
      }
      if (*p != ']') return false;
      ++p;
      if (n <= std::size(few)) {
        items.reserve(n);
        for (size_t i = 0; i < n; ++i) items.push_back(std::move(few[i]));
      }
      return true;
    }
  }

  // ASCII text and the one-letter escapes; "\u", control and non-ASCII bytes are
  // nlohmann's to check.
  bool string(std::string& s) {
    ++p;
    const char* run = p;
    while (p < end) {
      const auto c = static_cast<unsigned char>(*p);
      if (c == '"') {
        s.append(run, p);
        ++p;
        return true;
      }
      if (c == '\\') {
        s.append(run, p);
        if (end - p < 2) return false;
        switch (p[1]) {
          case '"': s += '"'; break;
          case '\\': s += '\\'; break;
          case '/': s += '/'; break;
          case 'b': s += '\b'; break;
          case 'f': s += '\f'; break;
          case 'n': s += '\n'; break;
          case 'r': s += '\r'; break;
          case 't': s += '\t'; break;
          default: return false;
        }
        p += 2;
        run = p;
        continue;
      }
      if (c < 0x20 || c >= 0x80) return false;
      ++p;
    }
    return false;
  }

  // JSON's number grammar exactly. Whole numbers are kept as integers (unsigned unless
  // negative) as nlohmann keeps them; fractions go through strtod as in nlohmann.
  bool number(json& out) {
    const char* start = p;
    const bool negative = *p == '-';
    if (negative) ++p;
    if (p >= end) return false;
    if (*p == '0') {
      ++p;
    } else if (*p >= '1' && *p <= '9') {
      while (p < end && digit(*p)) ++p;
    } else {
      return false;
    }
    bool fraction = false;
    if (p < end && *p == '.') {
      fraction = true;
      ++p;
      if (p >= end || !digit(*p)) return false;
      while (p < end && digit(*p)) ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
      fraction = true;
      ++p;
      if (p < end && (*p == '+' || *p == '-')) ++p;
      if (p >= end || !digit(*p)) return false;
      while (p < end && digit(*p)) ++p;
    }
    const size_t n = static_cast<size_t>(p - start);
    if (!fraction) {
      if (n - (negative ? 1 : 0) > 18) return false;  // near the 64-bit limits: nlohmann decides
      std::uint64_t v = 0;
      for (const char* q = start + (negative ? 1 : 0); q < p; ++q) v = v * 10 + static_cast<std::uint64_t>(*q - '0');
      if (negative)
        out = -static_cast<std::int64_t>(v);
      else
        out = v;
      return true;
    }
    if (double d; exactDecimal(start, p, d)) {
      out = d;
      return true;
    }
    char text[64];
    if (n >= sizeof text) return false;
    std::memcpy(text, start, n);
    text[n] = '\0';
    char* stop = nullptr;
    const double d = std::strtod(text, &stop);
    // A locale with another decimal mark stops early: nlohmann knows what to do then.
    if (stop != text + n || !std::isfinite(d)) return false;
    out = d;
    return true;
  }
};

}  // namespace

bool readPlainJson(std::string_view text, json& out) {
  Reader r{text.data(), text.data() + text.size()};
  r.space();
  json v;
  if (!r.value(v, 1)) return false;
  r.space();
  if (r.p != r.end) return false;
  out = std::move(v);
  return true;
}

}  // namespace eng
