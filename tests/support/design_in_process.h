// Running the design command in the test's own process, on the built drive C.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "command/design_command.h"
#include "platform/files/host_file_system.h"

namespace tolvanek::testing {

struct DesignOutcome {
  int status;
  std::string out, err;
};

// One run: KIND FREQUENCY... with the analysis options, the format and the tolerance as typed
// (empty for none), or `batch` in place of the line's design, reading `input` for "-".
struct DesignCall {
  std::vector<std::string> line = {};
  AnalysisArguments analysis = {};
  std::string format = {}, tolerance = {}, batch = {}, input = {};
  bool utf8 = true;
  RowSink* rows = nullptr;             // where a batch's rows go in place of `out`; none: `out`
  DesignRecordCache* cache = nullptr;  // shared by the runs that name it
};

inline DesignOutcome runDesignInProcess(const DesignCall& call) {
  DesignOptions options;
  if (call.batch.empty()) {
    options.kind = call.line.front();
    options.frequencies.assign(call.line.begin() + 1, call.line.end());
  }
  options.batch = call.batch;
  options.format = call.format;
  options.tolerance = call.tolerance;
  options.driveC = TOLVANEK_BUILD_DRIVE_C;
  options.analysis = call.analysis;
  options.utf8 = call.utf8;
  HostFileSystem files;
  std::istringstream in(call.input);
  std::ostringstream out, err;
  const int status = runDesignCommand(options, files, in, out, err, call.rows, call.cache);
  return {status, out.str(), err.str()};
}

}  // namespace tolvanek::testing
