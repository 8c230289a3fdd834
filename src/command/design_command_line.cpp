// The design command on the program's command line: its options and their help.

#include "command/design_command_line.h"

#include <langinfo.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <clocale>
#include <iostream>
#include <string_view>
#include <utility>

namespace tolvanek {
namespace {

// Whether the character set of the user's locale is UTF-8.
bool localeIsUtf8() {
  // A null locale only asks for the present setting and changes nothing.
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  // Copied, because the next setlocale may overwrite the text this pointer leads to.
  const std::string restore = previous ? previous : "C";
  // The empty name takes the locale from the environment (LC_ALL, LC_CTYPE, LANG). When that
  // locale does not exist the call changes nothing, and the character set read below is that of
  // the setting before.
  std::setlocale(LC_CTYPE, "");
  // Compared before the locale is put back, since nl_langinfo's text may not outlast the next
  // setlocale. The string_view makes it a comparison of characters, not of pointers.
  const bool utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  // The locale belongs to the whole process, so it is left as it was found.
  std::setlocale(LC_CTYPE, restore.c_str());
  return utf8;
}

// CLI11 keeps references to these fields and fills them while the line is read, so `sets` must
// outlive the parsing. The defaults in the help are words only: nothing here sets them, and a
// changed default needs its help changed too.
void addPartSetOptions(CLI::App& command, PartSetArguments& sets) {
  command.add_option("--capacitors", sets.capacitors,
                     "Capacitors from ladder (the screens' choice, the default), E3, E6, E12, E24 "
                     "or a stock FILE of values, one a line");
  command.add_option("--cap-range", sets.capRange,
                     "The capacitors a series or a file may give: MIN..MAX (100p..10u)");
  command.add_option("--resistors", sets.resistors,
                     "Resistors from table (the tolerance's drive C table, the default), E12, "
                     "E24, E48, E96, E192 or a stock FILE of values, one a line");
  command.add_option("--min-ohms", sets.minOhms,
                     "The smallest resistor a series or a file may give (100)");
  command.add_option("--max-ohms", sets.maxOhms,
                     "The largest resistor a series or a file may give (1M)");
}

// Binds each option to its field of `a`, under the same rule of lifetime as the part sets. The
// values are only collected here; runDesignCommand has them checked together with the format, so a
// refusal comes as the command's own message.
void addAnalysisOptions(CLI::App& command, AnalysisArguments& a) {
  command.add_flag("--spread", a.spread,
                   "Tolerance spread: the worst case over every corner of the parts and a Monte "
                   "Carlo draw of them (5, 50 and 95 % points)");
  command.add_option("--samples", a.samples, "Monte Carlo samples, 1 to 100000000 (10000)");
  command.add_option("--seed", a.seed, "Seed of the draws' std::mt19937_64 (1)");
  command.add_option("--cap-tolerance", a.capacitorTolerance,
                     "Capacitor tolerance in percent for the spread, the notch's search and the "
                     "bill of materials, 0 up to but not 100 (10)");
  command.add_flag("--alternatives", a.alternatives,
                   "Other part choices: each resistor's other neighbour, its best series or "
                   "parallel pair, the notch's R3 as two R1 in parallel, each beside its "
                   "tolerance band");
  command.add_option("--series", a.series,
                     "Snap the resistors to E12, E24, E48, E96 or E192 instead of the table "
                     "(--resistors over the whole series, 1 Ohm to 10 MOhm)");
  command.add_flag("--compensate", a.compensate,
                   "Band pass: R1 and R2 chosen so that the loaded edges fall on the request");
  command.add_option("--plot", a.plot, "Write the magnitude and phase to FILE.svg or FILE.png");
  command.add_option("--source-ohms", a.sourceOhms,
                     "Resistance of the source driving the filter, written as frequencies are "
                     "(50, 4k7, 1M) (0)");
  command.add_option("--load-ohms", a.loadOhms, "Resistance of the load across the output (open)");
  command.add_option("--load-farads", a.loadFarads,
                     "Capacitance of the load across the output: 100p, 20pF (0)");
  addPartSetOptions(command, a.partSets);
  // The list may be split by spaces or commas: "--at 50,60" and "--at 50 60" both give two
  // entries. "--at 50 Hz" gives two as well, which checkFigureOptions recognises as a number and
  // its stray unit.
  command
      .add_option("--at", a.at,
                  "Give the gain and phase at each FREQUENCY (one or more, or a list 50,60)")
      ->type_name("FREQUENCY")
      ->delimiter(',');
  // The type name is a label for the help and refuses nothing; checkFigureOptions turns away other
  // words. Leaving the option out differs from basic: "--at 60" alone turns the further figures
  // on, "--at 60 --figures basic" does not.
  command
      .add_option("--figures", a.figures,
                  "basic (the design's own figures) or all: with the phases, the notch's band "
                  "and Q, the rise time and the step response in --plot (basic; the further "
                  "figures come with a circuit option or --at)")
      ->type_name("basic|all");
}

}  // namespace

// The options hold references into options_ and the search callback holds `this`, so the object
// must stay at its address until the line has been read.
DesignCommandLine::DesignCommandLine(CLI::App& cli, std::filesystem::path defaultDriveC) {
  // Set before --drive-c is added, because capture_default_str takes the value of that moment for
  // the help.
  options_.driveC = std::move(defaultDriveC);
  CLI::App* command = cli.add_subcommand(
      "design",
      "Design a filter without the screens and report what its parts achieve.\n"
      "KIND is lowpass, highpass, notch (one FREQUENCY) or bandpass (two: lower, upper).");
  // Not marked as required, since --batch goes without a kind; runDesignCommand reports a kind
  // missing from a single design.
  command->add_option("kind", options_.kind,
                      "lowpass, highpass, bandpass or notch, in any case, low-pass too");
  // Kept as text, because forms such as 4k7 or 60hz are no plain numbers for the parser to
  // convert.
  command->add_option("frequency", options_.frequencies,
                      "Hertz, written 1000, 1e3, 1k, 4k7, 2.2M, 1meg, 15kHz or 60hz (m is milli, "
                      "M and meg mega; the unit in any case)");
  command->add_option("--tolerance", options_.tolerance,
                      "Resistor tolerance in percent: 1 (the default), 5 or 10; 5% is 5");
  command->add_option("--format", options_.format,
                      "text (the default), json, csv, spice (a plain netlist), ngspice (a "
                      "netlist that measures the figures), bom (the parts as CSV) or kicad (a "
                      "KiCad 6 schematic); csv or json with --batch");
  command->add_option("--batch", options_.batch,
                      "One design per line kind,frequency,upper,tolerance, perhaps then "
                      "source_ohms,load_ohms,load_farads, with the options (- for standard input)");
  command
      ->add_option("--drive-c", options_.driveC,
                   "Folder that stands for drive C: (resistor tables)")
      ->capture_default_str();
  addAnalysisOptions(*command, options_.analysis);
  // Given with or without its N: the callback runs either way, while the line is read.
  command
      ->add_option_function<std::string>(
          "--search",
          [this](const std::string& best) {
            // A flag apart from N: without an N the text is empty, which alone could not tell a
            // search from none.
            options_.analysis.search = true;
            options_.analysis.searchBest = best;
          },
          "Search every combination of the stock values for the N best designs in the circuit "
          "(5); put it after the frequencies or give N")
      ->expected(0, 1)
      ->type_name("[N]")
      // Before the kind is looked at: "--search notch 50" took the kind for N.
      ->check(CLI::Validator(
          [](const std::string& best) {
            // Empty text passes, as all_of holds for no characters, and that is --search without
            // N. "3" passes, "notch" and "2.5" do not; the size of N is not looked at here.
            const bool digits =
                std::all_of(best.begin(), best.end(), [](char c) { return c >= '0' && c <= '9'; });
            // For a CLI11 validator an empty string means accepted, and any other text is the
            // error shown.
            return digits ? std::string()
                          : "\"" + best +
                                "\" is not how many of the best: give N, or put "
                                "--search after the frequencies";
          },
          "N"));
  command
      ->add_option("--neighbours", options_.analysis.neighbours,
                   "The search's stock values tried on each side of each exact value, 1 to 20 (3)")
      ->type_name("K");
  // The statuses told here repeat the kDesign constants and must change with them. The doubled
  // backslashes in the printf example print as \n, which the shell's printf turns into line ends.
  command->footer(
      "Examples:\n"
      "  tolvanek design lowpass 1k --tolerance 5\n"
      "  tolvanek design highpass 15kHz --tolerance 10 --format json\n"
      "  tolvanek design bandpass 50 5k --format csv\n"
      "  tolvanek design notch 60Hz --tolerance 5 --format ngspice > notch.cir && ngspice -b "
      "notch.cir\n"
      "  tolvanek design lowpass 10k --source-ohms 1k --format kicad > lowpass.kicad_sch\n"
      "  printf 'lowpass,1k,,5\\nbandpass,50,5000,1\\n' | tolvanek design --batch - --format json\n"
      "  tolvanek design notch 60 --tolerance 5 --spread --cap-tolerance 5 --plot notch.svg\n"
      "  tolvanek design bandpass 50 5k --compensate --series E96 --alternatives\n"
      "  tolvanek design notch 50 --capacitors E12 --resistors E24\n"
      "  tolvanek design lowpass 10k --capacitors stock-caps.txt --resistors E96 --max-ohms 100k\n"
      "  tolvanek design notch 50 --at 50 60 --figures all --plot notch.png\n"
      "  tolvanek design notch 50 --series E24 --search 3 --cap-tolerance 5\n"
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
  // These rows bypass the buffer of std::cout; text still waiting there would come out after them,
  // hence the flush first.
  DescriptorRows rows(STDOUT_FILENO);
  return runDesignCommand(options_, files, std::cin, std::cout, std::cerr, &rows);
}

// The null batchRows makes runDesignCommand wrap `out` for a batch's rows, so nothing goes to the
// process's own standard output from here.
int DesignCommandLine::run(FileSystem& files, std::istream& in, std::ostream& out,
                           std::ostream& err, DesignRecordCache* cache) {
  // The signs still follow the process's locale, not the stream given.
  options_.utf8 = localeIsUtf8();
  return runDesignCommand(options_, files, in, out, err, nullptr, cache);
}

}  // namespace tolvanek
