/*
 * Each run drives one picker through a list of numbered steps and gives back the first broken rule
 * as text. play() builds a Session, whose run() sets up a front end, performs the steps with a
 * check after each, and finishes with a teardown. Steps look up the live screen and window again
 * each time and do nothing when their target is absent, so a step may come at whatever moment.
 * Callbacks from the picker enter through the heardFrom methods, and whatever is wrong goes
 * through fail(), which keeps the first message and thereby stops the run.
 */
#include "tests/flows/RandomSessionTestCase.h"

#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "placepicker/VorlenPlacePicker.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextField.h"
#include "tests/support/picker/NVXPlacePickerContentViewControllerTestAccess.h"

namespace {

// The exact middle of the viewport that config() builds, 47.365 to 47.380 by 8.530 to 8.555.
constexpr CLLocationCoordinate2D kStart{47.3725, 8.5425};
// The tables here are indexed with literal remainders, 7 for words and types and 9 for error
// codes, so a table that changes length needs its remainder changed too.
const char* const kWords[] = {"Zur", "Kunst", "Bahnhof", "a", "Café ", "\xF0\x9F\x8D\x95", "x y"};
const char* const kTypes[] = {"cafe", "restaurant", "museum", "park", "establishment", "zzz", ""};
// Session accounting tolerates -1, -2 and -3; the others are failures the application hears of.
const int64_t kErrorCodes[] = {-1, -2, -3, -4, 1, 5, 7, 9, 404};

// The first value that is not finite in the view's tree, as "path: what"; empty when none.
std::string nonFiniteGeometry(const UIView& view, const std::string& path) {
  // The walk checks a view before its subviews and returns at the first hit. A path such as
  // "window/0/2" means the third subview of the window's first subview.
  if (!CGRectIsFinite(view.frame())) return path + ": frame " + NSStringFromCGRect(view.frame());
  if (!CGRectIsFinite(view.bounds())) return path + ": bounds";
  if (!CGPointIsFinite(view.center())) return path + ": center";
  if (!CGPointIsFinite(view.anchorPoint())) return path + ": anchor point";
  if (!std::isfinite(view.alpha())) return path + ": alpha";
  if (auto* scroll = dynamic_cast<const UIScrollView*>(&view)) {
    if (!CGSizeIsFinite(scroll->contentSize())) return path + ": content size";
    if (!UIEdgeInsetsIsFinite(scroll->contentInset())) return path + ": content inset";
  }
  if (auto* map = dynamic_cast<const NVXMapView*>(&view)) {
    auto camera = map->camera();
    // A map without a camera is reported in the same way as a camera with a bad target or zoom.
    if (!camera || !CLLocationCoordinate2DIsFinite(camera->target()) ||
        !std::isfinite(camera->zoom()))
      return path + ": camera";
    if (!UIEdgeInsetsIsFinite(map->padding())) return path + ": padding";
    if (!UIEdgeInsetsIsFinite(map->uiInsets())) return path + ": control insets";
  }
  const auto& subviews = view.subviews();
  for (std::size_t i = 0; i < subviews.size(); ++i) {
    auto found = nonFiniteGeometry(*subviews[i], path + "/" + std::to_string(i));
    if (!found.empty()) return found;
  }
  return {};
}

// The application's side of an embeddable picker: it writes down what it hears and takes the
// picker down after a pick, a cancel or a failure, as an application would.
class AppSide : public NSObject, public NVXPlacePickerViewControllerDelegate {
 public:
  // Must be set before a picker can report, because calling an empty std::function throws. start()
  // sets it before pickAgain() makes the controller.
  std::function<void(const std::string&)> heard;
  void placePickerDidPickPlace(NVXPlacePickerViewController&,
                               const std::shared_ptr<NVXPlace>& place) override {
    heard(place ? "pick" : "pick nothing");
  }
  void placePickerDidCancel(NVXPlacePickerViewController&) override { heard("cancel"); }
  bool placePickerDidFailWithError(NVXPlacePickerViewController&,
                                   const std::shared_ptr<const NSError>&) override {
    heard("fail");
    return true;
  }
};

}  // namespace

