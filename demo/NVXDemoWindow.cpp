#include "demo/NVXDemoWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "demo/NVXDemoFrameRecorder.h"
#include "demo/NVXDemoFrameRenderer.h"
#include "demo/NVXDemoKeyboard.h"
#include "demo/NVXDemoOptionsParser.h"
#include "demo/NVXDemoPickerSession.h"
#include "demo/NVXDemoProgressReporter.h"
#include "demo/NVXDemoTexts.h"
#include "demo/NVXDemoViewSearch.h"
#include "demo/NVXDemoWheelScroller.h"
#include "placepicker/VorlenPlacePicker.h"
#include "placepicker/screen/NVXPlacePickerContentViewController.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/graphics/CGImage.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextField.h"

namespace {

constexpr double kFrameInterval = 1.0 / 60;
// The window takes at most this part of the display's usable area.
constexpr double kDisplayShare = 0.92;
// How long the picker gets to close after the window was closed.
constexpr double kCloseTimeout = 3;
// A still picture is drawn again this often anyway (a display may have lost it).
constexpr double kRedrawInterval = 0.5;

// Touch identifiers: the mouse's finger, the two of the wheel's pinch, and touch-screen
// fingers from kFirstScreenFinger on.
constexpr int kMouseFinger = 1;
constexpr int kPinchFingers[2] = {2, 3};
constexpr int kFirstScreenFinger = 10;

// The wheel's pinch: fingers start this far apart, one wheel step changes the zoom by
// kZoomPerWheelStep, and the fingers lift when the wheel has rested for kPinchRelease.
constexpr double kPinchStartSpread = 40;
constexpr double kZoomPerWheelStep = 0.5;
constexpr double kPinchRelease = 0.2;
// A pinch whose zoom changed by this much is lifted and a new one starts.
constexpr double kMaxPinchZoom = 3;
// An arrow key's drag of the map: the finger glides its step over kKeyPanDuration, and once no
// key has come for kKeyPanRest more it lifts (at rest, so the map does not fling).
constexpr int kKeyboardFinger = 4;
constexpr double kKeyPanDuration = 0.12;
constexpr double kKeyPanRest = 0.15;

double seconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

struct NVXDemoWindow::Parts {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int pixelWidth = 0;
  int pixelHeight = 0;
  double pixelsPerPoint = 1;
  NVXDemoScreenSize screen;
  // The window's size changed since the last frame: the next one is laid out for it.
  bool resized = false;
  bool recordsFrames = false;
  std::unique_ptr<NVXDemoFrameRenderer> frames;
  Sink log;

  ~Parts() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    // SDL's video is left running: the program ends right after, and shutting it down would
    // unload the display libraries SDL opened, leaving what they still hold unattributable to
    // them in a leak check.
  }
  void say(const std::string& line) const {
    if (log) log(line);
  }
};

namespace {

// The keyboard's key for an SDL key; +, = and - are text while a field is being edited.
std::optional<NVXDemoKey> demoKeyFor(SDL_Keycode key, uint16_t modifiers, bool editing) {
  if (key == SDLK_TAB) return modifiers & KMOD_SHIFT ? NVXDemoKey::BackTab : NVXDemoKey::Tab;
  if (editing && (key == SDLK_PLUS || key == SDLK_EQUALS || key == SDLK_MINUS)) return std::nullopt;
  static const std::pair<SDL_Keycode, NVXDemoKey> kKeys[] = {
      {SDLK_UP, NVXDemoKey::Up},
      {SDLK_DOWN, NVXDemoKey::Down},
      {SDLK_LEFT, NVXDemoKey::Left},
      {SDLK_RIGHT, NVXDemoKey::Right},
      {SDLK_RETURN, NVXDemoKey::Return},
      {SDLK_KP_ENTER, NVXDemoKey::Return},
      {SDLK_PLUS, NVXDemoKey::ZoomIn},
      {SDLK_EQUALS, NVXDemoKey::ZoomIn},
      {SDLK_KP_PLUS, NVXDemoKey::ZoomIn},
      {SDLK_MINUS, NVXDemoKey::ZoomOut},
      {SDLK_KP_MINUS, NVXDemoKey::ZoomOut},
  };
  for (const auto& [code, demoKey] : kKeys) {
    if (code == key) return demoKey;
  }
  return std::nullopt;
}

// Turns a person's input into touches on the picker's window; one per run of the window.
class InputTranslator {
 public:
  InputTranslator(NVXDemoWindow::Parts& parts, NVXDemoPickerSession& session)
      : parts_(parts), session_(session) {}

