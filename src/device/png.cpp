/*
 * Encodes RGBA pixels to PNG in memory with stb_image_write, then hands the finished bytes to
 * replaceFile(), so a failed encode leaves the disk untouched.
 */
#include "device/png.h"

#include "device/safe_files.h"

#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace dev {

bool writePng(const std::string& path, int width, int height, const uint8_t* rgba) {
  if (width <= 0 || height <= 0 || !rgba || path.empty()) return false;
  std::string data;
  // A captureless lambda converts to the C callback stb expects; the string to fill travels
  // through the `out` pointer.
  auto append = [](void* out, void* bytes, int n) { static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), static_cast<size_t>(n)); };
  // Rows are tightly packed: 4 bytes a pixel, so a 1280-pixel row has a stride of 5120.
  if (!stbi_write_png_to_func(append, &data, width, height, 4, rgba, width * 4)) return false;
  // Beside it, created exclusively, then renamed: never written through a planted link.
  std::string why;
  return replaceFile(path, data, 0644, why);
}

}  // namespace dev
