#pragma once
#include <cstdint>
#include <string>

namespace dev {

// Writes 8-bit RGBA pixels, rows from the top, as a PNG. The file appears whole or
// not at all (written beside it, then renamed). Returns false when it could not be written.
bool writePng(const std::string& path, int width, int height, const uint8_t* rgba);

}  // namespace dev
