// The folder that receives the headless snapshots.
#pragma once

#include <filesystem>
#include <string>

namespace tolvanek {

// Makes the folder (and its parents) when it is not there yet. Returns an empty text when it
// is a folder now, or else why it is not: one line naming it.
std::string makeDumpFolder(const std::filesystem::path& folder);

// Removes what an earlier run left in the folder: its snapshot files (a name of four or more
// digits, a dot and an extension) and snapshots.tsv. Nothing else in it is touched, so that
// the folder shows one run. Throws std::filesystem::filesystem_error when one cannot go.
void removeEarlierDumps(const std::filesystem::path& folder);

}  // namespace tolvanek
