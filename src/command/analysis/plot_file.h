// Writing a plot to the file the user named: SVG or PNG by the name's ending, made whole in
// memory, written into a hidden file beside the file and renamed over it only once complete, so
// that a failure never leaves a partial plot behind. Through symbolic links to the file they
// lead to, with an existing file's mode, owner and group; a file of several names, one whose
// folder cannot take the hidden file and a device are written in place.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "command/analysis/plot_scene.h"

namespace tolvanek {

enum class PlotFormat { svg, png };

// ".svg" or ".png", in any case; nothing for any other ending.
std::optional<PlotFormat> plotFormatOf(const std::filesystem::path& path);

// The file could not be written; what() is "cannot write PATH: reason".
class PlotFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void writePlot(const std::filesystem::path& path, PlotFormat format, const PlotScene& scene);

}  // namespace tolvanek
