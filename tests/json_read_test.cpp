// The quick JSON reader: what it reads must be what nlohmann's parser gives, value for
// value and type for type; what it is not sure of it must leave to nlohmann.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/json_read.h"

namespace {

using eng::json;

// Equal values of equal types; numbers to the bit.
bool same(const json& a, const json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_number_float()) {
    const double x = a.get<double>(), y = b.get<double>();
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  if (a.is_array() || a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
      if ((a.is_object() && i.key() != j.key()) || !same(*i, *j)) return false;
    return true;
  }
  return a == b;
}

TEST(JsonRead, ReadsPlainFilesAsNlohmannDoes) {
  const char* texts[] = {
      R"({"b": [1, -2, 3.5, -0, 0, 1e3, 2E-2, 1.25e+2, -0.0, 0.1, 123456789012345678, -123456789012345678, 1e-400],
          "a": {"x": null, "y": true, "z": false}, "s": "q\"\\\/\b\f\n\r\t e~", "": ""})",
      " \t\r\n[ [ ], { }, [[[\"deep\"]]] ] \n",
      R"({"a": 1, "a": [2]})",  // the last of a repeated key
      "[[], [1], [1, 2], [1, 2, 3], [1, 2, 3, 4], [1, 2, 3, 4, 5], [1, 2, 3, 4, 5, 6, 7, 8, 9], [[[1, 2, 3, 4, 5]], [{\"a\": [1]}]]]",
      "7", "\"text\"", "null", "-5.25e-3",
      // Short decimals are worked out without strtod: they must still match it to the bit.
      "[5.5567, 0.000123, 10.5, 100.0, -0.25, 0.1e1, 1e22, 1e23, 123456789012345e-22, 123456789012345e22, -1.5E+10]",
      "[123456789012345.6, 9007199254740993.0, 1.7976931348623157e308, 4.9e-324, 2.2250738585072014e-308, 0e5, 7e-23]",
  };
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    json quick;
    ASSERT_TRUE(eng::readPlainJson(t, quick));
    EXPECT_TRUE(same(quick, json::parse(t))) << quick.dump();
  }
}

TEST(JsonRead, LeavesWhatItIsNotSureOfToNlohmann) {
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  const std::string nul("[\"a\0b\"]", 7);
  const std::string cases[] = {
      "",           "   ",          "{",        "[1,]",         "{\"a\":1,}", "{,}",   "[1 2]",  "{\"a\" 1}",
      "{1: 2}",     "tru",          "nulll",    "01",           "1.",         ".5",    "+1",     "-",
      "1e",         "1e+",          "1e999",    "-1e999",       "12345678901234567890",
      "\"\\u00e9\"", "\"caf\xc3\xa9\"", "\"tab\there\"", "\"\\x\"", "\"open", "\xef\xbb\xbf{}", nul,
      deep,         "{} []",        "[1] x",
  };
  for (const std::string& t : cases) {
    SCOPED_TRACE(t);
    json quick = "untouched";
    EXPECT_FALSE(eng::readPlainJson(t, quick));
    EXPECT_EQ(quick, "untouched");
  }
}

}  // namespace
