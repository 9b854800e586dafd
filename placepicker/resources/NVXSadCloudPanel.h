#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

// The panel that tells the user that places cannot be loaded: a cloud over a one-line message,
// with an optional button under it, centred in a content view that fills the panel. The
// full-screen error view and the list's retryable error screen are both one.
struct NVXSadCloudPanel {
  std::shared_ptr<UIView> panel;
  std::shared_ptr<UIView> content;
  std::shared_ptr<UIImageView> cloud;
  std::shared_ptr<UILabel> message;
  std::shared_ptr<UIButton> button;  // null for a panel without one
};

// What differs between the panels.
struct NVXSadCloudPanelStyle {
  CGRect frame = CGRectZero;
  UIColor backgroundColor;
  double messageFontSize = 12;
  std::string message;
  // Made after the message label, in this order; makeButton may be empty.
  std::function<std::shared_ptr<UIImageView>()> makeCloud;
  std::function<std::shared_ptr<UIButton>()> makeButton;
};

// Builds the panel in this order: the panel (the frame, resizing with its superview, the
// background colour), the content view, the message label (zero frame, the font size,
// centred, black at 0.54 alpha, the text, sized to fit), the cloud, the button; then adds the
// cloud, the message and the button to the content view, the content view to the panel and
// the panel to the superview (on top), and turns the cloud, the message, the button and the
// content view over to constraint layout. The constraints are the caller's.
NVXSadCloudPanel NVXMakeSadCloudPanel(const NVXSadCloudPanelStyle& style,
                                      const std::shared_ptr<UIView>& superview);