// One picker session from start to teardown, used for a single run() only: violation_, tornDown_
// and the counters are not reset. It holds the application's strong references itself and watches
// the picker's objects weakly, so teardown can tell whether something else keeps them alive.
class RandomSessionTestCase::Session {
 public:
  Session(RandomSessionTestCase& test, SessionSetup setup) : test_(test), setup_(setup) {}

  // An exception in the fifth step reads "step 4: exception ...", while a rule found broken by the
  // check that follows reads "after step 4: ...". Once a violation is noted the remaining steps
  // and the teardown are skipped, and the destructor lets the objects go.
  std::string run(const std::vector<SessionStep>& steps) {
    attempt("start", [&] { start(); });
    for (std::size_t i = 0; i < steps.size() && violation_.empty(); ++i) {
      attempt("step " + std::to_string(i), [&] { perform(steps[i]); });
      if (violation_.empty()) check("after step " + std::to_string(i));
    }
    if (violation_.empty()) attempt("teardown", [&] { tearDown(); });
    return violation_;
  }

 private:
  // ---- Front ends

  std::shared_ptr<NVXPlacePickerConfig> config() const {
    auto viewport = setup_.viewport ? NVXCoordinateBounds::initWithCoordinateCoordinate(
                                          {47.365, 8.530}, {47.380, 8.555})
                                    : nullptr;
    return NVXPlacePickerConfig::initWithViewportSearchType(viewport, setup_.searchType);
  }

  bool modal() const { return setup_.frontEnd == FrontEnd::Modal; }

  void start() {
    // With manual sessions the accounting requests are left for the script, so answer() has a case
    // for them.
    test_.backend->setAnswersSessionsAutomatically(!setup_.manualSessions);
    if (!modal()) {
      home_ = UIViewController::init();
      home_->setTitle("Home");
      app_ = std::make_shared<AppSide>();
      app_->heard = [this](const std::string& what) { heardFromController(what); };
      // Both embeddable front ends get a navigation controller, but only Pushed puts it in the
      // window. Alone swaps the window's root between home_ and the picker.
      appNav_ = UINavigationController::initWithRootViewController(home_);
      appWindow_ = UIWindow::initWithFrame(UIScreen::mainScreen()->bounds());
      appWindow_->setRootViewController(setup_.frontEnd == FrontEnd::Pushed ? appNav_ : home_);
      appWindow_->makeKeyAndVisible();
    }
    pickAgain();
    test_.runTurns();
  }

  // Serves the first showing as well as later ones. The modal picker is made once and asked again
  // each time, even while it shows; the embeddable controller is made when there is none and shown
  // only if it is not showing already.
  void pickAgain() {
    if (modal()) {
      if (!picker_) {
        picker_ = NVXPlacePicker::initWithConfig(config());
        lastPicker_ = picker_;
        watch("picker", picker_);
        watch("screen", picker_->placePickerController());
      }
      // The callbacks carry an index and not a reference, since a later push_back may move the
      // presentations. The entry is added before the picker is asked, so a callback that arrives
      // during the call finds it.
      std::size_t id = presentations_.size();
      presentations_.push_back({});
      picker_->pickPlaceWithResultCallbackDidDisappearCallback(
          [this, id](std::shared_ptr<NVXPlace>, std::shared_ptr<const NSError>) {
            heardFromModal(id, false);
          },
          [this, id] { heardFromModal(id, true); });
      // A modal session makes no window of its own, so the key window is fetched after the picker
      // was asked to show.
      if (auto window = UIApplication::sharedApplication()->keyWindow()) watch("window", window);
      watchMap();
      return;
    }
    if (!controller_) {
      controller_ = NVXPlacePickerViewController::initWithConfig(config());
      controller_->setDelegate(app_);
      watch("controller", controller_);
      watch("screen", controller_->contentController());
    }
    if (controllerShown()) return;
    // Reached only when a new showing begins. Asking again while the picker is up returns above
    // and keeps the count, so it does not excuse a second pick.
    picksThisShowing_ = 0;
    if (setup_.frontEnd == FrontEnd::Pushed) {
      appNav_->pushViewControllerAnimated(controller_, true);
    } else {
      appWindow_->setRootViewController(controller_);
    }
    watchMap();
  }

