/*
 * Holds a map's markers in the order they were added and works out drawing order and tap targets
 * from it. Both use the same sorted copy, read forwards for drawing and backwards for tapping, so
 * the marker seen on top is the one that gets the tap.
 */
#include "sdk/maps/NVXMarkerCollection.h"

#include <algorithm>

void NVXMarkerCollection::add(const std::shared_ptr<NVXMarker>& marker) {
  entries_.push_back({marker, nextSequence_++});
}

void NVXMarkerCollection::remove(const NVXMarker& marker) {
  std::erase_if(entries_, [&](const Entry& e) { return e.marker.get() == &marker; });
}

std::vector<std::shared_ptr<NVXMarker>> NVXMarkerCollection::removeAll() {
  std::vector<std::shared_ptr<NVXMarker>> markers;
  markers.reserve(entries_.size());
  for (auto& entry : entries_)
    markers.push_back(std::move(entry.marker));
  entries_.clear();
  return markers;
}

std::vector<NVXMarkerCollection::Entry> NVXMarkerCollection::sortedEntries() const {
  // z-index can change while a marker is on the map, so the order is made when asked for.
  auto sorted = entries_;
  // Stability keeps insertion order among equal z-indexes. Markers A, B and C added with z 0, 1
  // and 0 are drawn A, C, B, and a tap tries B, C, A.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
    return a.marker->zIndex() < b.marker->zIndex();
  });
  return sorted;
}

std::vector<std::shared_ptr<NVXMarker>> NVXMarkerCollection::drawingOrder() const {
  std::vector<std::shared_ptr<NVXMarker>> markers;
  markers.reserve(entries_.size());
  for (auto& entry : sortedEntries())
    markers.push_back(entry.marker);
  return markers;
}

std::shared_ptr<NVXMarker> NVXMarkerCollection::markerAtPoint(
    CGPoint point, const NVXProjection& projection) const {
  auto sorted = sortedEntries();
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
    const auto& marker = it->marker;
    // An invalid position has no meaningful place on the screen, so the marker cannot be hit.
    if (!CLLocationCoordinate2DIsValid(marker->position())) continue;
    CGRect rect = marker->iconRectAtPoint(projection.pointForCoordinate(marker->position()));
    if (CGRectContainsPoint(rect, point)) return marker;
  }
  return nullptr;
}
