#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/graphics/CGGeometry.h"

// A polyline (or closed ring) cut into chunks of consecutive segments, each chunk and each
// group of chunks with its bounding box, so that drawing one small tile of a continent visits
// only the few chunks near it rather than every point.
class NVXChunkedPolyline {
 public:
  static constexpr std::size_t kChunkSegments = 32;
  static constexpr std::size_t kGroupChunks = 32;

  explicit NVXChunkedPolyline(std::vector<CGPoint> points);

  const std::vector<CGPoint>& points() const { return points_; }
  // CGRectNull for fewer than one point.
  CGRect bounds() const { return bounds_; }
  // Whether the bounds meet the rectangle (edges included).
  bool boundsMeetRect(CGRect rect) const;

  // Appends the ring with each stretch that stays away from the rectangle replaced by the
  // straight line between the stretch's ends. Such a line lies inside the stretch's bounding
  // box, which misses the rectangle, so the ring winds around every point of the rectangle as
  // often as before: filled and clipped to the rectangle, it draws exactly the same.
  void appendRingNearRect(CGRect rect, std::vector<CGPoint>& out) const;

  // Calls back with every stretch of the line that may come near the rectangle (runs of
  // neighbouring chunks joined), as a pointer into points() and a count of at least 2.
  void forEachStretchNearRect(CGRect rect,
                              const std::function<void(const CGPoint*, std::size_t)>& visit) const;

 private:
  std::size_t chunkCount() const { return chunks_.size(); }
  std::size_t chunkStart(std::size_t chunk) const { return chunk * kChunkSegments; }
  std::size_t chunkEnd(std::size_t chunk) const;

  std::vector<CGPoint> points_;
  std::vector<CGRect> chunks_;
  std::vector<CGRect> groups_;
  CGRect bounds_;
};

// The polygon of the ring cut to the rectangle (Sutherland-Hodgman): the same area inside the
// rectangle, with every point on or inside it. Cut-away stretches become lines along its edges.
void NVXClipRingToRect(const std::vector<CGPoint>& ring, CGRect rect, std::vector<CGPoint>& out);

// The parts of the segment from a to b inside the rectangle (Liang-Barsky); false when none.
bool NVXClipSegmentToRect(CGPoint& a, CGPoint& b, CGRect rect);
