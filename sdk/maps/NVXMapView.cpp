/*
 * Keeps one current camera and moves it by direct moves, timed animations, flings and touch
 * gestures, telling the delegate about each step. Requests are first resolved into a valid camera,
 * then any running motion is stopped, and each new position goes through changeCamera, which
 * stores it before reporting it. Idle reports are held back while an animation, a fling or a
 * gesture is still moving the camera. Delegate calls can re-enter the map or release it, so
 * methods hold a strong reference to themselves and check their state again after such calls.
 * Markers, the location listener and the my-location button work on the same camera and
 * projection.
 */
#include "sdk/maps/NVXMapView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NSLog.h"
#include "platform/uikit/UITouch.h"
#include "sdk/maps/NVXLocationSource.h"
#include "sdk/maps/NVXMapsResources.h"
#include "sdk/maps/NVXMercator.h"

namespace {

// Start times and frame times both come from the main run loop's clock, so subtracting one from
// the other gives a true elapsed time.
double now() {
  return NSRunLoop::mainRunLoop().currentTime();
}

}  // namespace

NVXMapView::NVXMapView() = default;

std::shared_ptr<NVXMapView> NVXMapView::initWithFrame(CGRect frame) {
  std::shared_ptr<NVXMapView> map(new NVXMapView());
  map->initMapWithFrameSteps(frame);
  return map;
}

std::shared_ptr<NVXMapView> NVXMapView::initForPlacesWithFrame(CGRect frame) {
  return initWithFrame(frame);
}

// Runs after the shared_ptr exists rather than in the constructor, because weakSelf needs an
// object that is already owned by one. The camera must be set here: projection() and the
// animations dereference camera_ without a null check.
void NVXMapView::initMapWithFrameSteps(CGRect frame) {
  initWithFrameSteps(frame);
  setClipsToBounds(true);
  camera_ = NVXCameraPosition::cameraWithTargetZoom(CLLocationCoordinate2DMake(0, 0), kMinZoom);
  // The map owns both the settings and the button, so their callbacks hold it weakly; a strong
  // capture would form a cycle and the map would never be destroyed.
  std::weak_ptr<NVXMapView> weak = weakSelf<NVXMapView>();
  settings_ = NVXUISettings::initWithChangeHandler([weak] {
    if (auto self = weak.lock()) self->updateMyLocationButton();
  });

  myLocationButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
  myLocationButton_->setAccessibilityIdentifier("NVXMyLocationButton");
  myLocationButton_->setAccessibilityLabel(NVXMapsResources::localizedString("My Location"));
  myLocationButton_->setBackgroundColor(
      UIColor::colorWithLightDark(UIColor::whiteColor(), UIColor::colorWithWhiteAlpha(0.17, 1)));
  myLocationButton_->addActionForControlEvents(
      [weak] {
        if (auto self = weak.lock()) self->myLocationButtonTapped();
      },
      UIControlEventTouchUpInside);
  addSubview(myLocationButton_);
  // My-location is off at this point, so this first call hides the button.
  updateMyLocationButton();
}

// The timers repeat, so they have to be invalidated explicitly or the run loop would go on firing
// blocks whose map is gone. A listener id of 0 means none is registered.
NVXMapView::~NVXMapView() {
  if (animation_) animation_->timer->invalidate();
  if (fling_) fling_->timer->invalidate();
  if (locationListener_) locationSource_->removeListener(locationListener_);
}

// ---- Camera

NVXMapViewport NVXMapView::viewport() const {
  return {bounds(), padding_, kMinZoom, kMaxZoom};
}

// Built anew from the present camera, bounds and padding on each call. A caller that needs one
// consistent view across a delegate call keeps its own copy, as gestureDidTap does.
NVXProjection NVXMapView::projection() const {
  return NVXProjection(camera_->target(), camera_->zoom(), viewport());
}

