/*
 * Passes touches along the responder chain: a default handler calls the same handler on whatever
 * nextResponder() returns, so a touch climbs until an override keeps it. The base nextResponder()
 * returns null, which ends the chain and drops the touch silently.
 */
#include "platform/uikit/UIResponder.h"

std::shared_ptr<UIResponder> UIResponder::nextResponder() const {
  return nullptr;
}

void UIResponder::touchesBeganWithEvent(const UITouchList& touches, const UIEvent& event) {
  if (auto next = nextResponder()) next->touchesBeganWithEvent(touches, event);
}

void UIResponder::touchesMovedWithEvent(const UITouchList& touches, const UIEvent& event) {
  if (auto next = nextResponder()) next->touchesMovedWithEvent(touches, event);
}

void UIResponder::touchesEndedWithEvent(const UITouchList& touches, const UIEvent& event) {
  if (auto next = nextResponder()) next->touchesEndedWithEvent(touches, event);
}

void UIResponder::touchesCancelledWithEvent(const UITouchList& touches, const UIEvent& event) {
  if (auto next = nextResponder()) next->touchesCancelledWithEvent(touches, event);
}