  // Returns false for a close request.
  bool handle(const SDL_Event& event) {
    arrived_ = true;
    switch (event.type) {
      case SDL_QUIT:
        return false;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) parts_.resized = true;
        return event.window.event != SDL_WINDOWEVENT_CLOSE;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
          mouseDown(pointForMouse(event.button.x, event.button.y));
        return true;
      case SDL_MOUSEMOTION:
        pointer_ = pointForMouse(event.motion.x, event.motion.y);
        if (mouseIsDown_ && event.motion.which != SDL_TOUCH_MOUSEID)
          send(&UIWindow::sendTouchMoved, kMouseFinger, pointer_);
        return true;
      case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT)
          mouseUp(pointForMouse(event.button.x, event.button.y));
        return true;
      case SDL_MOUSEWHEEL:
        wheel(event.wheel);
        return true;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        finger(event.tfinger, event.type);
        return true;
      case SDL_TEXTINPUT:
        if (auto field = editingField()) field->simulateTypeText(event.text.text);
        return true;
      case SDL_KEYDOWN:
        key(event.key.keysym.sym, event.key.keysym.mod);
        return true;
      default:
        return true;
    }
  }

  // Whether any event came since the last call.
  bool takeWhetherSomethingArrived() {
    bool arrived = arrived_;
    arrived_ = false;
    return arrived;
  }

  // Lifts the wheel's fingers once the wheel has rested.
  void tick(double now) {
    if (pinchActive_ && now - lastWheel_ > kPinchRelease) endPinch();
    if (wheelScroller_.isScrolling() && now - lastWheel_ > kPinchRelease) wheelScroller_.release();
    keyPanTick(now);
  }

  // The keyboard's focus, to draw its ring.
  std::optional<UIAccessibilityItem> focusedItem() { return keyboard_.focusedItem(); }

  // Lifts every finger still down (the window closes).
  void liftAll() {
    if (mouseIsDown_) mouseUp(pointer_);
    if (pinchActive_) endPinch();
    if (keyPanActive_) send(&UIWindow::sendTouchEnded, kKeyboardFinger, keyPanAt_);
    keyPanActive_ = false;
    wheelScroller_.release();
    for (const auto& [id, finger] : screenFingers_)
      send(&UIWindow::sendTouchCancelled, finger);
    screenFingers_.clear();
  }

 private:
  using TouchSender = void (UIWindow::*)(int, CGPoint);

  CGPoint pointForMouse(int x, int y) const {
    int width = 1, height = 1;
    SDL_GetWindowSize(parts_.window, &width, &height);
    return CGPointMake(x * parts_.screen.width / std::max(width, 1),
                       y * parts_.screen.height / std::max(height, 1));
  }

  void send(TouchSender sender, int finger, CGPoint point) const {
    if (auto window = session_.window()) ((*window).*sender)(finger, point);
  }
  void send(void (UIWindow::*sender)(int), int finger) const {
    if (auto window = session_.window()) ((*window).*sender)(finger);
  }

  void mouseDown(CGPoint point) {
    if (mouseIsDown_) return;
    mouseIsDown_ = true;
    pointer_ = point;
    send(&UIWindow::sendTouchBegan, kMouseFinger, point);
  }

  void mouseUp(CGPoint point) {
    if (!mouseIsDown_) return;
    mouseIsDown_ = false;
    send(&UIWindow::sendTouchEnded, kMouseFinger, point);
  }

  bool overOpenMap(CGPoint point) const {
    auto window = session_.window();
    auto map = session_.map();
    if (!window || !map || !CGRectContainsPoint(window->bounds(), point)) return false;
    auto hit = window->hitTestWithEvent(point, nullptr);
    return hit && (hit == map || hit->isDescendantOfView(map.get()));
  }

  void placePinchFingers(TouchSender sender) const {
    double half = spread_ / 2;
    send(sender, kPinchFingers[0], CGPointMake(pinchCentre_.x - half, pinchCentre_.y));
    send(sender, kPinchFingers[1], CGPointMake(pinchCentre_.x + half, pinchCentre_.y));
  }

  void wheel(const SDL_MouseWheelEvent& event) {
    double steps = event.preciseY != 0 ? event.preciseY : event.y;
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
    if (steps == 0 || mouseIsDown_) return;
    lastWheel_ = seconds();
    auto window = session_.window();
    if (!pinchActive_ && window && wheelScroller_.scroll(*window, pointer_, steps)) return;
    zoomAbout(pointer_, steps);
  }

  // A pinch about the point on the open map, spread or closed by the steps.
  void zoomAbout(CGPoint centre, double steps) {
    if (pinchActive_ && std::abs(std::log2(spread_ / kPinchStartSpread)) >= kMaxPinchZoom)
      endPinch();
    if (!pinchActive_) {
      // Both fingers must land on the map for it to pinch.
      if (!overOpenMap(CGPointMake(centre.x - kPinchStartSpread / 2, centre.y)) ||
          !overOpenMap(CGPointMake(centre.x + kPinchStartSpread / 2, centre.y)))
        return;
      pinchActive_ = true;
      pinchCentre_ = centre;
      spread_ = kPinchStartSpread;
      placePinchFingers(&UIWindow::sendTouchBegan);
    }
    spread_ *= std::exp2(steps * kZoomPerWheelStep);
    placePinchFingers(&UIWindow::sendTouchMoved);
  }

  void endPinch() {
    pinchActive_ = false;
    placePinchFingers(&UIWindow::sendTouchEnded);
  }

  void finger(const SDL_TouchFingerEvent& event, uint32_t type) {
    CGPoint point = CGPointMake(event.x * parts_.screen.width, event.y * parts_.screen.height);
    if (type == SDL_FINGERDOWN) {
      int id = nextScreenFinger_++;
      screenFingers_[event.fingerId] = id;
      send(&UIWindow::sendTouchBegan, id, point);
      return;
    }
    auto found = screenFingers_.find(event.fingerId);
    if (found == screenFingers_.end()) return;
    if (type == SDL_FINGERMOTION) {
      send(&UIWindow::sendTouchMoved, found->second, point);
    } else {
      send(&UIWindow::sendTouchEnded, found->second, point);
      screenFingers_.erase(found);
    }
  }

  std::shared_ptr<UITextField> editingField() const {
    auto window = session_.window();
    return window ? findEditing(window) : nullptr;
  }
  static std::shared_ptr<UITextField> findEditing(const std::shared_ptr<UIView>& view) {
    if (view->isHidden()) return nullptr;
    if (auto field = std::dynamic_pointer_cast<UITextField>(view); field && field->isEditing())
      return field;
    for (const auto& child : view->subviews()) {
      if (auto found = findEditing(child)) return found;
    }
    return nullptr;
  }

  void key(SDL_Keycode key, uint16_t modifiers) {
    if (key == SDLK_ESCAPE) {
      tapBackControl();
      return;
    }
    auto field = editingField();
    if (key == SDLK_BACKSPACE) {
      if (field) field->simulateBackspace();
      return;
    }
    std::optional<NVXDemoKey> pressed = demoKeyFor(key, modifiers, field != nullptr);
    if (!pressed) return;
    NVXDemoKeyAction action = keyboard_.press(*pressed);
    if (!action.handled) {
      if (*pressed == NVXDemoKey::Return && field) field->simulateReturnKey();
      return;
    }
    if (action.zoomSteps != 0) {
      lastWheel_ = seconds();
      zoomAbout(openMapCentre(), action.zoomSteps);
    }
    if (action.pan.x != 0 || action.pan.y != 0) keyPan(action.pan);
  }

  // The middle of the map above the list, where the pin stands.
  CGPoint openMapCentre() const {
    auto map = session_.map();
    if (!map) return pointer_;
    auto screen = session_.screen();
    CGPoint pin = screen ? map->projection().pointForCoordinate(screen->pinCoordinate())
                         : CGPointMake(CGRectGetMidX(map->bounds()), CGRectGetMidY(map->bounds()));
    return map->convertPointToView(pin, nullptr);
  }

  void keyPan(CGPoint by) {
    double now = seconds();
    if (!keyPanActive_) {
      keyPanActive_ = true;
      keyPanAt_ = keyPanFrom_ = keyPanTo_ = openMapCentre();
      keyPanStepStart_ = now;
      send(&UIWindow::sendTouchBegan, kKeyboardFinger, keyPanAt_);
    }
    keyPanFrom_ = keyPanAt_;
    keyPanTo_ = CGPointMake(keyPanTo_.x + by.x, keyPanTo_.y + by.y);
    keyPanStepStart_ = now;
  }

  // Glides the keyboard's finger towards where the keys sent it, then rests and lifts.
  void keyPanTick(double now) {
    if (!keyPanActive_) return;
    double t = std::clamp((now - keyPanStepStart_) / kKeyPanDuration, 0.0, 1.0);
    CGPoint at = CGPointMake(keyPanFrom_.x + (keyPanTo_.x - keyPanFrom_.x) * t,
                             keyPanFrom_.y + (keyPanTo_.y - keyPanFrom_.y) * t);
    if (at.x != keyPanAt_.x || at.y != keyPanAt_.y) {
      keyPanAt_ = at;
      send(&UIWindow::sendTouchMoved, kKeyboardFinger, at);
    }
    if (now - keyPanStepStart_ > kKeyPanDuration + kKeyPanRest) {
      send(&UIWindow::sendTouchEnded, kKeyboardFinger, keyPanAt_);
      keyPanActive_ = false;
    }
  }

  void tapBackControl() const {
    auto bar = session_.navigationBar();
    auto left = bar ? bar->leftButton() : nullptr;
    if (!left || left->isHidden()) return;
    CGRect b = left->bounds();
    CGPoint point =
        left->convertPointToView(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)), nullptr);
    send(&UIWindow::sendTouchBegan, kMouseFinger + 100, point);
    send(&UIWindow::sendTouchEnded, kMouseFinger + 100, point);
  }

  NVXDemoWindow::Parts& parts_;
  NVXDemoPickerSession& session_;
  NVXDemoKeyboard keyboard_{session_};
  NVXDemoWheelScroller wheelScroller_;
  bool keyPanActive_ = false;
  CGPoint keyPanAt_, keyPanFrom_, keyPanTo_;
  double keyPanStepStart_ = 0;
  bool mouseIsDown_ = false;
  CGPoint pointer_;
  bool pinchActive_ = false;
  CGPoint pinchCentre_;
  double spread_ = kPinchStartSpread;
  double lastWheel_ = 0;
  std::map<SDL_FingerID, int> screenFingers_;
  int nextScreenFinger_ = kFirstScreenFinger;
  bool arrived_ = false;
};