// Refuses what has no sensible meaning and adjusts the rest. A latitude of 95 is rejected, while
// one within 90 degrees is only clamped to the Mercator limit; a zoom of 25 becomes 21 and a zoom
// of 1 becomes 2. The finite check comes first because clamping cannot repair a NaN.
std::shared_ptr<NVXCameraPosition> NVXMapView::acceptableCamera(
    const std::shared_ptr<NVXCameraPosition>& camera, const std::string& operation) const {
  if (!camera) {
    NSLog("NVXMapView: ignoring " + operation + " without a camera.");
    return nullptr;
  }
  CLLocationCoordinate2D target = camera->target();
  float zoom = camera->zoom();
  if (!CLLocationCoordinate2DIsFinite(target) || !std::isfinite(zoom) ||
      std::abs(target.latitude) > 90) {
    NSLog("NVXMapView: ignoring " + operation + " to an invalid camera " + camera->description() +
          ".");
    return nullptr;
  }
  target.latitude = NVXMercator::clampLatitude(target.latitude);
  target.longitude = NVXMercator::wrapLongitude(target.longitude);
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  // An already acceptable camera is handed back as the same object, so a new one is made only when
  // a value was adjusted.
  if (target == camera->target() && zoom == camera->zoom()) return camera;
  return NVXCameraPosition::cameraWithTargetZoom(target, zoom);
}

// An update is worked out against the camera and viewport of this moment, so relative updates
// start from a mid-animation position if one is running. The result still passes through
// acceptableCamera, since an update can lead outside the allowed range.
std::shared_ptr<NVXCameraPosition> NVXMapView::resolveUpdate(
    const std::shared_ptr<NVXCameraUpdate>& update, const std::string& operation) const {
  if (!update) {
    NSLog("NVXMapView: ignoring " + operation + " without a camera update.");
    return nullptr;
  }
  std::string reason;
  auto camera = update->cameraFromCameraViewportReason(*camera_, viewport(), &reason);
  if (!camera) {
    NSLog("NVXMapView: ignoring " + operation + ": " + reason + ".");
    return nullptr;
  }
  return acceptableCamera(camera, operation);
}

// The update is resolved before anything is stopped, so a refused one leaves a running animation
// or fling undisturbed.
void NVXMapView::moveCamera(const std::shared_ptr<NVXCameraUpdate>& update) {
  auto camera = resolveUpdate(update, "moveCamera");
  if (!camera) return;
  // The delegate may drop the last outside reference during the reports below; this one keeps the
  // map alive until the method returns.
  auto keep = selfPtr<NVXMapView>();
  stopCameraMotion();
  reportWillMove(false);
  changeCamera(std::move(camera));
  postIdle();
}

void NVXMapView::setCamera(const std::shared_ptr<NVXCameraPosition>& camera) {
  // This check guards the dereference on the next line and logs under the name setCamera. Its
  // adjusted result is not needed, because moveCamera adjusts the values again.
  if (!acceptableCamera(camera, "setCamera")) return;
  moveCamera(NVXCameraUpdate::setTargetZoom(camera->target(), camera->zoom()));
}

void NVXMapView::animateToCameraPosition(const std::shared_ptr<NVXCameraPosition>& camera) {
  auto destination = acceptableCamera(camera, "animateToCameraPosition");
  if (destination) startAnimation(std::move(destination));
}

void NVXMapView::animateWithCameraUpdate(const std::shared_ptr<NVXCameraUpdate>& update) {
  auto destination = resolveUpdate(update, "animateWithCameraUpdate");
  if (destination) startAnimation(std::move(destination));
}

void NVXMapView::animateToLocation(CLLocationCoordinate2D location) {
  auto destination = acceptableCamera(
      NVXCameraPosition::cameraWithTargetZoom(location, camera_->zoom()), "animateToLocation");
  if (destination) startAnimation(std::move(destination));
}

void NVXMapView::animateToZoom(float zoom) {
  auto destination = acceptableCamera(
      NVXCameraPosition::cameraWithTargetZoom(camera_->target(), zoom), "animateToZoom");
  if (destination) startAnimation(std::move(destination));
}

