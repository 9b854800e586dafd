/*
 * Joins script lines, each ended by a newline, so the optional screenshot line falls after the
 * first wait and before the pan.
 */
#include "demo/NVXDemoBuiltInSession.h"

std::string NVXDemoBuiltInSession::scriptText(bool withScreenshot) {
  std::string script =
      "# The built-in session: the places around the device location.\n"
      "wait results\n";
  if (withScreenshot) script += std::string("screenshot ") + kScreenshotPath + "\n";
  script +=
      "# A drag of the map, the new places under the pin, and a pick.\n"
      "pan -60 -90\n"
      "wait results\n"
      "tap row 1\n";
  return script;
}
