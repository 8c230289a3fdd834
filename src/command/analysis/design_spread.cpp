/*
 * Turns a design into a model that maps a set of part values to the figures of its filter kind.
 * The network table decides which parts vary and which figures are measured. Its spreadParts order
 * is shared by the model's parts and withValues, so values must come in that order.
 */
#include "command/analysis/design_spread.h"

namespace tolvanek {

SpreadModel spreadModelOf(const DesignParts& design, double resistorTolerance,
                          double capacitorTolerance) {
  const Network& network = networkOf(design.kind);
  SpreadModel model;
  for (const PartName part : network.spreadParts) {
    model.parts.push_back(
        {design.*partField(part), isResistor(part) ? resistorTolerance : capacitorTolerance});
    model.partNames.push_back(part);
  }
  for (const std::size_t figure : network.spreadFigures) {
    model.figures.push_back(&network.figures[figure]);
  }
  if (design.circuit.given) {
    // Every figure in the circuit comes from the one search on the loaded gain.
    model.evaluate = [&network, design](std::span<const double> values, std::span<double> figures) {
      const LoadedFigures loaded = loadedFiguresOf(withValues(design, values));
      for (std::size_t i = 0; i < network.spreadFigures.size(); ++i) {
        figures[i] = static_cast<double>(loaded.values[network.spreadFigures[i]]);
      }
    };
    return model;
  }
  // The design is captured by copy, so the model may outlive the caller's; the network is held by
  // reference and must stay alive.
  model.evaluate = [&network, design](std::span<const double> values, std::span<double> figures) {
    network.spreadFiguresOf(withValues(design, values), figures);
  };
  return model;
}

std::vector<double> figuresOf(const DesignParts& design) {
  // Zero tolerances will do, as only the nominal values are read.
  const SpreadModel model = spreadModelOf(design, 0, 0);
  std::vector<double> values, figures(model.figures.size());
  for (const TolerancedPart& part : model.parts) values.push_back(part.nominal);
  model.evaluate(values, figures);
  return figures;
}

// Fields outside spreadParts, such as the circuit, keep the design's values; `values` must hold an
// entry for each spread part.
DesignParts withValues(const DesignParts& design, std::span<const double> values) {
  DesignParts out = design;
  const std::span<const PartName> parts = networkOf(design.kind).spreadParts;
  for (std::size_t i = 0; i < parts.size(); ++i) out.*partField(parts[i]) = values[i];
  return out;
}

}  // namespace tolvanek