// The keyboard's focus: a blue ring just outside the item's frame (in points), over the
// picture, in the blue of the item's appearance (brighter in the dark).
void drawFocusRing(const NVXDemoWindow::Parts& parts, const UIAccessibilityItem& item) {
  constexpr double kOutset = 2;
  constexpr double kWidth = 3;
  static const UIColor kRingColor =
      UIColor::colorWithLightDark(UIColor::systemBlueColor(), {10.0 / 255, 132.0 / 255, 1, 1});
  UIColor color = item.view ? item.view->resolvedColor(kRingColor) : kRingColor;
  CGRect frame = item.frame;
  double scale = parts.pixelWidth / parts.screen.width;
  auto px = [&](double points) { return static_cast<int>(std::lround(points * scale)); };
  int x = px(frame.origin.x - kOutset), y = px(frame.origin.y - kOutset);
  int w = px(frame.size.width + 2 * kOutset), h = px(frame.size.height + 2 * kOutset);
  int t = std::max(1, px(kWidth));
  auto byte = [](double c) {
    return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
  };
  SDL_SetRenderDrawColor(parts.renderer, byte(color.red), byte(color.green), byte(color.blue),
                         0xFF);
  const SDL_Rect sides[] = {{x, y, w, t}, {x, y + h - t, w, t}, {x, y, t, h}, {x + w - t, y, t, h}};
  SDL_RenderFillRects(parts.renderer, sides, 4);
}

