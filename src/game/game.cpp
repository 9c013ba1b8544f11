// The game library: its components register themselves with the engine.
namespace game {}
