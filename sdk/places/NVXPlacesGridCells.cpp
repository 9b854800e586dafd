#include "sdk/places/NVXPlacesGridCells.h"

#include <algorithm>
#include <cmath>

#include "sdk/maps/NVXCoordinateBounds.h"

namespace {

constexpr double kCellDegrees[kNVXGridLevels] = {0.2, 2, 20};

int columnFor(double longitude, double size) {
  int columns = static_cast<int>(std::ceil(360 / size));
  return std::clamp(static_cast<int>(std::floor((longitude + 180) / size)), 0, columns - 1);
}

int rowFor(double latitude, double size) {
  int rows = static_cast<int>(std::ceil(180 / size));
  return std::clamp(static_cast<int>(std::floor((latitude + 90) / size)), 0, rows - 1);
}

std::string token(int level, int column, int row) {
  return "_" + std::to_string(level) + "_" + std::to_string(column) + "_" + std::to_string(row);
}

}  // namespace

std::string NVXGridCellTokensForCoordinate(CLLocationCoordinate2D coordinate) {
  std::string tokens;
  for (int level = 0; level < kNVXGridLevels; ++level) {
    double size = kCellDegrees[level];
    if (!tokens.empty()) tokens += ' ';
    tokens +=
        token(level, columnFor(coordinate.longitude, size), rowFor(coordinate.latitude, size));
  }
  return tokens;
}

std::vector<std::string> NVXGridCellTokensCoveringBounds(const NVXCoordinateBounds& bounds) {
  double south = bounds.southWest().latitude, north = bounds.northEast().latitude;
  double west = bounds.southWest().longitude, east = bounds.northEast().longitude;
  // Longitude spans, west to east; two when the bounds cross the antimeridian.
  std::vector<std::pair<double, double>> spans;
  if (bounds.crossesAntimeridian()) {
    spans = {{west, 180}, {-180, east}};
  } else {
    spans = {{west, east}};
  }
  for (int level = 0; level < kNVXGridLevels; ++level) {
    double size = kCellDegrees[level];
    int firstRow = rowFor(south, size), lastRow = rowFor(north, size);
    std::size_t cells = 0;
    for (const auto& [from, to] : spans)
      cells += std::size_t(columnFor(to, size) - columnFor(from, size) + 1) *
               std::size_t(lastRow - firstRow + 1);
    if (cells > kNVXMaxCoveringCells && level + 1 < kNVXGridLevels) continue;
    std::vector<std::string> tokens;
    for (const auto& [from, to] : spans)
      for (int column = columnFor(from, size); column <= columnFor(to, size); ++column)
        for (int row = firstRow; row <= lastRow; ++row)
          tokens.push_back(token(level, column, row));
    return tokens;
  }
  return {};
}
