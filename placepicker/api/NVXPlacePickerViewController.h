#pragma once

#include <memory>

#include "placepicker/api/NVXPlacePickerConfig.h"
#include "placepicker/screen/NVXPlacePickerContentViewControllerDelegate.h"
#include "platform/uikit/UIViewController.h"


class NVXPlacePickerContentViewController;  // the picker screen, inside the module
class NVXPlacePickerViewController;

// Hears the embeddable picker's outcome.
class NVXPlacePickerViewControllerDelegate {
 public:
  virtual ~NVXPlacePickerViewControllerDelegate() = default;
  // The user picked a place (once per appearance of the picker).
  virtual void placePickerDidPickPlace(NVXPlacePickerViewController& picker,
                                       const std::shared_ptr<NVXPlace>& place) = 0;
  // The user tapped the Cancel button.
  virtual void placePickerDidCancel(NVXPlacePickerViewController& picker) = 0;
  // Optional: starting the picker session failed. A delegate that takes failures overrides it
  // and returns true; the default takes none, and the picker then logs the failure.
  virtual bool placePickerDidFailWithError(NVXPlacePickerViewController& /*picker*/,
                                           const std::shared_ptr<const NSError>& /*error*/) {
    return false;
  }
};

// The picker as a view controller that the application pushes onto its own navigation stack
// or presents itself. It contains the picker screen, directly when it sits in a navigation
// stack (the stack's bar shows the screen's title and buttons, and its back control leaves) or
// wrapped in a navigation controller of its own with a Cancel button when it does not. It
// never dismisses itself: the delegate decides.
class NVXPlacePickerViewController final : public UIViewController,
                                           public NVXPlacePickerContentViewControllerDelegate {
 public:
  enum EmbeddingMode : unsigned {
    NVXPlacePickerEmbedScreen = 0,                  // the picker screen itself
    NVXPlacePickerEmbedInNavigationController = 1,  // a navigation controller around it
  };

  static std::shared_ptr<NVXPlacePickerViewController> initWithConfig(
      std::shared_ptr<NVXPlacePickerConfig> config);

  std::shared_ptr<NVXPlacePickerViewControllerDelegate> delegate() const {
    return delegate_.lock();
  }
  void setDelegate(std::weak_ptr<NVXPlacePickerViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void configureContentViewController(EmbeddingMode mode);
  // The picker screen's item, so any bar that shows this controller shows the screen's title
  // and buttons.
  std::shared_ptr<UINavigationItem> navigationItem() override;

  const std::shared_ptr<NVXPlacePickerContentViewController>& contentController() const {
    return contentController_;
  }
  const std::shared_ptr<UIViewController>& embeddedViewController() const {
    return embeddedViewController_;
  }

  void placePickerContentViewControllerDidPickPlace(
      NVXPlacePickerContentViewController& screen, const std::shared_ptr<NVXPlace>& place) override;
  void placePickerContentViewControllerDidFailWithError(
      NVXPlacePickerContentViewController& screen,
      const std::shared_ptr<const NSError>& error) override;
  void placePickerContentViewControllerDidCancel(
      NVXPlacePickerContentViewController& screen) override;

 private:
  NVXPlacePickerViewController() = default;

  std::shared_ptr<NVXPlacePickerContentViewController> contentController_;
  std::shared_ptr<UIViewController> embeddedViewController_;
  std::weak_ptr<NVXPlacePickerViewControllerDelegate> delegate_;
};
