#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/graphics/CGGeometry.h"

class UIView;

enum class UIViewAnimatedProperty { Bounds, Center, Alpha };

// One property of one view changed inside an animation block: its value before and after.
struct UIViewAnimatedChange {
  std::weak_ptr<UIView> view;
  const UIView* viewKey = nullptr;
  UIViewAnimatedProperty property = UIViewAnimatedProperty::Center;
  CGRect fromBounds, toBounds;
  CGPoint fromCenter, toCenter;
  double fromAlpha = 0, toAlpha = 0;
};

// One animation block: when it started on the run loop's clock, how long it lasts and what it
// changed. Views hold their final values at once; the renderer and tests read the in-between
// values from these records.
struct UIViewAnimationRecord {
  uint64_t identifier = 0;
  double startTime = 0;
  double duration = 0;
  std::vector<UIViewAnimatedChange> changes;
  bool completed = false;

  bool touchesView(const UIView* view) const;
  bool isRunningAt(double time) const { return time >= startTime && time < startTime + duration; }
};

// The animations of the process, newest last. Keeps the recent ones (completed records beyond
// a few hundred are dropped).
class UIViewAnimationLog {
 public:
  static UIViewAnimationLog& shared();

  bool isRecording() const { return depth_ > 0; }
  const std::deque<UIViewAnimationRecord>& records() const { return records_; }
  const UIViewAnimationRecord* recordWithIdentifier(uint64_t identifier) const;
  // The records that touched the view, newest last.
  std::vector<const UIViewAnimationRecord*> recordsForView(const UIView* view) const;
  void clear();

  // The value a view shows at a time, between the recorded start and end values (ease in and
  // out), or the view's own value when no animation of it is running.
  CGPoint presentationCenter(const UIView& view, double time) const;
  CGRect presentationBounds(const UIView& view, double time) const;
  double presentationAlpha(const UIView& view, double time) const;

  // Used by UIView.
  uint64_t begin(double duration);
  void end();
  void recordBounds(UIView& view, CGRect from, CGRect to);
  void recordCenter(UIView& view, CGPoint from, CGPoint to);
  void recordAlpha(UIView& view, double from, double to);
  void markCompleted(uint64_t identifier);

 private:
  UIViewAnimationLog() = default;
  UIViewAnimatedChange& changeFor(UIView& view, UIViewAnimatedProperty property, bool& created);
  const UIViewAnimatedChange* runningChange(const UIView& view, UIViewAnimatedProperty property,
                                            double time, double& progress) const;

  int depth_ = 0;
  std::vector<uint64_t> open_;
  std::deque<UIViewAnimationRecord> records_;
  uint64_t nextIdentifier_ = 1;
};

// The platform's default timing curve, ease in and out, for a linear progress in [0, 1].
double UIViewAnimationEaseInOut(double progress);
