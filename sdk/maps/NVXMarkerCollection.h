#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/CGGeometry.h"
#include "sdk/maps/NVXMarker.h"
#include "sdk/maps/NVXProjection.h"

// The markers on one map, in the order they were put on it.
class NVXMarkerCollection {
 public:
  void add(const std::shared_ptr<NVXMarker>& marker);
  void remove(const NVXMarker& marker);
  // Empties the collection and hands back what it held.
  std::vector<std::shared_ptr<NVXMarker>> removeAll();
  std::size_t size() const { return entries_.size(); }

  // Back to front: by z-index, then in the order they were put on the map.
  std::vector<std::shared_ptr<NVXMarker>> drawingOrder() const;
  // The frontmost marker whose icon covers the point, or nullptr.
  std::shared_ptr<NVXMarker> markerAtPoint(CGPoint point, const NVXProjection& projection) const;

 private:
  struct Entry {
    std::shared_ptr<NVXMarker> marker;
    uint64_t sequence;
  };
  std::vector<Entry> sortedEntries() const;

  std::vector<Entry> entries_;
  uint64_t nextSequence_ = 0;
};