  // For Pushed the controller counts as shown anywhere in the stack, also when the text search
  // lies above it.
  bool controllerShown() const {
    if (!controller_) return false;
    if (setup_.frontEnd == FrontEnd::Alone) return appWindow_->rootViewController() == controller_;
    const auto& stack = appNav_->viewControllers();
    return std::find(stack.begin(), stack.end(), controller_) != stack.end();
  }

  // Does nothing for the modal picker, which the application does not place itself, and nothing
  // once teardown has dropped the window.
  void appDismisses(bool animated) {
    if (modal() || !appWindow_) return;
    if (setup_.frontEnd == FrontEnd::Pushed) {
      appNav_->popToRootViewControllerAnimated(animated);
    } else {
      appWindow_->setRootViewController(home_);
    }
  }

  // Counts are kept for each presentation, so a picker asked twice may report two results, one
  // under each id. A presentation that has not reported at all breaks no rule here.
  void heardFromModal(std::size_t id, bool disappeared) {
    if (tornDown_) return fail("the modal picker reported after it was gone");
    Presentation& p = presentations_[id];
    if (disappeared) {
      if (++p.disappears > 1) fail("presentation " + std::to_string(id) + " disappeared twice");
      if (p.results == 0)
        fail("presentation " + std::to_string(id) + " disappeared before its result");
    } else if (++p.results > 1) {
      fail("presentation " + std::to_string(id) + " had two results");
    }
  }

  void heardFromController(const std::string& what) {
    // Dropping controller_ alone does not make a report wrong, because the object may live on for
    // a while. It is wrong once every watched controller has expired, or after teardown.
    if (tornDown_ || (!controller_ && controllerGone())) {
      return fail("the embeddable picker reported \"" + what + "\" after it was let go");
    }
    if (what == "pick" && ++picksThisShowing_ > 1) fail("two picks while shown once");
    if (what == "pick nothing") fail("a pick without a place");
    // A cancel, a failure and a pick all end the showing here, from inside the picker's own
    // callback.
    appDismisses(true);
  }

  bool controllerGone() const {
    for (const auto& [name, weak] : watched_) {
      if (name == "controller" && !weak.expired()) return false;
    }
    return true;
  }

  // ---- What the user sees

  std::shared_ptr<NVXPlacePickerContentViewController> screen() const {
    if (modal()) {
      // A picker the application let go may still show: the user carries on with it.
      auto picker = lastPicker_.lock();
      return picker ? picker->placePickerController() : nullptr;
    }
    return controller_ ? controller_->contentController() : nullptr;
  }

  // A hidden window counts as none, which is how the touch steps and the teardown see that a modal
  // picker has gone.
  std::shared_ptr<UIWindow> window() const {
    if (modal()) {
      auto key = UIApplication::sharedApplication()->keyWindow();
      return key && !key->isHidden() ? key : nullptr;
    }
    return appWindow_ && !appWindow_->isHidden() ? appWindow_ : nullptr;
  }

  // The controller on top of the screen's navigation stack.
  std::shared_ptr<UIViewController> top() const {
    auto s = screen();
    auto nav = s ? s->navigationController() : nullptr;
    return nav ? nav->topViewController() : nullptr;
  }

