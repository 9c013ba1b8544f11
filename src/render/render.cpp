// OpenGL ES 3 renderer.
namespace render {}
