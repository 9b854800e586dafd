#include "sdk/maps/NVXMarkerPinRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Vec {
  double x, y;
};

double length(Vec v) {
  return std::hypot(v.x, v.y);
}

// The distance from a point to a segment.
double distanceToSegment(Vec p, Vec a, Vec b) {
  Vec ab{b.x - a.x, b.y - a.y}, ap{p.x - a.x, p.y - a.y};
  double t = std::clamp((ap.x * ab.x + ap.y * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0, 1.0);
  return length({ap.x - ab.x * t, ap.y - ab.y * t});
}

// The pin shape: a circle and the triangle from its two tangent points to the tip. Signed
// distance in points: negative inside.
class PinShape {
 public:
  PinShape(double width, double height) {
    radius_ = width / 2 - 0.75;
    centre_ = {width / 2, radius_ + 0.75};
    tip_ = {width / 2, height - 0.25};
    double d = tip_.y - centre_.y;
    // The tangent points, seen from the tip.
    double cosA = radius_ / d, sinA = std::sqrt(std::max(0.0, 1 - cosA * cosA));
    left_ = {centre_.x - radius_ * sinA, centre_.y + radius_ * cosA};
    right_ = {centre_.x + radius_ * sinA, centre_.y + radius_ * cosA};
  }

  double distance(Vec p) const {
    double circle = length({p.x - centre_.x, p.y - centre_.y}) - radius_;
    double edge = std::min({distanceToSegment(p, left_, tip_), distanceToSegment(p, tip_, right_),
                            distanceToSegment(p, right_, left_)});
    double triangle = insideTriangle(p) ? -edge : edge;
    return std::min(circle, triangle);
  }

  Vec centre() const { return centre_; }
  double radius() const { return radius_; }

 private:
  bool insideTriangle(Vec p) const {
    auto side = [&](Vec a, Vec b) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    double s1 = side(left_, tip_), s2 = side(tip_, right_), s3 = side(right_, left_);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
  }

  double radius_;
  Vec centre_, tip_, left_, right_;
};

// Coverage of a pixel by the inside of a distance field, one pixel wide anti-aliasing.
double coverage(double distanceInPixels) {
  return std::clamp(0.5 - distanceInPixels, 0.0, 1.0);
}

UIColor darker(UIColor c, double factor) {
  return {c.red * factor, c.green * factor, c.blue * factor, c.alpha};
}

uint8_t toByte(double v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// Screens go up to 3; a larger scale would only cost memory.
double sanitisedScale(double scale) {
  return std::isfinite(scale) && scale > 0 ? std::min(scale, 8.0) : 1;
}

}  // namespace

CGSize NVXMarkerPinRenderer::imageSizeForScale(double scale) {
  scale = sanitisedScale(scale);
  return CGSizeMake(std::ceil(kPinSize.width * scale) / scale,
                    std::ceil(kPinSize.height * scale) / scale);
}

std::shared_ptr<UIImage> NVXMarkerPinRenderer::imageWithColorScale(UIColor color, double scale) {
  scale = sanitisedScale(scale);
  auto width = static_cast<std::size_t>(std::ceil(kPinSize.width * scale));
  auto height = static_cast<std::size_t>(std::ceil(kPinSize.height * scale));
  PinShape shape(kPinSize.width, kPinSize.height);
  UIColor rim = darker(color, 0.62);
  UIColor dot = darker(color, 0.42);
  const double rimWidth = 1.0;   // points
  const double dotRadius = 3.4;  // points
  std::vector<uint8_t> rgba(width * height * 4);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      // Sample at the pixel centre, in points.
      Vec p{(x + 0.5) / scale, (y + 0.5) / scale};
      double d = shape.distance(p);
      double outer = coverage(d * scale);
      if (outer <= 0) continue;
      // Rim outside, body colour inside, dot in the head; each blended over the previous.
      double body = coverage((d + rimWidth) * scale);
      Vec c = shape.centre();
      double inDot = coverage((length({p.x - c.x, p.y - c.y}) - dotRadius) * scale);
      auto mix = [](double a, double b, double t) { return a + (b - a) * t; };
      double r = mix(mix(rim.red, color.red, body), dot.red, inDot);
      double g = mix(mix(rim.green, color.green, body), dot.green, inDot);
      double b = mix(mix(rim.blue, color.blue, body), dot.blue, inDot);
      uint8_t* px = &rgba[(y * width + x) * 4];
      px[0] = toByte(r);
      px[1] = toByte(g);
      px[2] = toByte(b);
      px[3] = toByte(outer * color.alpha);
    }
  }
  auto image = CGImage::createWithRGBA(width, height, std::move(rgba));
  return UIImage::imageWithCGImageScaleOrientation(image, scale, UIImageOrientationUp);
}
