/*
 * Turns a row position into text, section first, for descriptions and "%@" formatting alike.
 */
#include "platform/foundation/NSIndexPath.h"

std::string NSIndexPath::description() const {
  return "<NSIndexPath> {length = 2, path = " + std::to_string(section_) + " - " +
         std::to_string(row_) + "}";
}

std::string NSFormatArgument(const NSIndexPath& indexPath) {
  return indexPath.description();
}
