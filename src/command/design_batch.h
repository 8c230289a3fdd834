// The design command's batch: one design per line of a file, one row per design.
#pragma once

#include <filesystem>
#include <iosfwd>

#include "command/batch_options.h"
#include "command/batch_rows.h"
#include "command/network/network.h"
#include "program/file_system.h"

namespace tolvanek {

// The exit statuses of the design command.
inline constexpr int kDesignDone = 0;
inline constexpr int kDesignFailed = 1;
inline constexpr int kDesignUsage = 2;

// One design per line of `in` ("kind,frequency,upper,tolerance", then the circuit's
// "source_ohms,load_ohms,load_farads" or the columns a header names; a header line optional;
// blank and '#' lines skipped), made with the batch's options, one CSV row or JSON line per
// design to `rows`, in order; the exit status 0 when every line made its design, 1 when one
// failed or when a row cannot be written (the batch stops there), 2 when the batch cannot be
// read to its end or its header cannot be read, and 128 + the signal's number when a signal
// stopped it.
int runDesignBatch(std::istream& in, const BatchOptions& options, FileSystem& files,
                   const std::filesystem::path& driveC, RowSink& rows, std::ostream& err);
int runDesignBatch(std::istream& in, const BatchOptions& options, FileSystem& files,
                   const std::filesystem::path& driveC, std::ostream& out, std::ostream& err);
// A plain batch, without options.
int runDesignBatch(std::istream& in, bool json, FileSystem& files,
                   const std::filesystem::path& driveC, std::ostream& out, std::ostream& err);

}  // namespace tolvanek
