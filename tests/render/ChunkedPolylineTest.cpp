/*
 * Checks a polyline that can hand out just the parts of itself near a rectangle, by comparing
 * those parts with the whole line. Seeded random rings feed a ring test, which compares inside and
 * outside at sampled points, and an open-line test, which tracks segment indexes. The last two
 * tests use small hand-made input for segment cutting and for empty or flat lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "render/NVXChunkedPolyline.h"

namespace {

// A wiggly closed ring round (0.5, 0.5) with a few thousand points, like a coastline.
std::vector<CGPoint> coastline(unsigned seed, std::size_t count) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> wiggle(-0.04, 0.04);
  std::vector<CGPoint> ring;
  double radius = 0.3;
  for (std::size_t i = 0; i < count; ++i) {
    double angle = 2 * M_PI * double(i) / double(count);
    // The radius drifts by at most 0.008 a step and stays in 0.15 to 0.45; with the 0.05 wave
    // below, r lies in 0.10 to 0.50, so the ring fits the unit square.
    radius = std::clamp(radius + wiggle(random) * 0.2, 0.15, 0.45);
    double r = radius + 0.05 * std::sin(angle * 37);
    ring.push_back({0.5 + r * std::cos(angle), 0.5 + r * std::sin(angle)});
  }
  // Repeats the first point, so the ring has count + 1 points.
  ring.push_back(ring.front());
  return ring;
}

// Even-odd inside test: crossings of a ray to the right; the ring closes itself.
bool inside(const std::vector<CGPoint>& ring, CGPoint p) {
  bool in = false;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    CGPoint a = ring[i == 0 ? ring.size() - 1 : i - 1], b = ring[i];
    // Strict on one side only: a horizontal edge never passes, so the division is never by zero,
    // and a vertex level with p is not counted twice.
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
      in = !in;
    }
  }
  return in;
}

TEST(ChunkedPolyline, AReducedRingFillsTheRectangleExactlyAsTheWholeRing) {
  std::mt19937 random(7);
  for (unsigned seed : {1u, 2u, 3u}) {
    std::vector<CGPoint> ring = coastline(seed, 5000);
    NVXChunkedPolyline chunked(ring);
    for (CGRect rect : {CGRectMake(0.78, 0.48, 0.02, 0.02), CGRectMake(0.45, 0.45, 0.1, 0.1),
                        CGRectMake(0.1, 0.1, 0.3, 0.05), CGRectMake(0.0, 0.0, 1.0, 1.0)}) {
      // Fresh for each rectangle, because the reduced ring is appended to what the vector holds.
      std::vector<CGPoint> reduced, clipped;
      chunked.appendRingNearRect(rect, reduced);
      NVXClipRingToRect(reduced, rect, clipped);
      // Only the 0.02 wide rectangle qualifies: fewer than 5001 / 5 = 1000 points may remain.
      if (rect.size.width < 0.05) {
        EXPECT_LT(reduced.size(), ring.size() / 5) << "a small area visits few points";
      }
      for (const CGPoint& p : clipped) {
        EXPECT_TRUE(p.x >= rect.origin.x - 1e-12 && p.x <= CGRectGetMaxX(rect) + 1e-12 &&
                    p.y >= rect.origin.y - 1e-12 && p.y <= CGRectGetMaxY(rect) + 1e-12);
      }
      // Samples stay within the rectangle, the only area where the reduced and clipped rings are
      // held to match the whole one.
      std::uniform_real_distribution<double> x(rect.origin.x, CGRectGetMaxX(rect));
      std::uniform_real_distribution<double> y(rect.origin.y, CGRectGetMaxY(rect));
      for (int i = 0; i < 400; ++i) {
        CGPoint p{x(random), y(random)};
        bool expected = inside(ring, p);
        ASSERT_EQ(inside(reduced, p), expected) << "seed " << seed << " at " << p.x << "," << p.y;
        ASSERT_EQ(inside(clipped, p), expected) << "seed " << seed << " at " << p.x << "," << p.y;
      }
    }
  }
}

TEST(ChunkedPolyline, TheStretchesNearARectangleHoldEverySegmentThatMeetsIt) {
  std::vector<CGPoint> line = coastline(4, 3000);
  line.pop_back();  // an open line
  NVXChunkedPolyline chunked(line);
  CGRect rect = CGRectMake(0.6, 0.3, 0.15, 0.1);
  std::set<std::size_t> covered;  // segment indexes inside the visited stretches
  std::size_t visited = 0;
  chunked.forEachStretchNearRect(rect, [&](const CGPoint* p, std::size_t n) {
    ASSERT_GE(n, 2u);
    // Recovers the segment index from the pointer, which needs each stretch to point into points()
    // itself.
    std::size_t first = static_cast<std::size_t>(p - chunked.points().data());
    for (std::size_t i = 0; i + 1 < n; ++i)
      covered.insert(first + i);
    visited += n;
  });
  std::size_t meeting = 0;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    // Copies, since clipping moves the end points it is given.
    CGPoint a = line[i], b = line[i + 1];
    if (!NVXClipSegmentToRect(a, b, rect)) continue;
    ++meeting;
    EXPECT_TRUE(covered.count(i)) << "segment " << i << " meets the rectangle";
  }
  // Without a meeting segment the loop above would pass having checked nothing.
  EXPECT_GT(meeting, 0u);
  EXPECT_LT(visited, line.size() / 2);
}

TEST(ChunkedPolyline, SegmentsAreCutToTheRectangle) {
  CGRect rect = CGRectMake(0, 0, 10, 10);
  CGPoint a{-5, 5}, b{15, 5};
  ASSERT_TRUE(NVXClipSegmentToRect(a, b, rect));
  EXPECT_EQ(a, CGPointMake(0, 5));
  EXPECT_EQ(b, CGPointMake(10, 5));
  CGPoint c{-5, -5}, d{5, -15};
  EXPECT_FALSE(NVXClipSegmentToRect(c, d, rect)) << "passes the corner outside";
  CGPoint e{2, 2}, f{3, 3};
  ASSERT_TRUE(NVXClipSegmentToRect(e, f, rect));
  EXPECT_EQ(e, CGPointMake(2, 2));
  EXPECT_EQ(f, CGPointMake(3, 3));
}

TEST(ChunkedPolyline, TinyAndEmptyLines) {
  NVXChunkedPolyline empty({});
  EXPECT_TRUE(CGRectIsNull(empty.bounds()));
  EXPECT_FALSE(empty.boundsMeetRect(CGRectMake(0, 0, 1, 1)));
  std::vector<CGPoint> out;
  empty.appendRingNearRect(CGRectMake(0, 0, 1, 1), out);
  EXPECT_TRUE(out.empty());

  // A horizontal segment has a box of no height, which still meets what it touches.
  NVXChunkedPolyline flat({{0, 0.5}, {1, 0.5}});
  // The rectangle spans y 0.4 to 0.5, so it touches the segment only along its edge.
  EXPECT_TRUE(flat.boundsMeetRect(CGRectMake(0.2, 0.4, 0.1, 0.1)));
  std::size_t calls = 0;
  flat.forEachStretchNearRect(CGRectMake(0.2, 0.4, 0.1, 0.1), [&](const CGPoint*, std::size_t n) {
    EXPECT_EQ(n, 2u);
    ++calls;
  });
  EXPECT_EQ(calls, 1u);
}

}  // namespace
