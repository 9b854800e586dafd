/*
 * Lets a test start a command-line tool and then look at its exit status and captured output. Both
 * wrappers go through runPlacesTool and differ only in the program path, taken from a macro. Both
 * macros must be defined wherever this header is included, even if only one wrapper is called,
 * because the inline bodies name them.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/demo/DemoProcess.h"

// One run of nvx_places_query or nvx_places_import: its exit status and what it printed.
struct PlacesToolRun {
  // Stays -1 only until runPlacesTool stores what DemoProcess::run returns.
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the tool to its end.
inline PlacesToolRun runPlacesTool(const std::string& program, std::vector<std::string> arguments,
                                   std::map<std::string, std::string> environment = {}) {
  DemoProcess::Options options;
  options.arguments = std::move(arguments);
  options.environment = std::move(environment);
  PlacesToolRun run;
  run.status =
      DemoProcess::run(program, options, DemoProcess::kPatienceSeconds, &run.out, &run.err);
  return run;
}

inline PlacesToolRun runQueryTool(std::vector<std::string> arguments,
                                  std::map<std::string, std::string> environment = {}) {
  return runPlacesTool(NVX_PLACES_QUERY, std::move(arguments), std::move(environment));
}

inline PlacesToolRun runImportTool(std::vector<std::string> arguments,
                                   std::map<std::string, std::string> environment = {}) {
  return runPlacesTool(NVX_PLACES_IMPORT, std::move(arguments), std::move(environment));
}
