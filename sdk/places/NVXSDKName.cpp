/*
 * Gives the product name, which also names the recent places' folder.
 */
#include "sdk/places/NVXSDKName.h"

std::string NVXLocaraSDKName() {
  return "LocaraPlaces";
}
