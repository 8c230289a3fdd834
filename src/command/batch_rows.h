// Where a batch's rows go: each row whole, checked as it is written.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace tolvanek {

class RowSink {
 public:
  virtual ~RowSink() = default;
  // Writes one row, its line end included; false when it could not be written whole, and then
  // `fault()` says why.
  virtual bool write(std::string_view row) = 0;
  virtual std::string fault() const = 0;
  // The signal (SIGINT, SIGTERM, SIGHUP) that came while a row was being written, 0 for none:
  // the batch stops after that row with 128 + its number.
  virtual int stopSignal() const { return 0; }
};

// Rows into a stream, flushed after each one.
class StreamRows final : public RowSink {
 public:
  explicit StreamRows(std::ostream& out) : out_(out) {}
  bool write(std::string_view row) override;
  std::string fault() const override { return "the stream failed"; }

 private:
  std::ostream& out_;
};

// Rows into a file descriptor (standard output), each with one write call (more only when the
// system takes part of a row), so nothing is held back and a signal never cuts a row. While it
// exists, SIGINT, SIGTERM and SIGHUP end the program with 128 + the signal's number at once
// when no row is being written, and after the row when one is (a second signal ends it at
// once); SIGXFSZ is ignored, so a file size limit is met as a failed write. A row that fails
// part-way in a plain file is cut off again, so the file ends with the last whole row.
// One at a time.
class DescriptorRows final : public RowSink {
 public:
  explicit DescriptorRows(int descriptor);
  ~DescriptorRows() override;
  DescriptorRows(const DescriptorRows&) = delete;
  DescriptorRows& operator=(const DescriptorRows&) = delete;

  bool write(std::string_view row) override;
  std::string fault() const override;
  int stopSignal() const override;

 private:
  int descriptor_;
  int error_ = 0;
};

}  // namespace tolvanek
