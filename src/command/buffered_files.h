// A file system for one run of the design command: each file is opened once, on its first open,
// and stays open until the file system goes; its bytes are read in blocks and the first of them
// kept, so a batch of designs reads a table once however many designs use it. Nothing beyond a
// few blocks past the kept ones stays in memory, so a table padded to a gigabyte costs what a
// short one costs as long as its first records answer the lookups.
//
// Every open of a file sees the size the file had when it was first opened, and a file is read
// no further than that. A failed open is not kept: the next open tries again, and fails the way
// the file system under it fails. A failed read keeps nothing either and fails again next time.
#pragma once

#include <map>
#include <memory>

#include "program/file_system.h"

namespace tolvanek {

class BufferedFileSystem final : public FileSystem {
 public:
  // The bytes of a file read in one read of the file system below.
  static constexpr std::size_t kBlockSize = 64 * 1024;
  // Blocks from the start of a file that stay in memory once read: a scan starts at record 1.
  static constexpr std::uint64_t kKeptBlocks = 16;

  explicit BufferedFileSystem(FileSystem& files);
  ~BufferedFileSystem() override;

  std::unique_ptr<ReadableFile> openForReading(const std::filesystem::path& path) override;
  bool isFolder(const std::filesystem::path& path) override { return files_.isFolder(path); }

  class SharedFile;

 private:
  FileSystem& files_;
  std::map<std::filesystem::path, std::shared_ptr<SharedFile>> open_;
};

}  // namespace tolvanek
