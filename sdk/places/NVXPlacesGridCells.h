#pragma once

#include <string>
#include <vector>

#include "platform/location/CLLocation.h"

class NVXCoordinateBounds;

// Grid cells that let the name index answer "names starting so, inside this area" by itself:
// every place is indexed with the cells holding it, one per level, and a text search within
// bounds asks for names AND any of the cells covering the bounds. FTS5 then walks only the
// matches in those cells, instead of every match of a short prefix.
//
// Levels are latitude-longitude grids of 0.2, 2 and 20 degrees. A cell is the
// token "_<level>_<column>_<row>" (the index keeps '_' inside tokens, and names never get
// such tokens: they are folded text).
inline constexpr int kNVXGridLevels = 3;
// The most cells a bounds query asks for; coarser levels cover larger bounds.
inline constexpr std::size_t kNVXMaxCoveringCells = 48;

// The place's cell tokens, one per level, separated by spaces.
std::string NVXGridCellTokensForCoordinate(CLLocationCoordinate2D coordinate);
// The cells of the finest level whose cells covering the bounds number at most
// kNVXMaxCoveringCells. They may reach beyond the bounds, never fall short of them. Bounds
// across the antimeridian are covered on both sides.
std::vector<std::string> NVXGridCellTokensCoveringBounds(const NVXCoordinateBounds& bounds);