// The glide starts from wherever the camera is now, so replacing an animation halfway continues
// from its last frame. The replaced motion gets no idle report of its own; the new one reports the
// rest for both.
void NVXMapView::startAnimation(std::shared_ptr<NVXCameraPosition> destination, bool gesture) {
  stopCameraMotion();
  // The number ties the posted announcement to this animation. If animation 1 is replaced by
  // animation 2 before its block runs, the block finds generation 2 and does nothing.
  uint64_t generation = ++animationGeneration_;
  std::weak_ptr<NVXMapView> weak = weakSelf<NVXMapView>();
  auto timer =
      NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(kFrameInterval, true, [weak](NSTimer&) {
        if (auto self = weak.lock()) self->animationFrame();
      });
  animation_ = std::make_unique<ActiveAnimation>(ActiveAnimation{
      NVXCameraAnimation(*camera_, std::move(destination), now(), kCameraAnimationDuration), timer,
      generation, gesture});
  // The start is announced from the run loop, not inside the call that asked for it.
  NSRunLoop::mainRunLoop().performBlock([weak, generation] {
    auto self = weak.lock();
    // The map may be gone, the animation stopped or replaced, or its first frame may have run
    // before this block and made the announcement already.
    if (!self || !self->animation_ || self->animation_->generation != generation ||
        self->animation_->willMoveReported) {
      return;
    }
    // Set before the delegate is called, so that a frame firing during the call cannot announce
    // the same start twice.
    self->animation_->willMoveReported = true;
    self->reportWillMove(self->animation_->gesture);
  });
}

// The first timer tick can come before the posted announcement, so a frame makes it itself if
// needed; willMove thus precedes the first position.
void NVXMapView::animationFrame() {
  if (!animation_) return;
  auto keep = selfPtr<NVXMapView>();
  uint64_t generation = animation_->generation;
  if (!animation_->willMoveReported) {
    animation_->willMoveReported = true;
    reportWillMove(animation_->gesture);
    // The delegate may have moved the camera another way meanwhile.
    if (!animation_ || animation_->generation != generation) return;
  }
  double time = now();
  bool finished = animation_->animation.isFinishedAt(time);
  // Taken before the reset below, which destroys the animation it is computed from.
  auto camera = animation_->animation.cameraAtTime(time);
  // A finished animation is removed before its last position is reported. The delegate then sees a
  // map without this motion and may start another, which the reset would otherwise wipe out.
  if (finished) {
    animation_->timer->invalidate();
    animation_.reset();
  }
  changeCamera(std::move(camera));
  if (finished) reportIdleIfAtRest();
}

// Reports no willMove: the fling continues the gesture that gestureDidBegin has already announced
// and for which it stopped earlier motion.
void NVXMapView::startFling(CGPoint velocity) {
  std::weak_ptr<NVXMapView> weak = weakSelf<NVXMapView>();
  auto timer =
      NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(kFrameInterval, true, [weak](NSTimer&) {
        if (auto self = weak.lock()) self->flingFrame();
      });
  fling_ = std::make_unique<ActiveFling>(ActiveFling{NVXMapFling(velocity), timer, now()});
}

void NVXMapView::flingFrame() {
  if (!fling_) return;
  auto keep = selfPtr<NVXMapView>();
  double time = now();
  // Advances by the time really elapsed, not by kFrameInterval, so a late tick covers the distance
  // it missed.
  CGPoint moved = fling_->fling.advance(time - fling_->lastTime);
  fling_->lastTime = time;
  bool finished = fling_->fling.isFinished();
  if (finished) {
    fling_->timer->invalidate();
    fling_.reset();
  }
  // The content moves by `moved`: the point that was that far behind the centre comes to it.
  CGPoint centre = viewport().paddedCentre();
  // With the padded centre at (200, 300) and moved at (10, 0), the coordinate now drawn at (190,
  // 300) becomes the target, and the content shifts 10 points to the right.
  auto target =
      projection().coordinateForPoint(CGPointMake(centre.x - moved.x, centre.y - moved.y));
  changeCamera(NVXCameraPosition::cameraWithTargetZoom(target, camera_->zoom()));
  if (finished) reportIdleIfAtRest();
}

// Stops silently. The callers go on to announce a movement of their own, whose idle report covers
// the interrupted one. Touches being tracked by gestures_ are not affected.
void NVXMapView::stopCameraMotion() {
  if (animation_) {
    animation_->timer->invalidate();
    animation_.reset();
  }
  if (fling_) {
    fling_->timer->invalidate();
    fling_.reset();
  }
}

bool NVXMapView::isCameraMoving() const {
  return animation_ || fling_ || gestures_.isMoving();
}

// ---- Reports to the delegate

