// Writes the program's icon as PNG files, one for each size of the desktop's icon theme.
//
//   make_icon FOLDER   writes FOLDER/48x48/tolvanek.png and FOLDER/96x96/tolvanek.png

#include <filesystem>
#include <iostream>

#include "platform/png_writer.h"
#include "platform/program_icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_icon FOLDER\n";
    return 2;
  }
  try {
    for (const int scale : {1, 2}) {
      const int size = tolvanek::kIconSize * scale;
      const std::filesystem::path folder =
          std::filesystem::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size));
      std::filesystem::create_directories(folder);
      tolvanek::writePng(folder / "tolvanek.png", tolvanek::programIcon(scale));
    }
  } catch (const std::exception& e) {
    std::cerr << "make_icon: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
