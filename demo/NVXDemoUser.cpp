/*
 * Acts out a person's gestures on the picker and reports, as text, what stood in the way; an empty
 * string means the step was done. Most gestures follow one path: find the target, convert its
 * place to window coordinates, check by a hit test that a finger there would reach it, then send
 * touches while the clock moves on. Rows outside the visible part are first dragged into it.
 * Location fixes and cancelling go straight to their receivers without touches.
 */
#include "demo/NVXDemoUser.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "demo/NVXDemoPickerSession.h"
#include "demo/NVXDemoSessionClock.h"
#include "placepicker/VorlenPlacePicker.h"
#include "placepicker/screen/NVXPlacePickerContentViewController.h"
#include "platform/uikit/UILayoutSupport.h"
#include "platform/uikit/UINavigationBar.h"
#include "sdk/maps/NVXLocationSource.h"

namespace {

constexpr int kFinger = 1;
constexpr double kTapDuration = 0.05;
constexpr double kDragDuration = 0.3;
constexpr int kDragSteps = 10;
constexpr double kHoldBeforeLift = 0.2;
// Drags of the list to bring a row on screen before giving up.
constexpr int kScrollAttempts = 4;

std::string number(int64_t n) {
  return std::to_string(n);
}

CGPoint middle(CGRect rect) {
  return CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect));
}

std::shared_ptr<NVXAutocompleteViewController> textSearchOnTop(
    const NVXDemoPickerSession& session) {
  auto navigation = session.navigation();
  // The cast also gives null when some other controller is on top, so null simply means that the
  // text search is not showing.
  return navigation ? std::dynamic_pointer_cast<NVXAutocompleteViewController>(
                          navigation->topViewController())
                    : nullptr;
}

}  // namespace

// ---- Touches

void NVXDemoUser::touchDown(CGPoint point) {
  // The window is asked for at each touch, because handling the one before may have closed the
  // picker. The touch is then dropped.
  if (auto window = session_.window()) window->sendTouchBegan(kFinger, point);
  clock_.runTurns();
}

void NVXDemoUser::touchMove(CGPoint point) {
  if (auto window = session_.window()) window->sendTouchMoved(kFinger, point);
  clock_.runTurns();
}

void NVXDemoUser::touchUp(CGPoint point) {
  if (auto window = session_.window()) window->sendTouchEnded(kFinger, point);
  clock_.runTurns();
}

void NVXDemoUser::tapAt(CGPoint point) {
  touchDown(point);
  clock_.advanceBy(kTapDuration);
  touchUp(point);
}

