#pragma once
// The markers' colours and shapes. Each kind of marker keeps its colour (dig green,
// delivery blue; the pits' yellow and black stripes) and also has a shape on the minimap,
// so it reads without colour; the colour-vision palette moves dig and delivery apart for
// red-green colour blindness (tests/marker_colours_test.cpp measures how far).
#include "platform/math.h"

namespace eng {
class Engine;
}

namespace game {

enum class MarkerKind { Dig, Delivery, Hazard };

struct MarkerPalette {
  eng::Color dig, delivery, tip, hazard;  // tip: the work spot beside a truck
};
constexpr eng::Color rgb(int hex) { return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, 1}; }
// As authored in the level sites; the hazard is the pits' striped yellow, which stays.
inline constexpr MarkerPalette kStandardMarkers{rgb(0x31c46c), rgb(0x2f8cff), rgb(0xf0a020), {1.0f, 0.82f, 0.1f, 1}};
// For red-green colour blindness: dig turns aqua, delivery a deeper blue, the truck's spot crimson.
inline constexpr MarkerPalette kColourVisionMarkers{rgb(0x2ee6c8), rgb(0x2f5bff), rgb(0xf0004b), {1.0f, 0.82f, 0.1f, 1}};

// The minimap's shape for each kind: a sprite drawn in the marker's colour.
inline constexpr const char* kDigIcon = "icon-excavator";
inline constexpr const char* kDeliveryIcon = "icon-truck";

// Gives every destination of the scene, shown or not, its minimap shape, and its beacon,
// mark and minimap colours from the palette chosen.
void styleMarkers(eng::Engine& e, bool colourVision);

}  // namespace game
