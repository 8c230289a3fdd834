// The design command inside the web page, for its calculator: `tolvanek design` run on an
// argument vector, its standard output and standard error kept for the page to read, and the
// result screen of the same design drawn by the program's own code into a 640 x 480 picture.
// The page calls these directly; none of them waits, so they also run while the program is
// stopped at a key wait.

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "command/analysis/plot_scene.h"
#include "command/buffered_files.h"
#include "command/design_command_line.h"
#include "command/option_checks.h"
#include "command/report_record.h"
#include "console/console.h"
#include "console/printable_text.h"
#include "platform/files/host_file_system.h"
#include "platform/screen_frame.h"
#include "result/result_screens.h"

// Exported to the page (the same as emscripten's keep-alive mark, whose header belongs to the
// web front end's folder).
#define TOLVANEK_PAGE_EXPORT extern "C" __attribute__((used))

namespace tolvanek {
namespace {

constexpr int kUsageStatus = 2;
constexpr const char* kDriveC = "/drive-c";

// What the last call wrote, read back by the page, and the design the calls share.
struct PageCall {
  std::string input;  // the arguments the page wrote, each ended by a NUL
  std::string out;
  std::string err;
  std::vector<std::uint32_t> picture;  // RGBA: the result screen, 640 x 480, or the plot
  int pictureWidth = 0, pictureHeight = 0;
  // The calculator writes one design in every format, a run of the command each: its record
  // (spread, search and all) is made by the first and taken by the others.
  DesignRecordCache records;
};
PageCall call;

std::vector<std::string> argumentsOf(std::string_view packed) {
  std::vector<std::string> arguments;
  while (!packed.empty()) {
    const std::size_t end = packed.find('\0');
    arguments.emplace_back(packed.substr(0, end));
    if (end == std::string_view::npos) break;
    packed.remove_prefix(end + 1);
  }
  return arguments;
}

// The command line's own line for a parser error: one line, escapes shown.
std::string usageLine(std::string message) {
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
    message.pop_back();
  }
  return "tolvanek: " + printableText(message) + "\n";
}

// Reads `tolvanek design ARGUMENTS` as the program's command line does. Returns the parsed
// command, or null with `status` set and the parser's output in `out` and `err`.
std::unique_ptr<DesignCommandLine> parseDesign(const std::vector<std::string>& arguments,
                                               CLI::App& cli, int& status, std::ostream& out,
                                               std::ostream& err) {
  auto design = std::make_unique<DesignCommandLine>(cli, kDriveC);
  std::vector<const char*> argv{"tolvanek", "design"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  try {
    cli.parse(static_cast<int>(argv.size()), argv.data());
    return design;
  } catch (const CLI::Success& e) {  // --help
    status = cli.exit(e, out, err);
  } catch (const CLI::Error& e) {
    err << usageLine(std::string(e.what()) + " (see tolvanek --help)");
    status = kUsageStatus;
  }
  return nullptr;
}

// A front end that keeps the first screen the program waits at and ends the run there.
struct KeptScreen {};
class ScreenKeeper final : public Platform {
 public:
  void show(const ScreenModel& screen, WaitReason) override {
    if (!kept) kept = screen;
  }
  Key nextKey() override { throw KeptScreen{}; }
  void ring() override {}
  void finish(const ScreenModel&, const ProgramEnd&) override {}

  std::optional<ScreenModel> kept;
};

// The design state the result screen shows for a report: its kind, frequencies, tolerance and
// parts.
DesignState stateOf(const DesignReport& report) {
  DesignState state;
  state.kind = report.request.kind;
  state.cutoff = report.cutoff;
  state.lowerCutoff = report.lowerCutoff;
  state.upperCutoff = report.upperCutoff;
  state.tolerance = static_cast<float>(report.request.tolerance);
  for (const Part& part : report.parts) state.*fieldOf(part.name) = part.value;
  return state;
}

void showResultScreen(Session& session) {
  drawSchematic(session);
  switch (*session.state.kind) {
    case FilterKind::lowPass:
    case FilterKind::highPass:
      return showLowHighPassResults(session);
    case FilterKind::bandPass:
      return showBandPassResults(session);
    case FilterKind::notch:
      return showNotchResults(session);
  }
}

}  // namespace
}  // namespace tolvanek

// The page writes the arguments here (`size` bytes, each ended by a NUL) before a call.
TOLVANEK_PAGE_EXPORT char* webCommandRoom(int size) {
  tolvanek::call.input.assign(static_cast<std::size_t>(size < 0 ? 0 : size), '\0');
  return tolvanek::call.input.data();
}