// A spinner's phase follows the clock, so it needs every frame.
bool hasSpinningIndicator(const std::shared_ptr<UIView>& view) {
  if (view->isHidden()) return false;
  if (auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(view);
      spinner && spinner->isAnimating())
    return true;
  for (const auto& child : view->subviews()) {
    if (hasSpinningIndicator(child)) return true;
  }
  return false;
}

// A window of another size shows a screen of that size at the same pixels a point, as a device
// turned or a window resized: the screen and the picker's window take the new bounds, so that
// the next layout pass lays the picker out for them.
void takeNewWindowSize(NVXDemoWindow::Parts& parts, NVXDemoPickerSession& session) {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(parts.renderer, &width, &height) != 0 || width <= 0 ||
      height <= 0 || (width == parts.pixelWidth && height == parts.pixelHeight))
    return;
  SDL_Texture* texture = SDL_CreateTexture(
      parts.renderer, parts.recordsFrames ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_ARGB8888,
      SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture) {
    parts.say(std::string("the resized window's texture cannot be made: ") + SDL_GetError());
    return;
  }
  SDL_DestroyTexture(parts.texture);
  parts.texture = texture;
  parts.pixelWidth = width;
  parts.pixelHeight = height;
  parts.screen.width = width / parts.pixelsPerPoint;
  parts.screen.height = height / parts.pixelsPerPoint;
  CGRect bounds = CGRectMake(0, 0, parts.screen.width, parts.screen.height);
  UIScreen::mainScreen()->setBounds(bounds);
  if (auto window = session.window()) window->setFrame(bounds);
  char line[96];
  std::snprintf(line, sizeof line, "the window is now %g x %g points", parts.screen.width,
                parts.screen.height);
  parts.say(line);
}

}  // namespace

