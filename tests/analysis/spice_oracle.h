// The independent check of the analysis: each design's figures measured by ngspice's AC analysis
// of the same parts, in batch mode. The figures come from ngspice's own node voltages on fine
// sweeps: the edges where |H|^2 crosses half the peak, the notch at the vertex of a parabola
// through the least point and its neighbours.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "command/analysis/design_spread.h"

namespace tolvanek::testing {

struct SweepPoint {
  double hertz;
  double squaredGain;
};

class SpiceOracle {
 public:
  SpiceOracle() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tolvanek-spice-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
  }
  ~SpiceOracle() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  SpiceOracle(const SpiceOracle&) = delete;
  SpiceOracle& operator=(const SpiceOracle&) = delete;

  // The figures of the kind in the order of spreadModelOf; `guess` (the analysis's own figures)
  // only places the narrow sweeps, which must contain what they look for.
  std::vector<double> figuresOf(const DesignParts& d, const std::vector<double>& guess) {
    switch (d.kind) {
      case FilterKind::lowPass:
      case FilterKind::highPass: {
        const auto points = sweep(d, guess[0]);
        return {crossing(points, 0.5)};
      }
      case FilterKind::bandPass: {
        const double centre = std::sqrt(guess[0] * guess[1]);
        const SweepPoint peak = vertex(sweep(d, centre), true);
        const double half = peak.squaredGain / 2;
        return {crossing(sweep(d, guess[0]), half), crossing(sweep(d, guess[1]), half),
                10 * std::log10(peak.squaredGain)};
      }
      case FilterKind::notch: {
        const SweepPoint least = vertex(sweep(d, guess[0]), false);
        return {least.hertz, 10 * std::log10(least.squaredGain)};
      }
    }
    return {};
  }

  // The figures of the parts between their source and load, in the order of spreadModelOf and
  // then, but for the band pass, whose peak is among them, the passband's gain in dB:
  // the half-power level taken from the passband ngspice measures itself, at DC (`passbandHz`
  // 0), at a high-frequency limit (infinity) or at the peak near `passbandHz`, which must lie
  // within 2e-5 of it.
  std::vector<double> loadedFiguresOf(const DesignParts& d, const std::vector<double>& guess,
                                      double passbandHz) {
    double passband = 0;
    if (passbandHz == 0) {
      passband = sweep(d, guess[0] * 1e-7)[20].squaredGain;
    } else if (std::isinf(passbandHz)) {
      passband = sweep(d, guess[0] * 1e7)[20].squaredGain;
    } else {
      // A wide band's peak is too flat for a vertex within the sweep; its greatest point lies
      // within 2e-5 of the peak, and so within 1e-9 of its gain.
      for (const SweepPoint& point : sweep(d, passbandHz)) {
        passband = std::max(passband, point.squaredGain);
      }
    }
    switch (d.kind) {
      case FilterKind::lowPass:
      case FilterKind::highPass:
        return {crossing(sweep(d, guess[0]), passband / 2), 10 * std::log10(passband)};
      case FilterKind::bandPass:
        return {crossing(sweep(d, guess[0]), passband / 2),
                crossing(sweep(d, guess[1]), passband / 2), 10 * std::log10(passband)};
      case FilterKind::notch: {
        const SweepPoint least = vertex(sweep(d, guess[0]), false);
        return {least.hertz, 10 * std::log10(least.squaredGain), 10 * std::log10(passband)};
      }
    }
    return {};
  }

  // 41 points within 2e-5 relative of `around`: 1e-6 apart.
  std::vector<SweepPoint> sweep(const DesignParts& d, double around) {
    const std::filesystem::path netlist = folder_ / "design.cir", data = folder_ / "sweep.txt";
    std::ofstream out(netlist);
    out.precision(17);
    out << "design\n";
    if (d.circuit.sourceOhms > 0) {
      out << "V1 src 0 DC 0 AC 1\nRS src in " << static_cast<double>(d.circuit.sourceOhms) << "\n";
    } else {
      out << "V1 in 0 DC 0 AC 1\n";
    }
    if (d.circuit.loadOhms) out << "RL out 0 " << static_cast<double>(*d.circuit.loadOhms) << "\n";
    if (d.circuit.loadFarads > 0) {
      out << "CL out 0 " << static_cast<double>(d.circuit.loadFarads) << "\n";
    }
    switch (d.kind) {
      case FilterKind::lowPass:
        out << "R1 in out " << d.r1 << "\nC1 out 0 " << d.c1 << "\n";
        break;
      case FilterKind::highPass:
        out << "C1 in out " << d.c1 << "\nR1 out 0 " << d.r1 << "\n";
        break;
      case FilterKind::bandPass:
        out << "R1 in a " << d.r1 << "\nC1 a 0 " << d.c1 << "\nC2 a out " << d.c2 << "\nR2 out 0 "
            << d.r2 << "\n";
        break;
      case FilterKind::notch:
        out << "R1 in a " << d.r1 << "\nR2 a out " << d.r2 << "\nC3 a 0 " << d.c3 << "\nC1 in b "
            << d.c1 << "\nC2 b out " << d.c2 << "\nR3 b 0 " << d.r3 << "\n";
        break;
    }
    out << ".control\nset numdgt=15\nac lin 41 " << around * (1 - 2e-5) << " "
        << around * (1 + 2e-5) << "\nwrdata " << data.string() << " v(out)\n.endc\n.end\n";
    out.close();
    const std::string command =
        "ngspice -b " + netlist.string() + " >" + (folder_ / "log.txt").string() + " 2>&1";
    // ngspice's batch mode ends with status 1 when the netlist has no .print line: the data
    // file alone tells whether the sweep ran.
    std::filesystem::remove(data);
    if (std::system(command.c_str()) == -1) throw std::runtime_error("ngspice did not start");
    std::ifstream in(data);
    std::vector<SweepPoint> points;
    double f, re, im;
    while (in >> f >> re >> im) points.push_back({f, re * re + im * im});
    if (points.size() != 41) throw std::runtime_error("ngspice wrote no sweep");
    return points;
  }

 private:
  // Where |H|^2 crosses `level`, by linear interpolation between the two points around it.
  static double crossing(const std::vector<SweepPoint>& points, double level) {
    for (std::size_t i = 1; i < points.size(); ++i) {
      const double a = points[i - 1].squaredGain - level, b = points[i].squaredGain - level;
      if ((a <= 0) != (b <= 0)) {
        return points[i - 1].hertz + (points[i].hertz - points[i - 1].hertz) * a / (a - b);
      }
    }
    throw std::runtime_error("the level lies outside the sweep");
  }
  // The vertex of the parabola through the extreme point and its two neighbours.
  static SweepPoint vertex(const std::vector<SweepPoint>& points, bool peak) {
    std::size_t k = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
      if (peak ? points[i].squaredGain > points[k].squaredGain
               : points[i].squaredGain < points[k].squaredGain)
        k = i;
    }
    if (k == 0 || k + 1 == points.size()) throw std::runtime_error("the extreme lies at an end");
    const double h = points[k + 1].hertz - points[k].hertz;
    const double y0 = points[k - 1].squaredGain, y1 = points[k].squaredGain,
                 y2 = points[k + 1].squaredGain;
    const double curvature = y0 - 2 * y1 + y2;
    const double offset = (y0 - y2) / (2 * curvature);
    return {points[k].hertz + offset * h, y1 - (y0 - y2) * offset / 4};
  }

  std::filesystem::path folder_;
};

}  // namespace tolvanek::testing
