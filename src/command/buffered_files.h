// A file system that reads a file whole on the first read and serves every record from memory.
// A file is still opened, read and closed within one calculation, and fails the way the file
// system under it fails; only the number of reads changes, from one per record to a few per file.
#pragma once

#include "program/file_system.h"

namespace tolvanek {

class BufferedFileSystem final : public FileSystem {
 public:
  explicit BufferedFileSystem(FileSystem& files) : files_(files) {}

  std::unique_ptr<ReadableFile> openForReading(const std::filesystem::path& path) override;
  bool isFolder(const std::filesystem::path& path) override { return files_.isFolder(path); }

 private:
  FileSystem& files_;
};

}  // namespace tolvanek
