#pragma once
// A quick reader for the plain JSON the game's own files hold. It builds the same
// values nlohmann's parser would, or gives up (returns false) on anything it is not
// sure of: a syntax error, "\u" escapes, bytes beyond ASCII, deep nesting, numbers at
// the edges of their types. The caller then parses with nlohmann, which also words
// the error, so a file reads the same either way.
#include <string_view>

#include "platform/registry.h"

namespace eng {

bool readPlainJson(std::string_view text, json& out);

}  // namespace eng
