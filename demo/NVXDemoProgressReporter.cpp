/*
 * Boils the session's present condition down to a single state and hands the sink a line when that
 * state differs from the one told last. check() drives it: currentState() picks the state,
 * describe() words it, and told_ carries the memory from one check to the next. Nothing is queued,
 * so a state that comes and goes between two checks is not told.
 */
#include "demo/NVXDemoProgressReporter.h"

#include <cstdio>

#include "demo/NVXDemoPickerSession.h"
#include "placepicker/VorlenPlacePicker.h"
#include "placepicker/screen/NVXPlacePickerContentViewController.h"

NVXDemoProgressReporter::State NVXDemoProgressReporter::currentState() const {
  if (session_.hasEnded()) return State::Ended;
  auto navigation = session_.navigation();
  if (navigation &&
      std::dynamic_pointer_cast<NVXAutocompleteViewController>(navigation->topViewController()))
    return State::TextSearch;
  // Giving back the state told last makes check() see no change, so it stays silent while another
  // screen covers the picker's.
  if (!session_.screenIsOnTop()) return told_ == State::Waiting ? State::Waiting : told_;
  if (session_.restingPlaceCount() > 0) return State::Places;
  if (session_.listShowsError() && session_.listIsAtRest()) return State::Error;
  if (session_.listIsEmpty()) return State::Empty;
  return State::Shown;
}

std::string NVXDemoProgressReporter::describe(State state) const {
  switch (state) {
    case State::Waiting:
      return {};
    case State::Shown:
      return "the picker shows the map; the list is on its way";
    case State::Places: {
      auto screen = session_.screen();
      auto map = session_.map();
      CLLocationCoordinate2D pin = screen ? screen->pinCoordinate() : CLLocationCoordinate2D{};
      double zoom = map && map->camera() ? map->camera()->zoom() : 0;
      char where[96];
      std::snprintf(where, sizeof where, "%.5f, %.5f (zoom %.1f)", pin.latitude, pin.longitude,
                    zoom);
      return "the list shows " + std::to_string(session_.restingPlaceCount()) + " places around " +
             where;
    }
    case State::Error:
      return "the search failed; the list offers to try again";
    case State::Empty:
      return "the search found no places around the pin";
    case State::TextSearch:
      return "the text search is open";
    case State::Ended:
      return "the picker closed";
  }
  return {};
}

void NVXDemoProgressReporter::check() {
  State state = currentState();
  if (state == told_) return;
  // The map without a list between two searches is told only the first time.
  bool repeatOfShown = state == State::Shown && told_ != State::Waiting;
  // Stored before the silent return, so that the list's return counts as a change: Places, Shown,
  // Places tells Places twice and the second Shown not at all.
  told_ = state;
  if (repeatOfShown) return;
  std::string line = describe(state);
  if (!line.empty() && sink_) sink_(line);
}
