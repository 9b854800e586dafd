#pragma once

#include <string>

#include "tests/flows/FlowTestCase.h"
#include "tests/flows/RandomSessionScript.h"

// Plays random picker sessions through the window's touches against the scripted places
// backend, and checks after every step what must always hold:
// - a presentation of the modal picker has at most one result and one did-disappear callback,
//   the result first; an embeddable picker reports at most one pick each time it is shown;
// - nothing is asked of the places service while the picker screen is away (taken down,
//   covered by the application, not by its own text search);
// - no view's geometry and no camera holds a value that is not finite (a place the service
//   hands over with impossible geometry included: the map keeps its marker off the drawing);
// and, once the application has taken the picker down and let it go: every picker, screen,
// map, window and text search screen of the session is freed, whatever is still unanswered,
// and the late answers that follow reach nobody.
class RandomSessionTestCase : public FlowTestCase {
 protected:
  // Plays the script from a fresh platform and backend. Returns the first rule broken, with
  // the step it broke at; empty when every rule held.
  std::string play(const SessionScript& script);

 private:
  class Session;
};
