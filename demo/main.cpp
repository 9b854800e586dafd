// placepicker-demo: a person picks a place with the modal picker. See NVXDemoProgram.h and
// --help.
#include <string>
#include <vector>

#include "demo/NVXDemoProgram.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return NVXDemoProgram::run(arguments);
}
