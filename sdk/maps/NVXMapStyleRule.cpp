/*
 * Lays later stylers over those gathered so far, field by field; a lightness of 0 counts as given
 * and still overrides.
 */
#include "sdk/maps/NVXMapStyleRule.h"

void NVXMapStyleStylers::mergeFrom(const NVXMapStyleStylers& later) {
  if (later.visibility) visibility = later.visibility;
  if (later.color) color = later.color;
  if (later.hue) hue = later.hue;
  if (later.lightness) lightness = later.lightness;
  if (later.saturation) saturation = later.saturation;
  if (later.gamma) gamma = later.gamma;
  if (later.weight) weight = later.weight;
}
