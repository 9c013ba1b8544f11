#pragma once
// Primitive meshes. Every primitive fits the unit cube centred on the origin
// (-0.5..0.5 on each axis), so an object's scale is its size in metres:
//   box      a cube
//   cylinder axis along Y, diameter 1, height 1
//   cone     base at y = -0.5, apex at y = +0.5
//   sphere   diameter 1
//   plane    a 1x1 quad at y = 0 facing +Y
//   ring     a flat annulus at y = 0 (inner diameter 0.7), 0.05 thick
//   wedge    a ramp: full height at z = -0.5, falling to nothing at z = +0.5
//   taper    a box narrowing towards +Z (80 % as wide, 55 % as tall at z = +0.5): booms, sticks
//   mound    a rough heap standing on y = -0.5, diameter 1 at its foot, flat-shaded
//   terrain  the plane with low rises (up to y = 0.5) inside a flat border
#include <cstdint>
#include <string_view>
#include <vector>

namespace render {

struct MeshVertex {
  float px, py, pz;
  float nx, ny, nz;
  float u, v;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
};

enum class Primitive : uint8_t { Box, Cylinder, Cone, Sphere, Plane, Ring, Wedge, Taper, Mound, Terrain, Dome, Count };
constexpr int kPrimitiveCount = static_cast<int>(Primitive::Count);

// Box for an unknown name; `known` tells which.
Primitive primitiveFromName(std::string_view name, bool* known = nullptr);
const char* primitiveName(Primitive p);
MeshData buildPrimitive(Primitive p);

}  // namespace render
