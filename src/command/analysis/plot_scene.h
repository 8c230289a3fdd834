// A picture as a short list of drawing steps in pixel coordinates (y down), which the SVG writer
// turns into elements and the PNG writer into pixels, so that both show the same plot.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tolvanek {

struct Colour {
  std::uint8_t r, g, b;
};

struct PlotPoint {
  double x, y;
};

// A path of straight segments; a dash length of 0 draws it solid.
struct PlotLine {
  std::vector<PlotPoint> points;
  Colour colour;
  double width = 1;
  double dash = 0;
  std::string id;  // names the path in the SVG (the curves' tests find them by it)
};

// A closed shape filled with a colour at the given opacity.
struct PlotArea {
  std::vector<PlotPoint> points;
  Colour colour;
  double opacity = 1;
};

enum class TextAnchor { start, middle, end };

// One line of ASCII text whose baseline starts, centres or ends at (x, y); `upright` turns it a
// quarter to the left, reading upwards, as an axis title.
struct PlotText {
  double x, y;
  std::string text;
  Colour colour;
  TextAnchor anchor = TextAnchor::start;
  bool upright = false;
};

using PlotStep = std::variant<PlotArea, PlotLine, PlotText>;

struct PlotScene {
  int width = 0, height = 0;
  Colour background{255, 255, 255};
  std::vector<PlotStep> steps;  // drawn in order, later over earlier
};

// The scene as an SVG document.
std::string svgOf(const PlotScene& scene);

// The scene as 8-bit RGB pixels, row after row from the top; text in the console's 8 x 16 glyphs.
std::vector<std::uint8_t> pixelsOf(const PlotScene& scene);

}  // namespace tolvanek