void NVXDemoUser::drag(CGPoint from, CGPoint to) {
  touchDown(from);
  for (int i = 1; i <= kDragSteps; ++i) {
    // Each step is 0.03 s, which the clock rounds up to 2 frames, so the ten steps take 20 frames,
    // or a third of a second.
    clock_.advanceBy(kDragDuration / kDragSteps);
    double t = static_cast<double>(i) / kDragSteps;
    touchMove(CGPointMake(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
  }
  // The finger rests before it lifts, so that the lift ends a still touch and does not fling the
  // list or the map onward.
  clock_.advanceBy(kHoldBeforeLift);
  touchMove(to);
  touchUp(to);
}

bool NVXDemoUser::pointReaches(CGPoint point, const UIView& view) const {
  auto window = session_.window();
  if (!window || !CGRectContainsPoint(window->bounds(), point)) return false;
  // The topmost view at the point must be the wanted one or lie inside it. Anything covering it
  // makes this false, just as it would stop a real finger.
  auto hit = window->hitTestWithEvent(point, nullptr);
  return hit && (hit.get() == &view || hit->isDescendantOfView(&view));
}

std::string NVXDemoUser::tapView(const std::shared_ptr<UIView>& view, const std::string& what) {
  // Pending turns may still move or hide the view, so they run before it is measured.
  clock_.runTurns();
  if (!view || view->isHidden() || !view->window()) return "there is no " + what + " on screen";
  CGPoint point = view->convertPointToView(middle(view->bounds()), nullptr);
  if (!pointReaches(point, *view)) return "the " + what + " is covered or off screen";
  tapAt(point);
  return {};
}

void NVXDemoUser::settle(double seconds) {
  // Running out of time is not reported; the caller carries on with whatever is on screen.
  clock_.waitUntil([this] { return !session_.isAnimating(); }, seconds);
}

std::string NVXDemoUser::requirePickerScreen() const {
  if (!session_.window()) return "the picker is not showing";
  // Tested before the general case below, which would also refuse but could not say how to get on.
  if (textSearchOnTop(session_))
    return "the text search is showing (choose a suggestion or go back)";
  if (!session_.screenIsOnTop()) return "the picker screen is not on top yet";
  return {};
}

// ---- Rows

std::string NVXDemoUser::tapTableRow(UITableView& table, const NSIndexPath& indexPath,
                                     const std::string& what) {
  // Four drags at most, with a fifth look after the last one.
  for (int attempt = 0; attempt <= kScrollAttempts; ++attempt) {
    clock_.runTurns();
    auto window = session_.window();
    if (!window) return "the picker is not showing";
    // The part of the row a finger can reach: inside the table's visible area, inside the
    // window and below the navigation bar.
    CGRect row = table.convertRectToView(table.rectForRowAtIndexPath(indexPath), nullptr);
    CGRect reachable =
        CGRectIntersection(table.convertRectToView(table.bounds(), nullptr), window->bounds());
    if (auto bar = session_.navigationBar()) {
      double barBottom = CGRectGetMaxY(bar->convertRectToView(bar->bounds(), nullptr));
      // The part hidden by the bar is cut from the top: an area from 0 to 600 under a bar ending
      // at 64 becomes 64 to 600. A bar that ends above the area cuts nothing.
      double cut = std::max(0.0, barBottom - reachable.origin.y);
      reachable.origin.y += cut;
      reachable.size.height = std::max(0.0, reachable.size.height - cut);
    }
    CGRect visible = CGRectIntersection(row, reachable);
    // Enough of the row must show: 60% of its height, but no more than 44 points. A row of 60
    // needs 36, a row of 100 needs 44.
    bool onScreen = !CGRectIsNull(visible) && !CGRectIsEmpty(visible) &&
                    visible.size.height >= std::min(row.size.height * 0.6, 44.0);
    if (onScreen) {
      CGPoint point = middle(visible);
      // Reaching the table is not enough, since the point could belong to another row; the table
      // itself must name the wanted one.
      auto hit = table.indexPathForRowAtPoint(table.convertPointFromView(point, nullptr));
      if (!pointReaches(point, table) || !hit || *hit != indexPath)
        return "the " + what + " is covered";
      tapAt(point);
      return {};
    }
    // After the last look another drag would go unchecked, and with no reachable area there is
    // nowhere to put the finger.
    if (attempt == kScrollAttempts || CGRectIsEmpty(reachable)) break;
    // Drags the list from inside it so that the row's middle comes to the middle of the
    // list's reachable part; one drag moves at most about that part's height.
    CGRect firstRow = table.convertRectToView(
        table.rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0)), nullptr);
    // When the first row starts lower than the reachable area, the drag must start on the rows and
    // not in the gap above them.
    double listTop = std::max(reachable.origin.y, CGRectGetMinY(firstRow));
    double listBottom = CGRectGetMaxY(reachable);
    double limit = std::max(40.0, listBottom - listTop - 20);
    // A negative distance drags up. With the list at 100 to 500 the limit is 380; a row centred at
    // 900 asks for 300 - 900 = -600 and gets -380, so the finger goes from 490 to 110 and the next
    // round does the rest.
    double distance = std::clamp((listTop + listBottom) / 2 - CGRectGetMidY(row), -limit, limit);
    double x = CGRectGetMidX(reachable);
    double startY = distance < 0 ? listBottom - 10 : listTop + 10;
    drag(CGPointMake(x, startY), CGPointMake(x, startY + distance));
    // The next round measures the row again, which means something only once the list has stopped
    // moving.
    clock_.waitUntil(
        [&table, this] {
          return !table.isTracking() && !table.isDragging() && !table.isDecelerating() &&
                 !session_.isAnimating();
        },
        kTransitionTimeout);
  }
  return "the " + what + " could not be brought on screen";
}

std::string NVXDemoUser::tapRow(int64_t row) {
  if (auto problem = requirePickerScreen(); !problem.empty()) return problem;
  // The result is not used, because the same condition is tested again below together with the
  // missing list.
  clock_.waitUntil([this] { return session_.listIsAtRest(); }, 2);
  auto table = session_.listTable();
  auto list = session_.list();
  if (!table || !list || !session_.listIsAtRest()) return "the list is not on screen at rest";
  if (list->showsRetryableErrorScreen()) return "the list shows its error panel, not places";
  if (!list->places()) return "the list shows no places yet (add 'wait results' before)";
  if (list->places()->empty()) return "the search found no places around the pin";
  // The top row is section 0 and the places below it are section 1, which may not exist yet.
  int64_t below = table->numberOfSections() > 1 ? table->numberOfRowsInSection(1) : 0;
  if (row > below)
    return "the list shows " + number(below) + " places below the top row; there is no row " +
           number(row);
  // Row numbers count from the top row, so row 3 is index 2 of section 1. A negative number would
  // pass the test above; the script parser refuses those.
  auto indexPath = row == 0 ? NSIndexPath::indexPathForRowInSection(0, 0)
                            : NSIndexPath::indexPathForRowInSection(row - 1, 1);
  return tapTableRow(*table, indexPath, "row " + number(row));
}