  // Null until the search screen has fully appeared, so steps that fall into its opening or
  // closing transition do nothing.
  std::shared_ptr<NVXAutocompleteViewController> textSearch() const {
    auto search = std::dynamic_pointer_cast<NVXAutocompleteViewController>(top());
    return search && search->appearanceState() == UIViewControllerAppearance::Appeared ? search
                                                                                       : nullptr;
  }

  // The guard of most touch steps. When it holds, screen() and window() are not null and the view
  // is loaded, which the steps rely on when they use them unchecked.
  bool screenShown() const {
    auto s = screen();
    return s && window() && s->isViewLoaded() &&
           s->appearanceState() == UIViewControllerAppearance::Appeared;
  }

  void watchMap() {
    // The map is asked for only once the view is loaded. Asking again is harmless, since watch()
    // ignores an object it already has.
    if (auto s = screen(); s && s->isViewLoaded() && s->map()) watch("map", s->map());
  }

  std::unique_ptr<TouchGenerator> touches() const {
    auto w = window();
    return w ? std::make_unique<TouchGenerator>(w) : nullptr;
  }

  // A point of the open map above the list.
  static CGPoint openMapPoint(int a) { return CGPointMake(40 + a % 300, 130 + (a / 300) % 250); }

  void tapMapPoint(CGPoint mapPoint) {
    auto s = screen();
    auto t = touches();
    if (!s || !t) return;
    // A null target view means window coordinates, the ones touches are given in. A marker can lie
    // outside the window, or at a place with no finite position, and is then not tapped.
    CGPoint inWindow = s->map()->convertPointToView(mapPoint, nullptr);
    if (!CGPointIsFinite(inWindow) || !CGRectContainsPoint(window()->bounds(), inWindow)) return;
    t->tap(inWindow);
  }

  // Aims at the middle of the icon and not at the coordinate, which is only the point the icon is
  // placed from. Callers check screenShown() first, as the screen is used here without a test.
  void tapMarker(const std::shared_ptr<NVXMarker>& marker) {
    auto map = screen()->map();
    CGPoint tip = map->projection().pointForCoordinate(marker->position());
    CGRect icon = marker->iconRectAtPoint(tip);
    tapMapPoint(CGPointMake(CGRectGetMidX(icon), CGRectGetMidY(icon)));
  }

