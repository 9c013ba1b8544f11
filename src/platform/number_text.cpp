/*
 * Turns a number into text by finding its shortest digits and exponent, laying them out in both
 * fixed and scientific form, and copying out the shorter. Sign, nan, infinity and zero are settled
 * first, so the digit search sees only positive finite values.
 */
#include "platform/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {

// The fewest significant digits that read back as `v`: digits (no point) and the decimal exponent.
template <class T>
int shortestDigits(T v, char* digits, int& exponent) {
  const int maxDigits = sizeof(T) == sizeof(float) ? 9 : 17;
  char buf[40];
  // Tries one more digit each time until the text reads back equal; 9 digits for float and 17 for
  // double always suffice. 47.5 stops at three, giving "475" and exponent 1.
  for (int p = 1; p <= maxDigits; ++p) {
    std::snprintf(buf, sizeof buf, "%.*e", p - 1, static_cast<double>(v));
    const T back = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(buf, nullptr)) : static_cast<T>(std::strtod(buf, nullptr));
    if (back == v || p == maxDigits) {
      // "d.ddde+XX"
      int n = 0;
      for (const char* c = buf; *c && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9') digits[n++] = *c;
      exponent = std::atoi(std::strchr(buf, 'e') + 1);
      while (n > 1 && digits[n - 1] == '0') --n;
      return n;
    }
  }
  return 0;
}

// Cuts the text off at last and adds no terminator.
char* put(char* out, char* last, const char* s, size_t n) {
  if (static_cast<size_t>(last - out) < n) n = static_cast<size_t>(last - out);
  std::memcpy(out, s, n);
  return out + n;
}

template <class T>
char* shortest(char* out, char* last, T v) {
  if (std::isnan(v)) return put(out, last, std::signbit(v) ? "-nan" : "nan", std::signbit(v) ? 4 : 3);
  // Testing the sign bit rather than v < 0 keeps negative zero as "-0".
  if (std::signbit(v)) {
    out = put(out, last, "-", 1);
    v = -v;
  }
  if (std::isinf(v)) return put(out, last, "inf", 3);
  if (v == 0) return put(out, last, "0", 1);
  char d[20];
  int x = 0;
  const int n = shortestDigits(v, d, x);
  // Fixed form.
  char fixed[400];
  int f = 0;
  if (x >= 0 && n <= x + 1) {
    // A whole number is written with all its digits, not the shortest ones padded with zeros.
    f = std::snprintf(fixed, sizeof fixed, "%.0f", static_cast<double>(v));
  } else if (x >= 0) {
    for (int i = 0; i <= x || i < n; ++i) {
      if (i == x + 1) fixed[f++] = '.';
      fixed[f++] = i < n ? d[i] : '0';
    }
  } else {
    fixed[f++] = '0', fixed[f++] = '.';
    // 0.00123 has exponent -3, so two zeros precede "123".
    for (int i = 0; i < -x - 1; ++i) fixed[f++] = '0';
    for (int i = 0; i < n; ++i) fixed[f++] = d[i];
  }
  // Scientific form: d[.ddd]e+XX, at least two exponent digits.
  char sci[40];
  int s = 0;
  sci[s++] = d[0];
  if (n > 1) {
    sci[s++] = '.';
    for (int i = 1; i < n; ++i) sci[s++] = d[i];
  }
  s += std::snprintf(sci + s, sizeof sci - static_cast<size_t>(s), "e%c%02d", x < 0 ? '-' : '+', x < 0 ? -x : x);
  // 10000 ties with "1e+04" at five characters and stays fixed; 100000 becomes "1e+05".
  return s < f ? put(out, last, sci, static_cast<size_t>(s)) : put(out, last, fixed, static_cast<size_t>(f));
}

}  // namespace

char* shortestText(char* first, char* last, double v) { return shortest(first, last, v); }
char* shortestText(char* first, char* last, float v) { return shortest(first, last, v); }

}  // namespace eng
