// The parts' panel texts of many designs, more values than the texts kept for values met before,
// against the texts written afresh: a kept text is only ever given for its own value.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "command/filter_design.h"
#include "console/code_page_437.h"
#include "platform/files/host_file_system.h"
#include "result/part_text.h"

namespace tolvanek {
namespace {

std::string freshPanelText(const Part& part) {
  const Text text =
      part.isResistor() ? resistorPanelText(part.value) : capacitorPanelText(part.value);
  std::string utf8;
  for (std::size_t i = 0; i < text.size(); ++i) appendUtf8(utf8, unicodeOf(codeAt(text, i)));
  return utf8;
}

TEST(PanelText, EveryPartHasTheTextOfItsOwnValue) {
  HostFileSystem files;
  const FilterKind kinds[] = {FilterKind::lowPass, FilterKind::highPass, FilterKind::bandPass,
                              FilterKind::notch};
  int differing = 0;
  // Twice over, so that texts kept the first time are met again.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 3000; ++i) {
      DesignRequest request;
      request.kind = kinds[i % 4];
      request.frequency = std::pow(10.0, 6.0 * (i * 7 % 3000) / 3000);
      request.upper = request.frequency * 3 + 1;
      request.tolerance = i % 3 == 0 ? 1 : i % 3 == 1 ? 5 : 10;
      const DesignReport report = makeDesign(request, files, TOLVANEK_BUILD_DRIVE_C);
      for (const Part& part : report.parts) {
        if (part.panel != freshPanelText(part) && ++differing <= 5) {
          ADD_FAILURE() << "value " << part.value << ": " << part.panel << ", written afresh "
                        << freshPanelText(part);
        }
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace tolvanek
