/*
 * Describes a font as text: bold at 17 points gives "system-bold 17pt".
 */
#include "platform/uikit/UIFont.h"

#include <cstdio>

std::string UIFont::description() const {
  char text[64];
  std::snprintf(text, sizeof text, "system%s%s %gpt", bold ? "-bold" : "", italic ? "-italic" : "",
                pointSize);
  return text;
}
