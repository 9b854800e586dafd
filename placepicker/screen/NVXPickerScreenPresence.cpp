#include "placepicker/screen/NVXPickerScreenPresence.h"

#include <algorithm>

#include "platform/uikit/UINavigationController.h"

void NVXPickerScreenPresence::textSearchWillShow(
    const std::shared_ptr<NVXAutocompleteViewController>& search) {
  autocompleteDisplayed_ = true;
  textSearch_ = search;
}

bool NVXPickerScreenPresence::willAppear() {
  if (autocompleteDisplayed_ && !textSearchStillCovers()) autocompleteDisplayed_ = false;
  isAway_ = false;
  return autocompleteDisplayed_;
}

bool NVXPickerScreenPresence::willDisappear() {
  if (autocompleteDisplayed_) return true;
  isAway_ = true;
  return false;
}

bool NVXPickerScreenPresence::isAway() const {
  if (isAway_) return true;
  // Out of sight under a text search that has since left the stack without coming back.
  auto state = screen_.appearanceState();
  bool outOfSight = state == UIViewControllerAppearance::Disappearing ||
                    state == UIViewControllerAppearance::Disappeared;
  return outOfSight && autocompleteDisplayed_ && !textSearchStillCovers();
}

bool NVXPickerScreenPresence::textSearchStillCovers() const {
  auto search = textSearch_.lock();
  auto nav = screen_.navigationController();
  if (!autocompleteDisplayed_ || !search || !nav) return false;
  const auto& stack = nav->viewControllers();
  if (std::find(stack.begin(), stack.end(), search) != stack.end()) return true;
  // Popped back to the screen: the search is still leaving, and the screen's own entry of the
  // stack (itself, or the controller that embeds it) is the top again.
  if (search->parentViewController() != nav) return false;
  const UIViewController* entry = &screen_;
  while (entry && entry->parentViewController() != nav)
    entry = entry->parentViewController().get();
  return entry && entry == nav->topViewController().get();
}
