// tolvanek in a web page: the program on the page's canvas, with the resistor tables that the
// build embedded in the page's in-memory file system under /drive-c.

#include "app/program_driver.h"
#include "platform/files/host_file_system.h"
#include "platform/web/web_platform.h"

int main() {
  const std::unique_ptr<tolvanek::Platform> page = tolvanek::openPage();
  tolvanek::HostFileSystem files;
  tolvanek::Program program(*page, files, "/drive-c");
  const tolvanek::ProgramEnd end = program.run();
  page->finish(program.console.screen(), end);
  return end.status;
}
