#pragma once

#include <memory>

#include "platform/foundation/NSObject.h"

class UIViewController;

// A controller's top or bottom layout guide: the part of its view that the bars cover. The top
// guide runs from the view's top edge down by the status bar's height, plus the navigation
// bar's when the controller is shown in a navigation stack with its bar; the bottom guide runs
// from the view's bottom edge up by the home-indicator area. Both can be items of layout
// constraints; their lengths follow the bars live.
class UILayoutSupport final : public NSObject {
 public:
  enum class Edge { Top, Bottom };

  double length() const;
  Edge edge() const { return edge_; }
  std::shared_ptr<UIViewController> owner() const { return owner_.lock(); }

  // The guide's top and bottom edges in the owner's view coordinates.
  double topInOwnerView() const;
  double bottomInOwnerView() const;

 private:
  friend class UIViewController;
  UILayoutSupport(Edge edge, std::weak_ptr<UIViewController> owner)
      : edge_(edge), owner_(std::move(owner)) {}

  Edge edge_;
  std::weak_ptr<UIViewController> owner_;
};