void NVXMapView::reportWillMove(bool gesture) {
  if (auto d = delegate()) d->mapViewWillMove(*this, gesture);
}

// The camera is stored first, so a delegate that asks the map for its camera gets the new one. The
// separate pointer keeps the reported position unchanged and alive if the delegate moves the
// camera again during the call.
void NVXMapView::changeCamera(std::shared_ptr<NVXCameraPosition> camera) {
  camera_ = std::move(camera);
  auto reported = camera_;
  if (auto d = delegate()) d->mapViewDidChangeCameraPosition(*this, reported);
}

// Three moveCamera calls in one turn post a single block, which reports the camera as the last
// call left it.
void NVXMapView::postIdle() {
  if (idlePending_) return;
  idlePending_ = true;
  std::weak_ptr<NVXMapView> weak = weakSelf<NVXMapView>();
  // At rest once the turn's layout has placed everything, as a drawn frame would show it.
  NSRunLoop::mainRunLoop().performBlockAtEndOfTurn([weak] {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before reporting, so a moveCamera made from the idle callback can post an idle of
    // its own.
    self->idlePending_ = false;
    // A movement that started since reports its own rest.
    if (!self->isCameraMoving()) self->reportIdle();
  });
}

void NVXMapView::reportIdleIfAtRest() {
  // A posted idle is still to come, and reports this rest too.
  if (isCameraMoving() || idlePending_) return;
  reportIdle();
}

void NVXMapView::reportIdle() {
  auto reported = camera_;
  if (auto d = delegate()) d->mapViewIdleAtCameraPosition(*this, reported);
}

// ---- Padding and controls

void NVXMapView::setPaddingAdjustmentBehavior(NVXMapViewPaddingAdjustmentBehavior behavior) {
  // The enum is backed by an int, so a cast can bring in a value outside the three named ones.
  if (behavior < NVXMapViewPaddingAdjustmentBehaviorAlways ||
      behavior > NVXMapViewPaddingAdjustmentBehaviorNever) {
    NSLog("NVXMapView: ignoring the unknown padding adjustment behavior " +
          std::to_string(static_cast<int>(behavior)) + ".");
    return;
  }
  paddingAdjustmentBehavior_ = behavior;
}

// Only the layout is refreshed; camera_ stays as it is, and the next projection simply draws the
// target at the new padded centre.
void NVXMapView::setPadding(UIEdgeInsets padding) {
  if (!UIEdgeInsetsIsFinite(padding)) {
    NSLog("NVXMapView: ignoring the padding " + NSStringFromUIEdgeInsets(padding) +
          ", which is not finite.");
    return;
  }
  if (padding == padding_) return;
  padding_ = padding;
  setNeedsLayout();
}

void NVXMapView::setUiInsets(UIEdgeInsets insets) {
  if (!UIEdgeInsetsIsFinite(insets)) {
    NSLog("NVXMapView: ignoring the UI insets " + NSStringFromUIEdgeInsets(insets) +
          ", which are not finite.");
    return;
  }
  if (insets == uiInsets_) return;
  uiInsets_ = insets;
  setNeedsLayout();
}

void NVXMapView::layoutSubviews() {
  UIView::layoutSubviews();
  CGRect b = bounds();
  // In bounds of 400 by 800 at the origin, with padding 10 right and 20 bottom and no UI insets,
  // right is 378 and bottom 768, which puts the 40-point button at (338, 728).
  double right =
      b.origin.x + b.size.width - padding_.right - uiInsets_.right - kMyLocationButtonMargin;
  double bottom =
      b.origin.y + b.size.height - padding_.bottom - uiInsets_.bottom - kMyLocationButtonMargin;
  myLocationButton_->setFrame(CGRectMake(right - kMyLocationButtonSize,
                                         bottom - kMyLocationButtonSize, kMyLocationButtonSize,
                                         kMyLocationButtonSize));
  // The map's controls stay above whatever the application puts on the map.
  if (subviews().back() != myLocationButton_) bringSubviewToFront(myLocationButton_);
}

// Both conditions can change separately, so this runs from the settings' change handler as well as
// from setMyLocationEnabled.
void NVXMapView::updateMyLocationButton() {
  myLocationButton_->setHidden(!(settings_->myLocationButton() && myLocationEnabled_));
  setNeedsLayout();
}

