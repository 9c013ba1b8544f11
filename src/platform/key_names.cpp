// Scene files may name key-code fields as scripts do ("f1", "escape", "none").
#include "platform/input.h"
#include "platform/registry.h"

namespace eng {
namespace {
const bool kKeyNames = [] {
  std::vector<std::pair<std::string, int>> names{{"none", 0}};
  for (int k = 1; k < kKeyCount; ++k) {
    const std::string_view n = keyName(static_cast<Key>(k));
    if (n != "none") names.emplace_back(std::string(n), k);
  }
  registerEnumNames(typeid(Key), std::move(names));
  return true;
}();
}  // namespace
}  // namespace eng
