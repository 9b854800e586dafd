/*
 * Records what changes inside animation blocks and works out the value a view shows at a given
 * time on the way from old to new. begin opens a record and end closes it; between the two, the
 * record functions store start and end values in the innermost open record. The presentation
 * functions look for a running record of the property and blend its two values by the eased
 * progress, or fall back to the view's present value.
 */
#include "platform/uikit/UIViewAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UIView.h"

namespace {
constexpr std::size_t kKeptRecords = 512;

CGRect lerp(CGRect a, CGRect b, double t) {
  return CGRectMake(a.origin.x + (b.origin.x - a.origin.x) * t,
                    a.origin.y + (b.origin.y - a.origin.y) * t,
                    a.size.width + (b.size.width - a.size.width) * t,
                    a.size.height + (b.size.height - a.size.height) * t);
}
}  // namespace

double UIViewAnimationEaseInOut(double t) {
  t = std::clamp(t, 0.0, 1.0);
  // A cubic with zero slope at both ends, so motion starts and stops gently: 0.25 gives 0.0625 *
  // 2.5 = 0.15625, and 0.5 gives 0.5.
  return t * t * (3 - 2 * t);
}

bool UIViewAnimationRecord::touchesView(const UIView* view) const {
  return std::any_of(changes.begin(), changes.end(),
                     [view](const UIViewAnimatedChange& c) { return c.viewKey == view; });
}

UIViewAnimationLog& UIViewAnimationLog::shared() {
  static UIViewAnimationLog* log = new UIViewAnimationLog();
  return *log;
}

uint64_t UIViewAnimationLog::begin(double duration) {
  UIViewAnimationRecord record;
  record.identifier = nextIdentifier_++;
  record.startTime = NSRunLoop::mainRunLoop().currentTime();
  // A negative, infinite or NaN duration becomes 0. Such a record is running at no time, since
  // isRunningAt needs time < startTime + 0, so views show their own values.
  record.duration = std::isfinite(duration) ? std::max(0.0, duration) : 0.0;
  records_.push_back(std::move(record));
  open_.push_back(records_.back().identifier);
  ++depth_;
  return open_.back();
}

void UIViewAnimationLog::end() {
  if (depth_ == 0) return;
  --depth_;
  open_.pop_back();
  // Only the front is dropped, so an unfinished record there also holds back the completed ones
  // behind it. Popping the front of a deque leaves pointers to the remaining records valid.
  while (records_.size() > kKeptRecords && records_.front().completed)
    records_.pop_front();
}

const UIViewAnimationRecord* UIViewAnimationLog::recordWithIdentifier(uint64_t id) const {
  for (const auto& r : records_) {
    if (r.identifier == id) return &r;
  }
  return nullptr;
}

std::vector<const UIViewAnimationRecord*> UIViewAnimationLog::recordsForView(
    const UIView* view) const {
  std::vector<const UIViewAnimationRecord*> out;
  for (const auto& r : records_) {
    if (r.touchesView(view)) out.push_back(&r);
  }
  return out;
}

void UIViewAnimationLog::clear() {
  // Records of blocks still open stay, because changeFor looks for open_.back() among them when
  // the block changes something more. Pointers got earlier from recordWithIdentifier or
  // recordsForView must not be used after this.
  records_.erase(std::remove_if(records_.begin(), records_.end(),
                                [this](const UIViewAnimationRecord& r) {
                                  return std::find(open_.begin(), open_.end(), r.identifier) ==
                                         open_.end();
                                }),
                 records_.end());
}

void UIViewAnimationLog::markCompleted(uint64_t id) {
  for (auto& r : records_) {
    if (r.identifier == id) r.completed = true;
  }
}

UIViewAnimatedChange& UIViewAnimationLog::changeFor(UIView& view, UIViewAnimatedProperty property,
                                                    bool& created) {
  // The innermost open block owns the change.
  UIViewAnimationRecord* record = nullptr;
  // The innermost open block need not be the newest record: if A opens, then B opens and ends, a
  // further change belongs to A though B is last. A block must be open here.
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if (it->identifier == open_.back()) {
      record = &*it;
      break;
    }
  }
  for (auto& c : record->changes) {
    if (c.viewKey == &view && c.property == property) {
      // A repeated change in one block keeps the first start value and only moves the end: alpha
      // set from 1 to 0.5 and then to 0 is stored as 1 to 0.
      created = false;
      return c;
    }
  }
  created = true;
  UIViewAnimatedChange change;
  // The weak pointer does not keep the view alive; the raw key is for comparison. shared_from_this
  // needs a view that a shared_ptr already owns.
  change.view = std::static_pointer_cast<UIView>(view.shared_from_this());
  change.viewKey = &view;
  change.property = property;
  record->changes.push_back(change);
  return record->changes.back();
}

void UIViewAnimationLog::recordBounds(UIView& view, CGRect from, CGRect to) {
  bool created = false;
  auto& c = changeFor(view, UIViewAnimatedProperty::Bounds, created);
  if (created) c.fromBounds = from;
  c.toBounds = to;
}

void UIViewAnimationLog::recordCenter(UIView& view, CGPoint from, CGPoint to) {
  bool created = false;
  auto& c = changeFor(view, UIViewAnimatedProperty::Center, created);
  if (created) c.fromCenter = from;
  c.toCenter = to;
}

void UIViewAnimationLog::recordAlpha(UIView& view, double from, double to) {
  bool created = false;
  auto& c = changeFor(view, UIViewAnimatedProperty::Alpha, created);
  if (created) c.fromAlpha = from;
  c.toAlpha = to;
}

const UIViewAnimatedChange* UIViewAnimationLog::runningChange(const UIView& view,
                                                              UIViewAnimatedProperty property,
                                                              double time, double& progress) const {
  // The newest running animation of the property wins, as the platform's does.
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if (!it->isRunningAt(time)) continue;
    for (const auto& c : it->changes) {
      if (c.viewKey == &view && c.property == property) {
        // A running record has a duration above 0, so the division is defined. With start 10,
        // duration 2 and time 10.5 the linear progress is 0.25 and the eased one 0.15625.
        progress = UIViewAnimationEaseInOut((time - it->startTime) / it->duration);
        return &c;
      }
    }
  }
  return nullptr;
}

CGPoint UIViewAnimationLog::presentationCenter(const UIView& view, double time) const {
  double t = 0;
  const auto* c = runningChange(view, UIViewAnimatedProperty::Center, time, t);
  if (!c) return view.center();
  return {c->fromCenter.x + (c->toCenter.x - c->fromCenter.x) * t,
          c->fromCenter.y + (c->toCenter.y - c->fromCenter.y) * t};
}

CGRect UIViewAnimationLog::presentationBounds(const UIView& view, double time) const {
  double t = 0;
  const auto* c = runningChange(view, UIViewAnimatedProperty::Bounds, time, t);
  if (!c) return view.bounds();
  return lerp(c->fromBounds, c->toBounds, t);
}

double UIViewAnimationLog::presentationAlpha(const UIView& view, double time) const {
  double t = 0;
  const auto* c = runningChange(view, UIViewAnimatedProperty::Alpha, time, t);
  if (!c) return view.alpha();
  return c->fromAlpha + (c->toAlpha - c->fromAlpha) * t;
}
