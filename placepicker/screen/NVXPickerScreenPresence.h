#pragma once

#include <memory>

#include "placepicker/outside/Places.h"
#include "platform/uikit/UIViewController.h"

// Where the picker screen is, for its appearance cycle and its searches: shown, covered by
// the text search it opened (pushed onto the same stack, to come back from), or away (taken
// down or covered by the application). Away, the screen asks the places service nothing.
class NVXPickerScreenPresence {
 public:
  // The screen watched; it owns the presence.
  explicit NVXPickerScreenPresence(UIViewController& screen) : screen_(screen) {}

  // True from the push of the text search until the screen has appeared again.
  bool autocompleteDisplayed() const { return autocompleteDisplayed_; }
  void textSearchWillShow(const std::shared_ptr<NVXAutocompleteViewController>& search);

  // The appearance cycle. willAppear and willDisappear answer whether the moment belongs to
  // the text search (the return from it, the leaving for it); didAppear ends the text search's
  // part. A text search taken down together with the screen, rather than popped back to it,
  // makes the next appearance one of the screen's own.
  bool willAppear();
  void didAppear() { autocompleteDisplayed_ = false; }
  bool willDisappear();

  bool isAway() const;

 private:
  // Whether the text search is still over the screen, or being popped back to it.
  bool textSearchStillCovers() const;

  UIViewController& screen_;
  bool autocompleteDisplayed_ = false;
  bool isAway_ = false;
  std::weak_ptr<NVXAutocompleteViewController> textSearch_;
};
