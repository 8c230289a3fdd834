// The folder that receives the headless snapshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tolvanek {

// The first line of snapshots.tsv.
inline constexpr std::string_view kSnapshotTableHeading = "snapshot\tscreen\trow\tcol\tbells";

// Makes the folder (and its parents) when it is not there yet. Returns an empty text when it
// is a folder now, or else why it is not: one line naming it.
std::string makeDumpFolder(const std::filesystem::path& folder);

// The snapshot whose file `name` is, as a dump names them (1 is 0001.txt, 12345 is 12345.png;
// .txt, .attr or .png); 0 for any other name.
std::uint64_t snapshotNumberOf(const std::string& name);

// The number of snapshot rows in `table` when it has a dump's snapshots.tsv shape: the heading,
// rows numbered on from 1, perhaps an exit row last, and perhaps a last row cut short by a run
// that was killed. Empty when it is anything else, or cannot be read.
std::optional<std::uint64_t> dumpTableRows(const std::filesystem::path& table);

// The dump folder refuses this run: another run writes into it, or it holds what no dump wrote.
// The message is one line without the program's name.
struct DumpFolderRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A dump folder, held for one run: no other run writes into it while this one is alive (an
// advisory lock on the folder itself, released when it closes, so no lock file is left).
class DumpFolder {
 public:
  // Locks `folder` (which is there) and removes an earlier dump's snapshot files from it, so
  // that the folder shows this run alone. It may hold only what a dump writes, or anything
  // beside a snapshots.tsv that a dump wrote; whatever is not a dump's stays untouched. Throws
  // DumpFolderRefused, having removed nothing, when the folder is in use or holds anything
  // else, and std::runtime_error naming the file and the reason when a file cannot go.
  explicit DumpFolder(std::filesystem::path folder);
  ~DumpFolder();
  DumpFolder(const DumpFolder&) = delete;
  DumpFolder& operator=(const DumpFolder&) = delete;

  const std::filesystem::path& path() const { return folder_; }

 private:
  void refuseOrClear();

  std::filesystem::path folder_;
  int descriptor_ = -1;  // open on the folder, holding its lock
};

}  // namespace tolvanek