// Runs `tolvanek design ARGUMENTS` on the arguments in the room, with an empty standard input
// and files in the page's memory; returns its exit status. Its outputs stay for webCommandOut
// and webCommandErr.
TOLVANEK_PAGE_EXPORT int webDesign() {
  using namespace tolvanek;
  // The toolchain starts with a umask of 0777, which would leave the plot unreadable.
  ::umask(022);
  std::ostringstream out;
  std::ostringstream err;
  int status = 0;
  try {
    CLI::App cli{"tolvanek", "tolvanek"};
    const std::unique_ptr<DesignCommandLine> design =
        parseDesign(argumentsOf(call.input), cli, status, out, err);
    if (design) {
      HostFileSystem files;
      std::istringstream none;
      status = design->run(files, none, out, err, &call.records);
    }
  } catch (const std::bad_alloc&) {
    err << "tolvanek: design: out of memory\n";
    status = 1;
  }
  call.out = out.str();
  call.err = err.str();
  return status;
}

// Forgets the design the runs share: the page calls it whenever it writes the files a design
// may read (its stock lists).
TOLVANEK_PAGE_EXPORT void webForgetDesign() {
  tolvanek::call.records.forget();
}

// The plot the last run drew (--plot) as RGBA pixels in the picture, for the page to save as
// PNG: 1 with its size at webPictureWidth and webPictureHeight, 0 when that run drew none.
TOLVANEK_PAGE_EXPORT int webPlotPicture() {
  using namespace tolvanek;
  call.picture.clear();
  const PlotScene* plot = call.records.lastPlot();
  if (!plot) return 0;
  try {
    const PlotScene& scene = *plot;
    const std::vector<std::uint8_t> rgb = pixelsOf(scene);
    call.picture.resize(rgb.size() / 3);
    for (std::size_t i = 0; i < call.picture.size(); ++i) {
      call.picture[i] = std::uint32_t{rgb[3 * i]} | std::uint32_t{rgb[3 * i + 1]} << 8 |
                        std::uint32_t{rgb[3 * i + 2]} << 16 | std::uint32_t{0xFF} << 24;
    }
    call.pictureWidth = scene.width, call.pictureHeight = scene.height;
    return 1;
  } catch (const std::bad_alloc&) {
    call.picture.clear();
  }
  return 0;
}

TOLVANEK_PAGE_EXPORT int webPictureWidth() {
  return tolvanek::call.pictureWidth;
}
TOLVANEK_PAGE_EXPORT int webPictureHeight() {
  return tolvanek::call.pictureHeight;
}

TOLVANEK_PAGE_EXPORT const char* webCommandOut() {
  return tolvanek::call.out.data();
}
TOLVANEK_PAGE_EXPORT int webCommandOutSize() {
  return static_cast<int>(tolvanek::call.out.size());
}
TOLVANEK_PAGE_EXPORT const char* webCommandErr() {
  return tolvanek::call.err.data();
}
TOLVANEK_PAGE_EXPORT int webCommandErrSize() {
  return static_cast<int>(tolvanek::call.err.size());
}

// Draws the result screen of the design the arguments in the room make, as the program shows
// it after the design's entries: 1 with the picture at webPicture, 0 when the arguments make no
// design (the command says why).
TOLVANEK_PAGE_EXPORT int webResultScreen() {
  using namespace tolvanek;
  call.picture.clear();
  try {
    CLI::App cli{"tolvanek", "tolvanek"};
    std::ostringstream ignored;
    int status = 0;
    const std::unique_ptr<DesignCommandLine> design =
        parseDesign(argumentsOf(call.input), cli, status, ignored, ignored);
    if (!design) return 0;
    const DesignOptions& options = design->options();
    if (options.kind.empty() || !options.batch.empty()) return 0;
    const std::vector<std::string_view> frequencies(options.frequencies.begin(),
                                                    options.frequencies.end());
    DesignRequest request = requestOf(options.kind, frequencies, options.tolerance);
    // The parts are the same without the spread and the alternatives, which only add to the
    // report (and would take the longest).
    Analysis analysis =
        checkedAnalysis(options.analysis, request, reportFormatOf(options.format, false));
    analysis.spread = false;
    analysis.alternatives = false;
    request.circuit = analysis.circuit;
    HostFileSystem host;
    BufferedFileSystem files(host);
    const ReportRecord* kept = call.records.keptFor(options);
    const ReportRecord record = kept ? *kept : makeReportRecord(request, analysis, files, kDriveC);

    ScreenKeeper keeper;
    Console console(keeper);
    Session session{console, stateOf(record.design), kDriveC, files};
    try {
      showResultScreen(session);
    } catch (const KeptScreen&) {
    }
    if (!keeper.kept) return 0;
    const IndexedImage frame = composeFrame(*keeper.kept, {true, true});
    call.picture.resize(frame.pixels.size());
    call.pictureWidth = 640, call.pictureHeight = 480;
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
      const Rgb& c = kPalette[frame.pixels[i] & 0x0F];
      call.picture[i] = std::uint32_t{c.red} | std::uint32_t{c.green} << 8 |
                        std::uint32_t{c.blue} << 16 | std::uint32_t{0xFF} << 24;
    }
    return 1;
  } catch (const UsageFault&) {
  } catch (const DesignFailure&) {
  } catch (const ProgramEnd&) {  // an error stop on the way
  } catch (const std::bad_alloc&) {
  }
  return 0;
}

TOLVANEK_PAGE_EXPORT const std::uint32_t* webPicture() {
  return tolvanek::call.picture.data();
}