// The delegate is asked first and can take over by returning true. Before the first fix there is
// nowhere to go, and the tap has no further effect.
void NVXMapView::myLocationButtonTapped() {
  auto keep = selfPtr<NVXMapView>();
  if (auto d = delegate()) {
    if (d->didTapMyLocationButtonForMapView(*this)) return;
  }
  if (myLocation_) animateToLocation(myLocation_->coordinate());
}

// ---- Markers

void NVXMapView::attachMarker(const std::shared_ptr<NVXMarker>& marker) {
  markers_.add(marker);
}

void NVXMapView::detachMarker(const NVXMarker& marker) {
  markers_.remove(marker);
  // Without this the map would keep a removed marker alive and go on returning it as selected.
  if (selectedMarker_.get() == &marker) selectedMarker_.reset();
}

void NVXMapView::clear() {
  // The collection is emptied in one step and each marker's link back to the map is cut here,
  // without going through detachMarker.
  for (auto& marker : markers_.removeAll())
    marker->map_.reset();
  selectedMarker_.reset();
}

// Null clears the selection. This changes the selection alone; the camera does not move and the
// delegate is not told.
void NVXMapView::setSelectedMarker(const std::shared_ptr<NVXMarker>& marker) {
  if (marker && marker->map().get() != this) {
    NSLog("NVXMapView: cannot select " + marker->description() + ", which is not on this map.");
    return;
  }
  selectedMarker_ = marker;
}

// ---- My location

void NVXMapView::setMyLocationEnabled(bool enabled) {
  // Repeating the current value must not register a second listener, since only one id is
  // remembered for removal.
  if (enabled == myLocationEnabled_) return;
  myLocationEnabled_ = enabled;
  auto source = locationSource_;
  if (enabled) {
    std::weak_ptr<NVXMapView> weak = weakSelf<NVXMapView>();
    locationListener_ = source->addListener([weak](const std::shared_ptr<CLLocation>& location) {
      if (auto self = weak.lock()) self->receiveLocation(location);
    });
    // A fix the device already has arrives like a new one, from the run loop.
    if (auto current = source->currentLocation()) {
      // If following is switched off before the block runs, locationListener_ is 0, the ids differ
      // and the outdated fix is dropped.
      uint64_t listener = locationListener_;
      NSRunLoop::mainRunLoop().performBlock([weak, current, listener] {
        auto self = weak.lock();
        if (self && self->locationListener_ == listener) self->receiveLocation(current);
      });
    }
  } else {
    source->removeListener(locationListener_);
    // Back to 0, the value the destructor takes as no listener. myLocation_ keeps the last fix.
    locationListener_ = 0;
  }
  updateMyLocationButton();
}

void NVXMapView::setLocationSource(std::shared_ptr<NVXLocationSource> source) {
  if (!source) source = NVXLocationSource::sharedSource();
  if (source == locationSource_) return;
  bool following = myLocationEnabled_;
  // The listener has to be removed while locationSource_ is still the source it was registered
  // with, so following is switched off before the swap and on again after it.
  if (following) setMyLocationEnabled(false);
  locationSource_ = std::move(source);
  if (following) setMyLocationEnabled(true);
}

void NVXMapView::receiveLocation(const std::shared_ptr<CLLocation>& location) {
  // Compares pointers, not coordinates: the same fix object delivered by both the listener and the
  // posted block is published once, while a new object at the same place counts as a new fix.
  if (!myLocationEnabled_ || !location || location == myLocation_) return;
  auto keep = selfPtr<NVXMapView>();
  auto old = myLocation_;
  myLocation_ = location;
  // Sent after the member is updated, so an observer reading myLocation sees the new fix.
  didChangeValueForKey("myLocation", old, location);
}

std::shared_ptr<NSObject> NVXMapView::valueForKey(const std::string& key) const {
  if (key == "myLocation") return myLocation_;
  return UIView::valueForKey(key);
}

// ---- Touches and gestures

