#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One step of a random picker session: a user action, a service answer or a pause. a and b are
// the step's free numbers (which request, row or marker, where, how far, how many places); a
// step reads them modulo what there is when it runs, so any list of steps can be played, and
// played again to the same end.
enum class Act {
  Pan,               // a drag of the open map, held before lifting
  Fling,             // a drag let go while moving
  Pinch,             // two fingers spreading (b even) or closing
  DoubleTap,         // a double tap on the open map
  TapMap,            // a tap somewhere on the open map
  TapList,           // a tap somewhere on the lower part of the screen
  TapRow,            // a tap on a visible row of the result list
  TapMarker,         // a tap on a marker of the map
  TapFocusMarker,    // a tap on the focused place's marker
  MyLocationButton,  // a tap on the map's my-location button
  Location,          // the device reports a location near the start
  OpenSearch,        // a tap on the search button
  TypeSearch,        // a word typed into the text search
  ChooseSuggestion,  // a tap on a suggestion of the text search
  CancelSearch,      // a tap on the text search's Cancel
  Background,        // the application goes to the background
  Foreground,        // and comes back
  Cancel,            // the user leaves: the back control or the Cancel button
  PickAgain,         // the application asks for a place again (a new picker if it let go)
  AppDismisses,      // the application takes the embeddable picker down
  AppLetsGo,         // the application drops its reference to the picker
  Answer,            // a pending request answered: b places (sessions: counted)
  Fail,              // a pending request failed with one of the service's codes
  AnswerNothing,     // a pending request answered with neither result nor error
  AnswerAgain,       // an answered request answered a second time
  Wait,              // time passes: a hundredths of a second, up to two seconds
};

enum class FrontEnd {
  Modal,   // NVXPlacePicker in its own window
  Pushed,  // NVXPlacePickerViewController pushed onto the application's navigation stack
  Alone,   // NVXPlacePickerViewController as a window's root, wrapped with a Cancel button
};

struct SessionStep {
  Act act = Act::Wait;
  int a = 0;
  int b = 0;
};

struct SessionSetup {
  FrontEnd frontEnd = FrontEnd::Modal;
  bool viewport = true;         // false: the picker waits for the first location fix
  int64_t searchType = 1;       // 0: no search button
  bool manualSessions = false;  // true: session accounting waits for an answer like a search
};

struct SessionScript {
  SessionSetup setup;
  std::vector<SessionStep> steps;
};

// The session of a seed: the set-up and `length` steps, the same for the same seed everywhere.
SessionScript randomSessionScript(uint64_t seed, int length);

// The script as C++ that builds it again, to paste into a regression test.
std::string describe(const SessionScript& script);
