#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/CGGeometry.h"
#include "platform/location/CLLocation.h"

struct NSIndexPath;
class NVXDemoPickerSession;
class NVXDemoSessionClock;
class UITableView;
class UIView;

// The simulated person of a scripted session: every action goes through the picker window's
// touches (and the simulated keyboard of its text field), the way a finger would, on the
// session's clock. Each action returns an empty string when done, else what stood in the way.
class NVXDemoUser {
 public:
  // How long the user waits for the list, and for a screen change, before giving up: session
  // time, in which the places service's work takes none (see NVXDemoSessionClock).
  static constexpr double kResultsTimeout = 10;
  static constexpr double kTransitionTimeout = 5;

  NVXDemoUser(NVXDemoPickerSession& session, NVXDemoSessionClock& clock)
      : session_(session), clock_(clock) {}

  // A device location fix (not a touch: the phone's location service).
  std::string deliverLocation(CLLocationCoordinate2D coordinate);
  // Drags the open map above the list by (dx, dy) points, holding before lifting so that the
  // map does not fling.
  std::string pan(double dx, double dy);
  // Until the list shows places at rest; fails at once for an empty answer or the error panel.
  std::string waitForResults();
  // 0: the top (focused) row; n >= 1: the n-th place below it. A row off screen is first
  // brought on screen with a drag of the list.
  std::string tapRow(int64_t row);
  // The n-th result marker now on the map, counted in the order of the list's places.
  std::string tapMarker(int64_t marker);
  // The search button, then the text typed into the search field.
  std::string search(const std::string& text);
  // The n-th suggestion of the text search (from 0), then back on the picker screen.
  std::string chooseSuggestion(int64_t suggestion);
  // The navigation bar's left control: the back control or the text search's Cancel.
  std::string back();
  // What closing the window does.
  std::string cancel();

 private:
  void touchDown(CGPoint point);
  void touchMove(CGPoint point);
  void touchUp(CGPoint point);
  void tapAt(CGPoint point);
  // A finger from `from` to `to` in steps over 0.3 seconds, held still before lifting.
  void drag(CGPoint from, CGPoint to);
  // Taps the middle of the view, after checking that the view would get the touch.
  std::string tapView(const std::shared_ptr<UIView>& view, const std::string& what);
  std::string tapTableRow(UITableView& table, const NSIndexPath& indexPath,
                          const std::string& what);
  // Whether the window point reaches the view (or one inside it).
  bool pointReaches(CGPoint point, const UIView& view) const;
  // Until no view animation runs, for at most `seconds`.
  void settle(double seconds = 2);
  std::string requirePickerScreen() const;

  NVXDemoPickerSession& session_;
  NVXDemoSessionClock& clock_;
};