// ---- The map

std::string NVXDemoUser::deliverLocation(CLLocationCoordinate2D coordinate) {
  // Goes to the shared source and not to a view, so this works whatever screen is on top.
  NVXLocationSource::sharedSource()->deliverLocation(
      CLLocation::initWithLatitudeLongitude(coordinate.latitude, coordinate.longitude));
  clock_.runTurns();
  return {};
}

std::string NVXDemoUser::pan(double dx, double dy) {
  if (auto problem = requirePickerScreen(); !problem.empty()) return problem;
  auto map = session_.map();
  auto screen = session_.screen();
  auto window = session_.window();
  if (!map || !screen || !window) return "there is no map";
  clock_.runTurns();
  // The open map: below the bars, above the list (or above the bottom bar while the list is
  // away).
  CGRect mapFrame = map->convertRectToView(map->bounds(), nullptr);
  double top = mapFrame.origin.y + screen->topLayoutGuide()->length();
  double bottom = CGRectGetMaxY(mapFrame) - screen->bottomLayoutGuide()->length();
  auto list = session_.list();
  auto table = session_.listTable();
  // The list lies over the map, so the open part ends at its first row, provided that row is
  // inside the map's range. With a range of 64 to 600 and the row at 400, the drag starts at
  // height 232.
  if (list && table && !list->view()->isHidden()) {
    CGRect firstRow = table->convertRectToView(
        table->rectForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0)), nullptr);
    if (firstRow.origin.y > top && firstRow.origin.y < bottom) bottom = firstRow.origin.y;
  }
  CGPoint from = CGPointMake(CGRectGetMidX(mapFrame), (top + bottom) / 2);
  // Only the start must be on the map; the rest of the drag may run across the list or off the
  // window.
  if (!pointReaches(from, *map)) return "the open map is covered";
  drag(from, CGPointMake(from.x + dx, from.y + dy));
  return {};
}

std::string NVXDemoUser::waitForResults() {
  if (!session_.window()) return "the picker is not showing";
  // Waits for any ending, good or bad, so that a failed search is reported at once and not after
  // the whole timeout. The tests below then sort out which ending it was.
  bool settled = clock_.waitUntil(
      [this] {
        return session_.hasEnded() || session_.restingPlaceCount() > 0 || session_.listIsEmpty() ||
               (session_.listShowsError() && session_.listIsAtRest()) ||
               textSearchOnTop(session_) != nullptr;
      },
      kResultsTimeout);
  if (session_.hasEnded()) return "the picker closed while waiting for the list";
  if (textSearchOnTop(session_)) return "the text search is showing, not the list";
  if (session_.listShowsError()) return "the search failed: the list shows its error panel";
  if (session_.listIsEmpty()) return "the search found no places around the pin";
  // Comes last, so that the timeout is blamed only when none of the clearer reasons holds.
  if (!settled) return "the list showed no places within 10 seconds";
  return {};
}

