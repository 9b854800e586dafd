#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/location/CLLocation.h"

class NVXCoordinateBounds;

// Grid cells that let the places database answer "names starting so, in this area" with one
// short read per cell: every place is listed, for each level's cell holding it, under a key made
// of the first one and the first two letters of each word of its name and the cell
// (NVXPlacesCellLists). A search inside bounds reads the lists of the few cells covering them:
// one or two letters are exactly a list, more letters or words are checked on the names of the
// list's places, which in a few cells are few.
//
// Levels are latitude-longitude grids of 0.1, 0.5, 2.5 and 12.5 degrees. A cell is numbered by
// its level and its column and row interleaved bit by bit (a Z-order curve), so that
// neighbouring cells have nearby numbers. A key is, from the top bit down, the first letter's
// code point (18 bits), the second's (18 bits, 0 for a word of one letter) and the cell's
// number (26 bits): letters first, so that the lists one search reads lie close together in
// the file. Letters from U+3FFFF up (private use planes, never a real script) share the top
// code point; their lists are checked like longer words.
inline constexpr int kNVXGridLevels = 4;
// The most cells a bounds query asks for; coarser levels cover larger bounds.
inline constexpr std::size_t kNVXMaxCoveringCells = 6;
// How many letters of a word the keys hold.
inline constexpr std::size_t kNVXGridKeyLetters = 2;

// The keys of a place at the coordinate whose names have these words (folded,
// NVXSearchTokens), rising, each once.
std::vector<int64_t> NVXGridCellKeysForCoordinateWords(CLLocationCoordinate2D coordinate,
                                                       const std::vector<std::string_view>& words);
// A latitude-longitude rectangle; it crosses the antimeridian when west > east, and spans every
// longitude when west is -180 and east 180.
struct NVXGridBox {
  double south, west, north, east;

  static NVXGridBox fromBounds(const NVXCoordinateBounds& bounds);
  bool containsCoordinate(CLLocationCoordinate2D coordinate) const;
  // The box grown on every side by `fraction` of its height and width, kept within the poles;
  // all longitudes once it would reach round the world.
  NVXGridBox grownByFraction(double fraction) const;
};

// The numbers of the cells of the finest level whose cells covering the box number at most
// kNVXMaxCoveringCells (at the coarsest level 4 times as many); they may reach beyond the box,
// never fall short of it. A box across the antimeridian is covered on both sides. Empty when
// even the coarsest level needs more (the box spans much of the world).
std::vector<uint32_t> NVXGridCellsCoveringBox(const NVXGridBox& box);
// The key of the cell's list of the places with a word starting as `word` (folded) does.
int64_t NVXGridCellKeyForCellWord(uint32_t cell, std::string_view word);
// Whether that list holds exactly those places: false when one of the word's first letters
// shares its key's code point with others.
bool NVXGridCellKeyIsExactForWord(std::string_view word);
