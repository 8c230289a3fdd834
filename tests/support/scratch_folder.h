// A test's own empty folder under the system's temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace tolvanek::testing {

// Made empty and with a name of its own (tolvanek-NAME-XXXXXX); removed with everything in it
// when it goes out of scope, unless the test has failed by then: a failure's files stay to be
// looked at.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name = "scratch") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("tolvanek-" + name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make the scratch folder " + pattern);
    }
    path_ = pattern;
  }
  ~ScratchFolder() {
    if (::testing::Test::HasFailure()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  bool empty() const { return std::filesystem::is_empty(path_); }
  // The names of the files in it, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      out.push_back(entry.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tolvanek::testing
