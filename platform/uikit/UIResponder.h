#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/NSObject.h"

class UITouch;
class UIEvent;

using UITouchList = std::vector<std::shared_ptr<UITouch>>;

// An object that takes part in touch handling. A responder that does not handle a touch
// passes it to its next responder: a view's view controller when it is that controller's root
// view, otherwise its superview; a controller's next responder is its view's superview.
class UIResponder : public NSObject {
 public:
  virtual std::shared_ptr<UIResponder> nextResponder() const;

  virtual void touchesBeganWithEvent(const UITouchList& touches, const UIEvent& event);
  virtual void touchesMovedWithEvent(const UITouchList& touches, const UIEvent& event);
  virtual void touchesEndedWithEvent(const UITouchList& touches, const UIEvent& event);
  virtual void touchesCancelledWithEvent(const UITouchList& touches, const UIEvent& event);

 protected:
  UIResponder() = default;
};