void NVXMapView::handleTouches(const UITouchList& touches, UITouchPhase phase) {
  // Handling one touch can reach the delegate, and the loop still needs the map for the touches
  // after it.
  auto keep = selfPtr<NVXMapView>();
  for (const auto& touch : touches) {
    CGPoint point = touch->locationInView(this);
    switch (phase) {
      case UITouchPhaseBegan:
        gestures_.touchBegan(touch->identifier(), point, touch->timestamp(), touch->tapCount());
        break;
      case UITouchPhaseMoved:
        gestures_.touchMoved(touch->identifier(), point, touch->timestamp());
        break;
      case UITouchPhaseEnded:
        gestures_.touchEnded(touch->identifier(), point, touch->timestamp());
        break;
      default:
        gestures_.touchCancelled(touch->identifier());
        break;
    }
  }
}

void NVXMapView::touchesBeganWithEvent(const UITouchList& touches, const UIEvent&) {
  handleTouches(touches, UITouchPhaseBegan);
}

void NVXMapView::touchesMovedWithEvent(const UITouchList& touches, const UIEvent&) {
  handleTouches(touches, UITouchPhaseMoved);
}

void NVXMapView::touchesEndedWithEvent(const UITouchList& touches, const UIEvent&) {
  handleTouches(touches, UITouchPhaseEnded);
}

void NVXMapView::touchesCancelledWithEvent(const UITouchList& touches, const UIEvent&) {
  handleTouches(touches, UITouchPhaseCancelled);
}

void NVXMapView::didMoveToWindow() {
  UIView::didMoveToWindow();
  // Touches do not outlive the window they came from.
  if (!window()) {
    auto keep = selfPtr<NVXMapView>();
    gestures_.cancelAll();
  }
}

// Catching a gliding map stops the glide first, so no further animation or fling frame competes
// with the fingers.
void NVXMapView::gestureDidBegin() {
  stopCameraMotion();
  reportWillMove(true);
}

// Called for positions within a gesture that is already announced, so it reports no willMove. A
// zoom of 23.4 is held at 21.
void NVXMapView::gestureMoveCamera(CLLocationCoordinate2D target, double zoom) {
  if (!CLLocationCoordinate2DIsFinite(target) || !std::isfinite(zoom)) {
    return;
  }
  float clamped = std::clamp(static_cast<float>(zoom), kMinZoom, kMaxZoom);
  changeCamera(NVXCameraPosition::cameraWithTargetZoom(target, clamped));
}

// A fast enough release turns into a fling, and the idle is then left to the fling's last frame.
// Otherwise the idle is reported here, provided gestures_ no longer counts as moving and no other
// motion or posted idle is outstanding.
void NVXMapView::gestureDidEnd(CGPoint velocity) {
  if (NVXMapFling::isFlingVelocity(velocity) && settings_->scrollGestures()) {
    startFling(velocity);
    return;
  }
  reportIdleIfAtRest();
}

// Returns true only for a tap on the bare map. A marker tap the delegate handles leaves the
// selection as it was; one it declines selects the marker and glides to it.
bool NVXMapView::gestureDidTap(CGPoint point) {
  NVXProjection current = projection();
  auto marker = markers_.markerAtPoint(point, current);
  auto d = delegate();
  if (marker) {
    if (d && d->mapViewDidTapMarker(*this, marker)) return false;
    // The delegate may have taken the marker off meanwhile.
    if (marker->map().get() != this) return false;
    selectedMarker_ = marker;
    animateToLocation(marker->position());
    return false;
  }
  // Cleared before the delegate hears of the tap, so it already finds no marker selected.
  selectedMarker_.reset();
  if (d) d->mapViewDidTapAtCoordinate(*this, current.coordinateForPoint(point));
  return true;
}

void NVXMapView::gestureDidDoubleTap(CGPoint point) {
  NVXProjection current = projection();
  // Markers answer every tap; only the map itself zooms.
  if (markers_.markerAtPoint(point, current)) {
    gestureDidTap(point);
    return;
  }
  // Zooms in by one level up to the limit: from 20.5 the goal is 21, not 21.5.
  float zoom = std::clamp(camera_->zoom() + 1, kMinZoom, kMaxZoom);
  // The coordinate under the finger stays there.
  auto target =
      current.targetPlacingCoordinateAtPointZoom(current.coordinateForPoint(point), point, zoom);
  startAnimation(NVXCameraPosition::cameraWithTargetZoom(target, zoom), /*gesture=*/true);
}