  std::vector<std::shared_ptr<NVXPlace>> places(int b) const {
    // Places gather round the map's present camera target, so answers after a pan still fall near
    // what the map shows. Without a loaded map they gather round kStart.
    CLLocationCoordinate2D around = kStart;
    if (auto s = screen(); s && s->isViewLoaded() && s->map())
      around = s->map()->camera()->target();
    std::vector<std::shared_ptr<NVXPlace>> out;
    // Between 0 and 30 places. The list is empty whenever b is a multiple of 31.
    int count = b % 31;
    for (int i = 0; i < count; ++i) {
      // A fixed scramble instead of a random draw, so the same b and camera give the same places
      // when a script is replayed. For b = 3 and i = 0, h is 23757, which moves the place by 57
      // steps of 0.00001 degrees in latitude and 18 in longitude. Offsets stay between -100 and 99
      // steps.
      int h = (b * 7919 + i * 104729) % 100003;
      CLLocationCoordinate2D c{around.latitude + (h % 200 - 100) * 1e-5,
                               around.longitude + (h / 200 % 200 - 100) * 1e-5};
      // Now and then a service hands over a place with impossible geometry.
      if (i == 0 && b % 17 == 0) c = {std::numeric_limits<double>::quiet_NaN(), c.longitude};
      if (i == 0 && b % 19 == 0) c = {95, 200};
      std::optional<std::string> address;
      // Places 3, 7, 11 and so on come without an address.
      if (i % 4 != 3) address = "Street " + std::to_string(i);
      std::vector<std::string> attributions;
      if (i % 7 == 0) attributions.push_back("<a href=\"https://example.org/\">Data</a> & more");
      // The ID is made from b and i alone, as in "p3.0", so two answers with the same b hand over
      // places with equal IDs.
      out.push_back(NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
          "p" + std::to_string(b) + "." + std::to_string(i), "Place " + std::to_string(i), address,
          c, {kTypes[h % 7], "point_of_interest"}, attributions));
    }
    return out;
  }

  void answer(const NVXScriptedPlacesRequest& request, int b) {
    auto& backend = *test_.backend;
    auto found = places(b);
    switch (request.kind) {
      case NVXPlacesRequestKind::SnapToPlace: {
        std::shared_ptr<NVXPlace> focused;
        // A multiple of 5 answers without a focused place. Otherwise one is given even if the list
        // is empty: b = 31 yields no places, and the focus is then the first of places(3). The
        // argument b % 29 + 1 lies between 1 and 29, so that list has a first element.
        if (b % 5 != 0) focused = found.empty() ? places(b % 29 + 1).front() : found.front();
        backend.answerSnapToPlace(request.sequenceNumber, snapResponse(found, focused));
        break;
      }
      case NVXPlacesRequestKind::CurrentPlace:
        backend.answerCurrentPlace(request.sequenceNumber, likelihoods(found));
        break;
      case NVXPlacesRequestKind::Autocomplete:
        backend.answerAutocomplete(request.sequenceNumber, std::make_shared<NVXPlaceList>(found));
        break;
      case NVXPlacesRequestKind::SessionAccounting:
        backend.answerSession(request.sequenceNumber);
        break;
    }
  }

  // ---- The steps

  void perform(const SessionStep& step) {
    // The numbers a and b must not be negative, as some cases index a table with their plain
    // remainder. Each case reduces them to the range it needs, so a script need not know how many
    // rows, markers or requests there will be.
    const int a = step.a, b = step.b;
    auto s = screen();
    switch (step.act) {
      case Act::Pan:
      case Act::Fling: {
        auto t = screenShown() ? touches() : nullptr;
        if (!t) return;
        CGPoint from = openMapPoint(a);
        // The finger travels between -80 and 80 points on each axis. With b = 200 it moves 39 - 80
        // = -41 across and 1 - 80 = -79 up or down, which is upwards.
        CGPoint to = CGPointMake(from.x + b % 161 - 80, from.y + (b / 161) % 161 - 80);
        t->drag(from, to, step.act == Act::Pan ? 0.3 : 0.12, 6, step.act == Act::Pan);
        return;
      }
      case Act::Pinch: {
        auto t = screenShown() ? touches() : nullptr;
        if (!t) return;
        CGPoint mid = openMapPoint(a);
        // The fingers start 80 points apart. An even b spreads them to 140 over the five moves, an
        // odd b closes them to 40.
        double spread = b % 2 == 0 ? 6 : -4;
        t->down(CGPointMake(mid.x - 40, mid.y), 1);
        t->down(CGPointMake(mid.x + 40, mid.y), 2);
        for (int i = 1; i <= 5; ++i) {
          advance(0.02);
          t->move(CGPointMake(mid.x - 40 - spread * i, mid.y), 1);
          t->move(CGPointMake(mid.x + 40 + spread * i, mid.y), 2);
        }
        // The fingers lift where the last move left them, so lifting adds no movement of its own.
        t->up(CGPointMake(mid.x - 40 - spread * 5, mid.y), 1);
        t->up(CGPointMake(mid.x + 40 + spread * 5, mid.y), 2);
        return;
      }
      case Act::DoubleTap: {
        auto t = screenShown() ? touches() : nullptr;
        if (!t) return;
        t->tap(openMapPoint(a));
        advance(0.1);
        t->tap(openMapPoint(a));
        return;
      }
      case Act::TapMap:
        if (auto t = screenShown() ? touches() : nullptr) t->tap(openMapPoint(a));
        return;
      case Act::TapList:
        // Not limited to a screen that has appeared: the tap lands on whatever lies in the band
        // from 420 to 839 points down, the text search or a screen in transition included.
        if (auto t = touches()) t->tap(CGPointMake(a % 390, 420 + b % 420));
        return;
      case Act::TapRow: {
        if (!screenShown()) return;
        auto table = findView<UITableView>(s->view());
        auto t = touches();
        if (!table || !t) return;
        auto rows = table->indexPathsForVisibleRows();
        if (rows.empty()) return;
        // Visible rows only, since a touch cannot reach the others. The cast makes the remainder
        // unsigned like the size.
        const NSIndexPath& row = rows[static_cast<std::size_t>(a) % rows.size()];
        tapRow(*t, *table, row.row(), row.section());
        return;
      }
      case Act::TapMarker: {
        if (!screenShown()) return;
        auto markers = s->map()->markers();
        if (!markers.empty()) tapMarker(markers[static_cast<std::size_t>(a) % markers.size()]);
        return;
      }
      case Act::TapFocusMarker: {
        if (!screenShown()) return;
        auto focus = NVXPlacePickerContentViewControllerTestAccess(*s).placeIndicationMarker();
        // The focus marker may exist without being on a map, and then there is nothing to tap.
        if (focus && focus->map()) tapMarker(focus);
        return;
      }
      case Act::MyLocationButton: {
        auto t = screenShown() ? touches() : nullptr;
        auto button = s ? s->map()->myLocationButton() : nullptr;
        if (t && button && !button->isHidden()) t->tapView(*button);
        return;
      }
      case Act::Location:
        // At most a hundredth of a degree from kStart on each axis, and delivered whether or not
        // the screen is there to hear it.
        NVXLocationSource::sharedSource()->deliverLocation(CLLocation::initWithLatitudeLongitude(
            kStart.latitude + (a % 200 - 100) * 1e-4, kStart.longitude + (b % 200 - 100) * 1e-4));
        test_.runTurns();
        return;
      case Act::OpenSearch: {
        auto w = window();
        auto button = w && screenShown() ? viewWithAccessibilityLabel(w, "Search") : nullptr;
        if (button) touches()->tapView(*button);
        return;
      }
      case Act::TypeSearch: {
        auto search = textSearch();
        if (!search) return;
        // The picker opens the text search by itself, so the session first gets hold of that
        // object in a step like this one. It joins the objects that must be freed by the end.
        watch("text search", search);
        auto field = search->searchField();
        touches()->tapView(*field);
        field->simulateTypeText(kWords[a % 7]);
        test_.runTurns();
        return;
      }
      case Act::ChooseSuggestion: {
        auto search = textSearch();
        if (!search) return;
        watch("text search", search);
        auto table = search->resultsTable();
        auto rows = table->indexPathsForVisibleRows();
        if (rows.empty()) return;
        const NSIndexPath& row = rows[static_cast<std::size_t>(a) % rows.size()];
        tapRow(*touches(), *table, row.row(), row.section());
        return;
      }
      case Act::CancelSearch: {
        auto search = textSearch();
        if (!search) return;
        auto cancel = window()->viewWithAccessibilityIdentifier(
            NVXAutocompleteViewController::kCancelAccessibilityIdentifier);
        if (cancel) touches()->tapView(*cancel);
        return;
      }
      case Act::Background:
        UIApplication::sharedApplication()->enterBackground();
        return;
      case Act::Foreground:
        UIApplication::sharedApplication()->enterForeground();
        return;
      case Act::Cancel: {
        auto w = window();
        // With the text search on top the step is left to CancelSearch.
        if (!w || textSearch() || !screenShown()) return;
        auto control = w->viewWithAccessibilityIdentifier(
            setup_.frontEnd == FrontEnd::Alone ? "Cancel" : "Back");
        if (control) touches()->tapView(*control);
        return;
      }
      case Act::PickAgain:
        if (modal() && !picker_ && !presentations_.empty()) return;  // let go: a new app turn
        pickAgain();
        test_.runTurns();
        return;
      case Act::AppDismisses:
        appDismisses(a % 2 == 0);
        test_.runTurns();
        return;
      case Act::AppLetsGo:
        if (modal()) {
          // The application may drop the modal picker even while it shows. The embeddable one is
          // dropped only when it is not showing; lastPicker_ still finds a modal picker that lives
          // on.
          picker_.reset();
        } else if (!controllerShown()) {
          controller_.reset();
        }
        test_.runTurns();
        return;
      case Act::Answer:
      case Act::Fail:
      case Act::AnswerNothing: {
        // A copy of the list, so the chosen request stays valid while answering it changes the
        // backend's own.
        auto pending = test_.backend->pendingRequests();
        if (pending.empty()) return;
        const auto& request = pending[static_cast<std::size_t>(a) % pending.size()];
        if (step.act == Act::Answer) {
          answer(request, b);
        } else if (step.act == Act::Fail) {
          test_.backend->failRequest(request.sequenceNumber, placesError(kErrorCodes[b % 9]));
        } else {
          test_.backend->answerWithNothing(request.sequenceNumber);
        }
        test_.runTurns();
        return;
      }
      case Act::AnswerAgain: {
        // Picks among requests that already had their answer and answers one a second time, with
        // places that may differ from the first.
        std::vector<NVXScriptedPlacesRequest> answered;
        for (const auto& request : test_.backend->requests()) {
          if (request.answered) answered.push_back(request);
        }
        if (answered.empty()) return;
        answer(answered[static_cast<std::size_t>(a) % answered.size()], b);
        test_.runTurns();
        return;
      }
      case Act::Wait:
        // From 0 to 1.99 seconds; a = 250 waits for half a second.
        advance((a % 200) / 100.0);
        return;
    }
  }

  // ---- The rules

  void check(const std::string& when) {
    for (const auto& w : UIApplication::sharedApplication()->windows()) {
      auto found = nonFiniteGeometry(*w, "window");
      if (!found.empty()) return fail(when + ": not finite: " + found);
    }
    if (auto s = screen()) {
      auto overlay = NVXPlacePickerContentViewControllerTestAccess(*s).overlay();
      if (overlay && !std::isfinite(overlay->headerHeight()))
        return fail(when + ": the list's header height is not finite");
    }
    // Nothing is asked while the screen is away.
    std::size_t asked = test_.backend->requests().size();
    if (screenAway()) {
      // The total at the first check that finds the screen away becomes the limit. If it is 4
      // then, a fifth request at a later check breaks the rule; a request made within the step
      // that took the screen away is already counted. The limit is dropped when the screen
      // returns.
      if (!askedWhenAway_) askedWhenAway_ = asked;
      if (asked != *askedWhenAway_)
        return fail(when + ": the screen asked the places service while it was away");
    } else {
      askedWhenAway_.reset();
    }
  }

  // Taken down or covered by the application; not covered by its own text search.
  bool screenAway() const {
    // A screen that is gone or was never loaded is not away. One that is still disappearing
    // already is, unless the text search is what covers it.
    auto s = screen();
    if (!s || !s->isViewLoaded()) return false;
    auto state = s->appearanceState();
    if (state == UIViewControllerAppearance::Appearing ||
        state == UIViewControllerAppearance::Appeared) {
      return false;
    }
    return !std::dynamic_pointer_cast<NVXAutocompleteViewController>(top());
  }

  // The order matters: leave the screen, drop the strong references, test the weak ones, and only
  // then answer what is pending. This shows that an open request does not keep the session's
  // objects alive.
  void tearDown() {
    // The user leaves (the text search first), the application takes the picker down.
    for (int i = 0; i < 4; ++i) {
      // One action a round, with a second for its transition. A modal session with the search open
      // closes it in the first round, cancels the picker in the second and leaves the loop in the
      // third. An embeddable picker is taken down after the loop.
      if (textSearch()) {
        perform({Act::CancelSearch});
      } else if (modal()) {
        if (!window()) break;
        perform({Act::Cancel});
      }
      advance(1.0);
    }
    if (modal() && window()) return fail("teardown: the modal picker did not go away");
    // Must come before the window is dropped, because appDismisses() returns early without one.
    appDismisses(false);
    advance(1.0);
    picker_.reset();
    controller_.reset();
    if (appWindow_) appWindow_->setHidden(true);
    appWindow_.reset();
    appNav_.reset();
    home_.reset();
    test_.runTurns();
    for (const auto& [name, weak] : watched_) {
      if (!weak.expired()) return fail("teardown: a " + name + " is still alive");
    }
    // From here on any report from the picker is a violation. The AppSide object is still held, so
    // a late call to it would be heard.
    tornDown_ = true;
    // Late answers to whatever was left open reach nobody.
    int i = 0;
    for (const auto& request : test_.backend->pendingRequests()) {
      // Alternates, beginning with a failure: the first request fails with code 7, the second is
      // answered with the three places of b = 3.
      if (i++ % 2) {
        answer(request, 3);
      } else {
        test_.backend->failRequest(request.sequenceNumber, placesError(7));
      }
    }
    test_.runTurns();
    advance(1.0);
  }

  // ---- Bookkeeping

  template <class T>
  void watch(const std::string& name, const std::shared_ptr<T>& object) {
    if (!object) return;
    // Two pointers are the same object here when neither orders before the other by owner.
    // Comparing owners still works after an object has expired and does not depend on its type.
    for (const auto& [_, weak] : watched_) {
      if (!weak.owner_before(std::weak_ptr<const void>(object)) &&
          !std::weak_ptr<const void>(object).owner_before(weak))
        return;
    }
    watched_.emplace_back(name, std::weak_ptr<const void>(object));
  }

  // Later messages are dropped, as they may only follow from the first.
  void fail(const std::string& what) {
    if (violation_.empty()) violation_ = what;
  }

  // Turns an exception into a violation, so the run ends with a message that says where it
  // happened.
  void attempt(const std::string& when, const std::function<void()>& work) {
    try {
      work();
    } catch (const std::exception& e) {
      fail(when + ": exception " + e.what());
    }
  }

  static void advance(double seconds) { NSRunLoop::mainRunLoop().advanceBy(seconds); }

  struct Presentation {
    int results = 0;
    int disappears = 0;
  };

  RandomSessionTestCase& test_;
  SessionSetup setup_;
  std::string violation_;
  bool tornDown_ = false;
  std::vector<std::pair<std::string, std::weak_ptr<const void>>> watched_;
  // Empty while the screen is not away.
  std::optional<std::size_t> askedWhenAway_;
  // The modal picker.
  std::shared_ptr<NVXPlacePicker> picker_;
  // Weak, so that it does not keep alive a picker the application has let go.
  std::weak_ptr<NVXPlacePicker> lastPicker_;
  std::vector<Presentation> presentations_;
  // The embeddable picker and its application.
  std::shared_ptr<NVXPlacePickerViewController> controller_;
  std::shared_ptr<AppSide> app_;
  std::shared_ptr<UIViewController> home_;
  std::shared_ptr<UINavigationController> appNav_;
  std::shared_ptr<UIWindow> appWindow_;
  int picksThisShowing_ = 0;
};

std::string RandomSessionTestCase::play(const SessionScript& script) {
  startOver();
  std::string violation;
  {
    // The inner block destroys the session before the second startOver(), so windows and
    // controllers left by a broken run go before the platform is reset.
    Session session(*this, script.setup);
    violation = session.run(script.steps);
  }
  startOver();
  return violation;
}
