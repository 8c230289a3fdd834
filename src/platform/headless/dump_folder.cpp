#include "platform/headless/dump_folder.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

namespace tolvanek {
namespace {

bool isSnapshotFile(const std::string& name) {
  if (name == "snapshots.tsv") return true;
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos || dot < 4 || dot + 1 == name.size()) return false;
  return std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot),
                     [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

std::string makeDumpFolder(const std::filesystem::path& folder) {
  const std::string name = "--dump " + folder.string();
  std::error_code error;
  const auto status = std::filesystem::status(folder, error);
  if (std::filesystem::is_directory(status)) return "";
  if (std::filesystem::exists(status)) return name + ": not a folder";
  std::filesystem::create_directories(folder, error);
  if (error) return name + ": cannot make the folder (" + error.message() + ")";
  return "";
}

void removeEarlierDumps(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> earlier;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_directory()) continue;
    if (isSnapshotFile(entry.path().filename().string())) earlier.push_back(entry.path());
  }
  for (const auto& path : earlier) std::filesystem::remove(path);
}

}  // namespace tolvanek
