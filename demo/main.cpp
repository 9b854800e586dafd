// placepicker-demo: a person picks a place with the modal picker. See NVXDemoProgram.h and
// --help.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/NVXDemoProgram.h"

#ifndef NVX_DEMO_PLACES_DATABASE
#define NVX_DEMO_PLACES_DATABASE ""
#endif

int main(int argc, char** argv) {
  // Run from the build tree, the demo answers from the database the data set-up built there,
  // unless told another one.
  std::error_code missing;
  const char* chosen = std::getenv("NVX_PLACES_DATABASE");
  if ((!chosen || !*chosen) && std::filesystem::is_regular_file(NVX_DEMO_PLACES_DATABASE, missing))
    setenv("NVX_PLACES_DATABASE", NVX_DEMO_PLACES_DATABASE, 1);
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return NVXDemoProgram::run(arguments);
}
