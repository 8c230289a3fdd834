// Files opened once per run and read in blocks, for the design command.

#include "command/buffered_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tolvanek {

// One file as the run has it open: the file below, its size at the first open, and the blocks
// read so far. The kept blocks from the start stay; of the later ones only the last two read,
// which is what a scan moving forward (and reading back one record) needs.
class BufferedFileSystem::SharedFile {
 public:
  explicit SharedFile(std::unique_ptr<ReadableFile> file)
      : file_(std::move(file)), size_(file_->size()) {}

  std::uint64_t size() const { return size_; }

  // The bytes of a block that stays, read now if they are not yet; nothing for a later block
  // (which may go), for bytes that span two blocks, and when the read fails.
  std::span<const unsigned char> heldBytes(std::uint64_t offset, std::size_t length) {
    const std::uint64_t index = offset / kBlockSize;
    // Within a block, so as small as a block.
    const auto within = static_cast<std::size_t>(offset - index * kBlockSize);
    if (offset >= size_ || index >= kKeptBlocks || length > kBlockSize - within) return {};
    try {
      const std::vector<unsigned char>& block = blockAt(index);
      if (within >= block.size()) return {};
      return std::span(block).subspan(within, std::min<std::size_t>(length, block.size() - within));
    } catch (const FileFault&) {
      return {};
    }
  }

  std::size_t readAt(std::uint64_t offset, std::span<unsigned char> bytes) {
    if (offset >= size_ || bytes.empty()) return 0;
    const std::uint64_t index = offset / kBlockSize;
    const std::vector<unsigned char>& block = blockAt(index);
    const auto within = static_cast<std::size_t>(offset - index * kBlockSize);  // below a block
    if (within >= block.size()) return 0;  // the file ended early: it shrank after the open
    const std::size_t count = std::min<std::size_t>(bytes.size(), block.size() - within);
    std::memcpy(bytes.data(), block.data() + within, count);
    return count;
  }

 private:
  const std::vector<unsigned char>& blockAt(std::uint64_t index) {
    if (const auto found = blocks_.find(index); found != blocks_.end()) return found->second;
    std::vector<unsigned char> block = readBlock(index);
    if (index >= kKeptBlocks) {
      // Only the block before this one stays of the later ones.
      std::erase_if(blocks_, [&](const auto& entry) {
        return entry.first >= kKeptBlocks && entry.first + 1 != index;
      });
    }
    return blocks_.emplace(index, std::move(block)).first->second;
  }

  // A failed read throws its FileFault, as an unbuffered read would, and keeps nothing.
  std::vector<unsigned char> readBlock(std::uint64_t index) const {
    const std::uint64_t start = index * kBlockSize;
    std::vector<unsigned char> block(
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, size_ - start)));
    std::size_t got = 0;
    while (got < block.size()) {
      const std::size_t count = file_->readAt(start + got, std::span(block).subspan(got));
      if (count == 0) break;
      got += count;
    }
    block.resize(got);
    return block;
  }

  std::unique_ptr<ReadableFile> file_;
  std::uint64_t size_;
  std::map<std::uint64_t, std::vector<unsigned char>> blocks_;
};

namespace {

// One open of a shared file.
class BufferedFile final : public ReadableFile {
 public:
  explicit BufferedFile(std::shared_ptr<BufferedFileSystem::SharedFile> file)
      : file_(std::move(file)) {}

  std::size_t readAt(std::uint64_t offset, std::span<unsigned char> bytes) override {
    return file_->readAt(offset, bytes);
  }
  std::uint64_t size() const override { return file_->size(); }
  std::span<const unsigned char> heldBytes(std::uint64_t offset, std::size_t length) override {
    return file_->heldBytes(offset, length);
  }

 private:
  std::shared_ptr<BufferedFileSystem::SharedFile> file_;
};

}  // namespace

BufferedFileSystem::BufferedFileSystem(FileSystem& files) : files_(files) {}

BufferedFileSystem::~BufferedFileSystem() = default;

std::unique_ptr<ReadableFile> BufferedFileSystem::openForReading(
    const std::filesystem::path& path) {
  auto found = open_.find(path);
  if (found == open_.end()) {
    found = open_.emplace(path, std::make_shared<SharedFile>(files_.openForReading(path))).first;
  }
  return std::make_unique<BufferedFile>(found->second);
}

}  // namespace tolvanek
