// The plot as SVG text: one element per drawing step, coordinates to a hundredth of a pixel.

#include <cstdio>
#include <string>

#include "command/analysis/plot_scene.h"

namespace tolvanek {
namespace {

// Writes a scene as SVG text by appending to one string. svgOf puts down the header and the
// background, then visits the steps in order, and the write overload for each type adds its
// element. SVG paints in document order, so later steps cover earlier ones. The overloads share
// the helpers for colours, numbers, paths and escaping, so each value has the same form wherever
// it appears.
std::string colourOf(Colour c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

std::string number(double value) {
  char text[32];
  // snprintf cuts a text longer than 31 characters instead of running past the buffer.
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string escaped(const std::string& text) {
  std::string out;
  // One pass over the input, so the & of an entity just added is not escaped again.
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string pathOf(const std::vector<PlotPoint>& points) {
  std::string d;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Two points give "M1.00,2.00 L3.00,4.00"; no points give an empty string.
    d += (i == 0 ? "M" : " L") + number(points[i].x) + "," + number(points[i].y);
  }
  return d;
}

void write(std::string& out, const PlotArea& area) {
  out += "<path d=\"" + pathOf(area.points) + " Z\" fill=\"" + colourOf(area.colour) +
         "\" fill-opacity=\"" + number(area.opacity) + "\" stroke=\"none\"/>\n";
}

void write(std::string& out, const PlotLine& line) {
  out += "<path";
  if (!line.id.empty()) out += " id=\"" + escaped(line.id) + "\"";
  out += " d=\"" + pathOf(line.points) + "\" fill=\"none\" stroke=\"" + colourOf(line.colour) +
         "\" stroke-width=\"" + number(line.width) + "\"";
  // A single number serves for both dash and gap, the same pattern as the pixels have.
  if (line.dash > 0) out += " stroke-dasharray=\"" + number(line.dash) + "\"";
  out += "/>\n";
}

void write(std::string& out, const PlotText& text) {
  // In the order of TextAnchor's enumerators, whose values index it.
  static const char* const anchors[] = {"start", "middle", "end"};
  out += "<text x=\"" + number(text.x) + "\" y=\"" + number(text.y) + "\" fill=\"" +
         colourOf(text.colour) + "\" text-anchor=\"" + anchors[static_cast<int>(text.anchor)] +
         "\"";
  if (text.upright) {
    // Positive angles turn clockwise in SVG, so -90 reads upwards; turning about (x, y) keeps the
    // anchor in place.
    out += " transform=\"rotate(-90 " + number(text.x) + " " + number(text.y) + ")\"";
  }
  out += ">" + escaped(text.text) + "</text>\n";
}

}  // namespace

std::string svgOf(const PlotScene& scene) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The viewBox repeats the width and height, so one unit is one pixel and the scene's coordinates
  // need no scaling.
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(scene.width) +
         "\" height=\"" + std::to_string(scene.height) + "\" viewBox=\"0 0 " +
         std::to_string(scene.width) + " " + std::to_string(scene.height) +
         "\" font-family=\"monospace\" font-size=\"13\">\n";
  // Comes before the steps, since it would cover anything written ahead of it.
  out += "<rect width=\"100%\" height=\"100%\" fill=\"" + colourOf(scene.background) + "\"/>\n";
  for (const PlotStep& step : scene.steps) {
    std::visit([&](const auto& s) { write(out, s); }, step);
  }
  out += "</svg>\n";
  return out;
}

}  // namespace tolvanek
