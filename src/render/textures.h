#pragma once
// Procedural textures, generated once at start-up into the layers of one
// texture array. Layer 0 is plain white (no texture).
#include <cstdint>
#include <string_view>
#include <vector>

namespace render {

constexpr int kTextureSize = 256;

// The layer for a texture name; 0 (white) for "" and for names not known (`known` tells).
int textureLayer(std::string_view name, bool* known = nullptr);
int textureLayerCount();
// RGBA8 pixels of one layer, kTextureSize square, seamless when tiled.
void buildTexture(int layer, std::vector<uint8_t>& rgba);

}  // namespace render