bool NVXDemoWindow::isAvailable() {
  return NVXDemoFrameRenderer::isAvailable();
}

std::string NVXDemoWindow::displayProblem() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 && *x11) || (wayland && *wayland)) return {};
  return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

NVXDemoWindow::NVXDemoWindow(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

NVXDemoWindow::~NVXDemoWindow() = default;

std::unique_ptr<NVXDemoWindow> NVXDemoWindow::openForScreen(
    const NVXDemoScreenSize& screen, bool recordsFrames,
    std::shared_ptr<NVXPlacesAreaQuery> placeDots, Sink log, std::string& error) {
  // The mouse is the pointer and touch screens are fingers: neither pretends to be the other.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("the display cannot be opened: ") + SDL_GetError();
    return nullptr;
  }
  // Without a display SDL falls back to drivers whose windows nobody sees; those count as no
  // display, unless asked for by name.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !(chosen && *chosen)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "the display cannot be opened (SDL found only its '" + driver + "' video driver)";
    return nullptr;
  }
  auto parts = std::make_unique<Parts>();
  parts->screen = screen;
  parts->recordsFrames = recordsFrames;
  parts->log = std::move(log);

  // As large as the device's pixels, or smaller to fit the display.
  double fit = screen.scale;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    fit = std::min(
        {fit, kDisplayShare * usable.w / screen.width, kDisplayShare * usable.h / screen.height});
  }
  fit = std::max(fit, 0.25);
  int width = static_cast<int>(std::lround(screen.width * fit));
  int height = static_cast<int>(std::lround(screen.height * fit));
  parts->window = SDL_CreateWindow(NVXDemoLocalizedString("Place Picker Demo").c_str(),
                                   SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  if (!parts->window) {
    error = std::string("the window cannot be made: ") + SDL_GetError();
    return nullptr;
  }
  parts->renderer = SDL_CreateRenderer(parts->window, -1, SDL_RENDERER_ACCELERATED);
  if (!parts->renderer)
    parts->renderer = SDL_CreateRenderer(parts->window, -1, SDL_RENDERER_SOFTWARE);
  if (!parts->renderer ||
      SDL_GetRendererOutputSize(parts->renderer, &parts->pixelWidth, &parts->pixelHeight) != 0) {
    error = std::string("the window cannot be drawn into: ") + SDL_GetError();
    return nullptr;
  }
  // Recorded frames arrive as RGBA bytes; shown ones are drawn straight into BGRA.
  parts->texture = SDL_CreateTexture(
      parts->renderer, recordsFrames ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_ARGB8888,
      SDL_TEXTUREACCESS_STREAMING, parts->pixelWidth, parts->pixelHeight);
  if (!parts->texture) {
    error = std::string("the window's texture cannot be made: ") + SDL_GetError();
    return nullptr;
  }
  double pixelsPerPoint = parts->pixelWidth / screen.width;
  parts->pixelsPerPoint = pixelsPerPoint;
  // No smaller than the smallest screen the options accept.
  int smallest = static_cast<int>(std::lround(NVXDemoOptionsParser::kMinScreenPoints * fit));
  SDL_SetWindowMinimumSize(parts->window, smallest, smallest);
  parts->frames = std::make_unique<NVXDemoFrameRenderer>(pixelsPerPoint, std::move(placeDots));
  char line[160];
  std::snprintf(line, sizeof line,
                "the window is %d x %d pixels for the %g x %g point screen (%.3f pixels a point)",
                parts->pixelWidth, parts->pixelHeight, screen.width, screen.height, pixelsPerPoint);
  parts->say(line);
  SDL_StartTextInput();
  return std::unique_ptr<NVXDemoWindow>(new NVXDemoWindow(std::move(parts)));
}