std::string NVXDemoUser::tapMarker(int64_t marker) {
  if (auto problem = requirePickerScreen(); !problem.empty()) return problem;
  settle();
  auto map = session_.map();
  auto list = session_.list();
  if (!map || !list) return "there is no map";
  // May be null before a first answer. The loop then skips every marker and the message speaks of
  // 0 result markers.
  const auto& places = list->places();
  // The markers that stand for places, in the list's order.
  std::vector<std::pair<std::size_t, std::shared_ptr<NVXMarker>>> results;
  for (const auto& each : map->markers()) {
    auto data = each->userData();
    // Markers that carry no place, or a place that is not in the list, do not count towards the
    // number.
    if (!data || !data->isMemberOfClass<NVXPlace>() || !places) continue;
    auto found = std::find(places->begin(), places->end(), data);
    if (found != places->end())
      results.emplace_back(static_cast<std::size_t>(found - places->begin()), each);
  }
  // Markers are collected in the map's order, while the script counts in the list's order.
  std::sort(results.begin(), results.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  if (marker >= static_cast<int64_t>(results.size()))
    return "the map shows " + number(static_cast<int64_t>(results.size())) +
           " result markers; there is no marker " + number(marker);
  const auto& chosen = results[static_cast<std::size_t>(marker)].second;
  // The finger aims at the middle of the drawn icon, which need not lie on the marker's own
  // coordinate.
  CGPoint ground = map->projection().pointForCoordinate(chosen->position());
  CGPoint point = map->convertPointToView(middle(chosen->iconRectAtPoint(ground)), nullptr);
  if (!pointReaches(point, *map))
    return "marker " + number(marker) + " (" + chosen->title() +
           ") is under the list or off screen";
  tapAt(point);
  // The hit test proved only that the map gets the touch, not which marker takes it. The list's
  // focused place shows where the tap really went.
  auto focused = list->focusedPlaceResult();
  auto focusedPlace = focused ? focused->place() : nullptr;
  if (focusedPlace != chosen->userData())
    return "the tap on marker " + number(marker) + " went to " +
           (focusedPlace ? "'" + focusedPlace->name() + "'" : std::string("nothing")) +
           " (another marker lies over it)";
  return {};
}

// ---- The text search and the bar

std::string NVXDemoUser::search(const std::string& text) {
  if (auto problem = requirePickerScreen(); !problem.empty()) return problem;
  auto bar = session_.navigationBar();
  auto button = bar ? bar->rightButton() : nullptr;
  if (!button || button->isHidden()) return "there is no search button (search type 0)";
  if (auto problem = tapView(button, "search button"); !problem.empty()) return problem;
  std::shared_ptr<NVXAutocompleteViewController> textSearch;
  // Waits for the opening animation too, because the search field is still moving until then.
  clock_.waitUntil(
      [&] {
        textSearch = textSearchOnTop(session_);
        return textSearch && !session_.isAnimating();
      },
      kTransitionTimeout);
  if (!textSearch) return "the text search did not open";
  auto field = textSearch->searchField();
  // A field that is already editing needs no tap. One that still is not after the tap would not
  // take the typed text.
  if (!field->isEditing()) {
    if (auto problem = tapView(field, "search field"); !problem.empty()) return problem;
  }
  if (!field->isEditing()) return "the search field does not take text";
  field->simulateTypeText(text);
  clock_.runTurns();
  return {};
}

std::string NVXDemoUser::chooseSuggestion(int64_t suggestion) {
  auto textSearch = textSearchOnTop(session_);
  if (!textSearch) return "the text search is not showing (use 'search TEXT' first)";
  auto table = textSearch->resultsTable();
  auto noResults = textSearch->noResultsLabel();
  auto rows = [&] { return table->numberOfSections() > 0 ? table->numberOfRowsInSection(0) : 0; };
  clock_.waitUntil(
      [&] {
        // Suggestions count from 0, so number 2 needs at least 3 rows. The wait also ends when the
        // search finds nothing or closes, as more rows will not come then.
        return rows() > suggestion || (noResults && !noResults->isHidden()) ||
               textSearchOnTop(session_) != textSearch;
      },
      kTransitionTimeout);
  if (textSearchOnTop(session_) != textSearch) return "the text search closed";
  std::string typed = textSearch->searchField()->text();
  // Tested before the row count, so that an empty search gets the clearer message.
  if (noResults && !noResults->isHidden())
    return "the text search found nothing for '" + typed + "'";
  if (rows() <= suggestion)
    return "the text search shows " + number(rows()) + " suggestions for '" + typed +
           "'; there is no suggestion " + number(suggestion);
  auto problem = tapTableRow(*table, NSIndexPath::indexPathForRowInSection(suggestion, 0),
                             "suggestion " + number(suggestion));
  if (!problem.empty()) return problem;
  // A choice either ends the picker or leads back to its screen, and both count as arrived. A
  // timeout is not reported here; the next command meets whatever is showing.
  clock_.waitUntil([this] { return session_.hasEnded() || session_.screenIsOnTop(); },
                   kTransitionTimeout);
  settle();
  return {};
}

std::string NVXDemoUser::back() {
  if (!session_.window()) return "the picker is not showing";
  auto bar = session_.navigationBar();
  auto left = bar ? bar->leftButton() : nullptr;
  // A hidden control counts as none, so the message is about going back and not about a missing
  // view.
  if (!left || left->isHidden()) return "the navigation bar offers nothing to go back to";
  auto problem = tapView(left, "back control");
  if (!problem.empty()) return problem;
  settle();
  return {};
}

std::string NVXDemoUser::cancel() {
  if (!session_.window()) return "the picker is not showing";
  // Asks the session directly, with no touch. Only ready turns run here; waiting for the picker to
  // close is left to the script runner.
  session_.cancel();
  clock_.runTurns();
  return {};
}
