/*
 * Cuts a line once, on construction, into chunks and groups of chunks with bounding boxes, and
 * later uses the boxes to pick out the points that matter for a rectangle. A query tests a group's
 * box first and goes on to its chunks when that box meets the rectangle. Neighbouring chunks share
 * a point, which lets both queries join stretches without gaps. The clipping functions at the end
 * use no chunks and do the exact cutting that box tests cannot.
 */
#include "render/NVXChunkedPolyline.h"

#include <algorithm>

namespace {

// Closed intervals: a box of zero height (a horizontal chunk) still meets what it touches.
bool overlaps(const CGRect& a, const CGRect& b) {
  return a.origin.x <= b.origin.x + b.size.width && b.origin.x <= a.origin.x + a.size.width &&
         a.origin.y <= b.origin.y + b.size.height && b.origin.y <= a.origin.y + a.size.height;
}

CGRect boundsOf(const CGPoint* points, std::size_t count) {
  double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (std::size_t i = 1; i < count; ++i) {
    minX = std::min(minX, points[i].x);
    maxX = std::max(maxX, points[i].x);
    minY = std::min(minY, points[i].y);
    maxY = std::max(maxY, points[i].y);
  }
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

CGRect unionOf(const CGRect& a, const CGRect& b) {
  double minX = std::min(a.origin.x, b.origin.x), minY = std::min(a.origin.y, b.origin.y);
  double maxX = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
  double maxY = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
  return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace

NVXChunkedPolyline::NVXChunkedPolyline(std::vector<CGPoint> points)
    : points_(std::move(points)), bounds_(CGRectNull) {
  if (points_.empty()) return;
  // Counts segments, not points: 33 points give (33 - 2) / 32 + 1 = 1 chunk, while 34 give 2, the
  // second holding points 32 and 33. A lone point still gets a chunk, so groups_[0] exists below.
  std::size_t count = points_.size() < 2 ? 1 : (points_.size() - 2) / kChunkSegments + 1;
  chunks_.reserve(count);
  for (std::size_t c = 0; c < count; ++c) {
    std::size_t start = chunkStart(c);
    chunks_.push_back(boundsOf(&points_[start], chunkEnd(c) - start + 1));
  }
  for (std::size_t c = 0; c < count; c += kGroupChunks) {
    CGRect group = chunks_[c];
    for (std::size_t i = c + 1; i < std::min(count, c + kGroupChunks); ++i) {
      group = unionOf(group, chunks_[i]);
    }
    groups_.push_back(group);
  }
  bounds_ = groups_[0];
  for (const CGRect& group : groups_)
    bounds_ = unionOf(bounds_, group);
}

bool NVXChunkedPolyline::boundsMeetRect(CGRect rect) const {
  return !points_.empty() && overlaps(bounds_, rect);
}

// The index is inclusive and, except in the last chunk, equals the next chunk's start.
std::size_t NVXChunkedPolyline::chunkEnd(std::size_t chunk) const {
  return std::min(chunkStart(chunk) + kChunkSegments, points_.size() - 1);
}

void NVXChunkedPolyline::appendRingNearRect(CGRect rect, std::vector<CGPoint>& out) const {
  if (points_.empty()) return;
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    std::size_t first = g * kGroupChunks, last = std::min(chunkCount(), first + kGroupChunks);
    if (!overlaps(groups_[g], rect)) {
      // The whole group shrinks to its first point; the line to the next group's first point
      // stays inside the group's box.
      out.push_back(points_[chunkStart(first)]);
      continue;
    }
    for (std::size_t c = first; c < last; ++c) {
      std::size_t start = chunkStart(c);
      if (overlaps(chunks_[c], rect)) {
        // All but the end point, which starts the next chunk.
        out.insert(out.end(), points_.begin() + start, points_.begin() + chunkEnd(c));
      } else {
        // The line from here to the next chunk's start, which is this chunk's end, stays in this
        // chunk's box. With 34 points, chunk 0 far and chunk 1 near, the output is points 0, 32
        // and 33.
        out.push_back(points_[start]);
      }
    }
  }
  // The loop leaves out the end of the last chunk, so it is added here.
  out.push_back(points_.back());
}

void NVXChunkedPolyline::forEachStretchNearRect(
    CGRect rect, const std::function<void(const CGPoint*, std::size_t)>& visit) const {
  if (points_.size() < 2) return;
  std::size_t runStart = 0;
  bool inRun = false;
  // endChunk belongs to the run. Of 70 points, chunks 1 and 2 give points 32 to 69, a count of 38,
  // with the shared point 64 passed once.
  auto finish = [&](std::size_t endChunk) {
    std::size_t start = chunkStart(runStart), end = chunkEnd(endChunk);
    visit(&points_[start], end - start + 1);
    inRun = false;
  };
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    std::size_t first = g * kGroupChunks, last = std::min(chunkCount(), first + kGroupChunks);
    if (!overlaps(groups_[g], rect)) {
      // A run may cross from one group into the next, so a skipped group has to close it. An open
      // run means an earlier chunk exists, so first - 1 cannot wrap.
      if (inRun) finish(first - 1);
      continue;
    }
    for (std::size_t c = first; c < last; ++c) {
      bool near = overlaps(chunks_[c], rect);
      if (near && !inRun) {
        runStart = c;
        inRun = true;
      } else if (!near && inRun) {
        finish(c - 1);
      }
    }
  }
  if (inRun) finish(chunkCount() - 1);
}

void NVXClipRingToRect(const std::vector<CGPoint>& ring, CGRect rect, std::vector<CGPoint>& out) {
  double minX = rect.origin.x, maxX = minX + rect.size.width;
  double minY = rect.origin.y, maxY = minY + rect.size.height;
  // One pass per edge: keep the side inside, add the crossing points.
  std::vector<CGPoint> current(ring), next;
  for (int edge = 0; edge < 4 && !current.empty(); ++edge) {
    auto inside = [&](const CGPoint& p) {
      switch (edge) {
        case 0:
          return p.x >= minX;
        case 1:
          return p.x <= maxX;
        case 2:
          return p.y >= minY;
        default:
          return p.y <= maxY;
      }
    };
    // Called for ends on opposite sides of the edge, so the divisor is not zero. With minX 0, (-1,
    // 0) to (3, 4) has t = 0.25 and gives (0, 1).
    auto crossing = [&](const CGPoint& a, const CGPoint& b) {
      double t;
      switch (edge) {
        case 0:
          t = (minX - a.x) / (b.x - a.x);
          return CGPointMake(minX, a.y + t * (b.y - a.y));
        case 1:
          t = (maxX - a.x) / (b.x - a.x);
          return CGPointMake(maxX, a.y + t * (b.y - a.y));
        case 2:
          t = (minY - a.y) / (b.y - a.y);
          return CGPointMake(a.x + t * (b.x - a.x), minY);
        default:
          t = (maxY - a.y) / (b.y - a.y);
          return CGPointMake(a.x + t * (b.x - a.x), maxY);
      }
    };
    next.clear();
    // Starting from the last point covers the ring's closing side.
    CGPoint previous = current.back();
    bool previousInside = inside(previous);
    for (const CGPoint& p : current) {
      bool pInside = inside(p);
      if (pInside != previousInside) next.push_back(crossing(previous, p));
      if (pInside) next.push_back(p);
      previous = p;
      previousInside = pInside;
    }
    current.swap(next);
  }
  out.insert(out.end(), current.begin(), current.end());
}

bool NVXClipSegmentToRect(CGPoint& a, CGPoint& b, CGRect rect) {
  // The kept part runs from t0 to t1: a side being entered (p < 0) raises t0, one being left
  // lowers t1. From (-5, 5) to (15, 5) in a 10 by 10 rectangle at the origin, they become 0.25 and
  // 0.75, giving (0, 5) and (10, 5).
  double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
  double p[4] = {-dx, dx, -dy, dy};
  double q[4] = {a.x - rect.origin.x, rect.origin.x + rect.size.width - a.x, a.y - rect.origin.y,
                 rect.origin.y + rect.size.height - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  // Both ends are worked out from the old a before it is overwritten; on false the caller's points
  // stay as they were.
  CGPoint start = CGPointMake(a.x + t0 * dx, a.y + t0 * dy);
  CGPoint end = CGPointMake(a.x + t1 * dx, a.y + t1 * dy);
  a = start;
  b = end;
  return true;
}