void NVXDemoWindow::setTitle(const std::string& title) {
  SDL_SetWindowTitle(parts_->window, title.c_str());
}

NVXDemoWindow::Result NVXDemoWindow::run(NVXDemoPickerSession& session,
                                         NVXDemoFrameRecorder* recorder,
                                         const std::function<void()>& eachFrame) {
  Parts& parts = *parts_;
  Result result;
  auto& loop = NSRunLoop::mainRunLoop();
  InputTranslator input(parts, session);
  NVXDemoProgressReporter progress(session, parts.log);
  bool closing = false;
  double closeDeadline = 0;
  double lastDrawn = -1;
  bool recorderFailureTold = false;

  while (!session.hasEnded()) {
    double frameStart = seconds();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (!input.handle(event) && !closing) {
        parts.say("the window was closed: the picker is cancelled");
        input.liftAll();
        session.cancel();
        closing = true;
        closeDeadline = frameStart + kCloseTimeout;
      }
    }
    input.tick(frameStart);
    if (parts.resized) {
      parts.resized = false;
      takeNewWindowSize(parts, session);
    }
    bool worked = false;
    while (loop.runOneTurn())
      worked = true;
    if (eachFrame && !session.hasEnded()) {
      eachFrame();
      while (loop.runOneTurn())
        worked = true;
    }
    progress.check();
    if (session.hasEnded()) break;
    if (closing && frameStart > closeDeadline) {
      result.failure = "the picker did not close after the window was closed";
      return result;
    }

    auto window = session.window();
    uint32_t flags = SDL_GetWindowFlags(parts.window);
    bool visible = !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
    // A frame is drawn when something may have changed: input, work of the run loop, a
    // running animation or spinner, or a window that has to be repainted.
    bool changed = input.takeWhetherSomethingArrived() || worked || session.isAnimating() ||
                   (window && hasSpinningIndicator(window)) ||
                   frameStart - lastDrawn > kRedrawInterval;
    if (window && visible && changed) {
      lastDrawn = frameStart;
      double now = loop.currentTime();
      if (parts.recordsFrames) {
        auto image = parts.frames->render(*window, now);
        if (recorder && !recorder->record(image) && !recorderFailureTold) {
          parts.say("frames are no longer written: " + recorder->failure());
          recorderFailureTold = true;
        }
        if (image && static_cast<int>(image->width()) == parts.pixelWidth &&
            static_cast<int>(image->height()) == parts.pixelHeight) {
          SDL_UpdateTexture(parts.texture, nullptr, image->data(),
                            static_cast<int>(image->bytesPerRow()));
        }
      } else {
        void* pixels = nullptr;
        int stride = 0;
        if (SDL_LockTexture(parts.texture, nullptr, &pixels, &stride) == 0) {
          parts.frames->renderIntoBGRA(*window, now, static_cast<uint8_t*>(pixels),
                                       parts.pixelWidth, parts.pixelHeight, stride);
          SDL_UnlockTexture(parts.texture);
        }
      }
      SDL_RenderClear(parts.renderer);
      SDL_RenderCopy(parts.renderer, parts.texture, nullptr, nullptr);
      if (auto focused = input.focusedItem()) drawFocusRing(parts, *focused);
      SDL_RenderPresent(parts.renderer);
    }
    double rest = frameStart + kFrameInterval - seconds();
    if (rest > 0) SDL_Delay(static_cast<uint32_t>(rest * 1000));
  }
  progress.check();
  result.outcome = session.outcome();
  if (!result.outcome) result.failure = "the picker closed without an outcome";
  return result;
}
