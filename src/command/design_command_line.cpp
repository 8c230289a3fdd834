// The design command on the program's command line: its options and their help.

#include "command/design_command_line.h"

#include <langinfo.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <clocale>
#include <iostream>
#include <string_view>
#include <utility>

namespace tolvanek {
namespace {

// Whether the character set of the user's locale is UTF-8.
bool localeIsUtf8() {
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  const std::string restore = previous ? previous : "C";
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  std::setlocale(LC_CTYPE, restore.c_str());
  return utf8;
}

void addAnalysisOptions(CLI::App& command, AnalysisArguments& a) {
  command.add_flag("--spread", a.spread,
                   "Tolerance spread: the worst case over every corner of the parts and a Monte "
                   "Carlo draw of them (5, 50 and 95 % points)");
  command.add_option("--samples", a.samples, "Monte Carlo samples, 1 to 100000000 (10000)");
  command.add_option("--seed", a.seed, "Seed of the draws' std::mt19937_64 (1)");
  command.add_option("--cap-tolerance", a.capacitorTolerance,
                     "Capacitor tolerance in percent for the spread, 0 up to but not 100 (10)");
  command.add_flag("--alternatives", a.alternatives,
                   "Other part choices: each resistor's other neighbour, its best series or "
                   "parallel pair, the notch's R3 as two R1 in parallel");
  command.add_option("--series", a.series,
                     "Snap the resistors to E12, E24, E48, E96 or E192 instead of the table");
  command.add_flag("--compensate", a.compensate,
                   "Band pass: R1 and R2 chosen so that the loaded edges fall on the request");
  command.add_option("--plot", a.plot, "Write the magnitude and phase to FILE.svg or FILE.png");
  command.add_option("--source-ohms", a.sourceOhms,
                     "Resistance of the source driving the filter, written as frequencies are "
                     "(50, 4k7, 1M) (0)");
  command.add_option("--load-ohms", a.loadOhms, "Resistance of the load across the output (open)");
  command.add_option("--load-farads", a.loadFarads,
                     "Capacitance of the load across the output: 100p, 20pF (0)");
}

}  // namespace

DesignCommandLine::DesignCommandLine(CLI::App& cli, std::filesystem::path defaultDriveC) {
  options_.driveC = std::move(defaultDriveC);
  CLI::App* command = cli.add_subcommand(
      "design",
      "Design a filter without the screens and report what its parts achieve.\n"
      "KIND is lowpass, highpass, notch (one FREQUENCY) or bandpass (two: lower, upper).");
  command->add_option("kind", options_.kind,
                      "lowpass, highpass, bandpass or notch, in any case, low-pass too");
  command->add_option("frequency", options_.frequencies,
                      "Hertz, written 1000, 1e3, 1k, 4k7, 2.2M, 1meg, 15kHz or 60hz (m is milli, "
                      "M and meg mega; the unit in any case)");
  command->add_option("--tolerance", options_.tolerance,
                      "Resistor tolerance in percent: 1 (the default), 5 or 10; 5% is 5");
  command->add_option("--format", options_.format,
                      "text (the default), json, csv or spice; csv or json with --batch");
  command->add_option("--batch", options_.batch,
                      "One design per line kind,frequency,upper,tolerance (- for standard input)");
  command
      ->add_option("--drive-c", options_.driveC,
                   "Folder that stands for drive C: (resistor tables)")
      ->capture_default_str();
  addAnalysisOptions(*command, options_.analysis);
  command->footer(
      "Examples:\n"
      "  tolvanek design lowpass 1k --tolerance 5\n"
      "  tolvanek design highpass 15kHz --tolerance 10 --format json\n"
      "  tolvanek design bandpass 50 5k --format csv\n"
      "  tolvanek design notch 60Hz --tolerance 5 --format spice > notch.cir && ngspice -b "
      "notch.cir\n"
      "  printf 'lowpass,1k,,5\\nbandpass,50,5000,1\\n' | tolvanek design --batch - --format json\n"
      "  tolvanek design notch 60 --tolerance 5 --spread --cap-tolerance 5 --plot notch.svg\n"
      "  tolvanek design bandpass 50 5k --compensate --series E96 --alternatives\n"
      "\n"
      "Exit status: 0 done, 1 a design failed (a refused frequency, no standard resistor large\n"
      "enough, a resistor table that cannot be read, a row that cannot be written), 2 a usage\n"
      "error; a batch stopped by SIGINT, SIGTERM or SIGHUP ends with 128 + the signal's number.");
}

int DesignCommandLine::run(FileSystem& files) {
  options_.utf8 = localeIsUtf8();
  if (options_.batch.empty()) {
    return runDesignCommand(options_, files, std::cin, std::cout, std::cerr);
  }
  // A batch writes its rows straight to standard output, each in one piece.
  std::cout.flush();
  DescriptorRows rows(STDOUT_FILENO);
  return runDesignCommand(options_, files, std::cin, std::cout, std::cerr, &rows);
}

int DesignCommandLine::run(FileSystem& files, std::istream& in, std::ostream& out,
                           std::ostream& err) {
  options_.utf8 = localeIsUtf8();
  return runDesignCommand(options_, files, in, out, err);
}

}  // namespace tolvanek
