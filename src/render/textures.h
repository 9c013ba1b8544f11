#pragma once
// Procedural textures, generated once at start-up into the layers of one
// texture array. Layer 0 is plain white (no texture).
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/jobs.h"

namespace render {

constexpr int kTextureSize = 256;

// The layer for a texture name; 0 (white) for "" and for names not known (`known` tells).
int textureLayer(std::string_view name, bool* known = nullptr);
int textureLayerCount();
// RGBA8 pixels of one layer, kTextureSize square, seamless when tiled.
void buildTexture(int layer, std::vector<uint8_t>& rgba);
// Every layer and its whole mip chain, level by level (each level's layers one after
// another, as one upload takes them). Each texel of a smaller level is the rounded
// mean of the 2x2 it covers, as a GPU's mipmap generation makes it; done here so the
// software rasteriser does not spend the window's start on it.
std::vector<std::vector<uint8_t>> buildTextureLevels();
// Each layer's levels ([layer][level]), made by jobs: where jobs share the page's one
// thread, each makes a few rows, so no browser task is long; the job returned hands
// them over once all are made.
using TextureLayers = std::vector<std::vector<std::vector<uint8_t>>>;
eng::Job<TextureLayers> startTextureLayers();
int textureLevelCount();

}  // namespace render
