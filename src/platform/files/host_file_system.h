// The file system of this machine, through open and pread.
#pragma once

#include "program/file_system.h"

namespace tolvanek {

class HostFileSystem final : public FileSystem {
 public:
  std::unique_ptr<ReadableFile> openForReading(const std::filesystem::path& path) override;
  bool isFolder(const std::filesystem::path& path) override;
};

}  // namespace tolvanek
