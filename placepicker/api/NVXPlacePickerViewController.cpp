/*
 * Contains the picker screen as a child view controller, either bare or inside a navigation
 * controller of its own, and passes the screen's outcomes on to the application's delegate. The
 * choice is made at each appearance, undone after each disappearance, and carried out by one
 * method that swaps the embedded child. The same screen object lives through all the swaps, so its
 * state does not depend on the wrapping.
 */
#include "placepicker/api/NVXPlacePickerViewController.h"

#include "placepicker/api/NVXPlacePickerReports.h"
#include "placepicker/screen/NVXPlacePickerContentViewController.h"
#include "platform/uikit/UINavigationController.h"

std::shared_ptr<NVXPlacePickerViewController> NVXPlacePickerViewController::initWithConfig(
    std::shared_ptr<NVXPlacePickerConfig> config) {
  std::shared_ptr<NVXPlacePickerViewController> picker(new NVXPlacePickerViewController());
  picker->contentController_ = NVXPlacePickerContentViewController::initWithConfig(config);
  picker->contentController_->setDelegate(picker);
  return picker;
}

void NVXPlacePickerViewController::viewDidLoad() {
  UIViewController::viewDidLoad();
  configureContentViewController(NVXPlacePickerEmbedScreen);
}

// Whether a navigation stack holds the picker is decided here, not at load time. The first branch
// embeds nothing, because it relies on viewDidLoad or the last viewDidDisappear having left the
// bare screen in place.
void NVXPlacePickerViewController::viewWillAppear(bool animated) {
  if (navigationController()) {
    contentController_->setShowsCancelButton(false);
  } else {
    configureContentViewController(NVXPlacePickerEmbedInNavigationController);
    contentController_->setShowsCancelButton(true);
  }
  // Checked at each appearance, so a delegate set after construction but before showing raises no
  // message.
  if (!delegate()) NVXReportMissingDelegate(*this);
  UIViewController::viewWillAppear(animated);
}

void NVXPlacePickerViewController::viewDidDisappear(bool animated) {
  UIViewController::viewDidDisappear(animated);
  // Drops the picker's own navigation controller, so that a later appearance inside a stack does
  // not end up with two nested bars.
  configureContentViewController(NVXPlacePickerEmbedScreen);
}

// Asking for the mode already in force changes nothing, which lets the lifecycle methods call this
// freely. On the first call nothing is embedded yet, so both checks fall through and the removal
// step is skipped.
void NVXPlacePickerViewController::configureContentViewController(EmbeddingMode mode) {
  if (mode == NVXPlacePickerEmbedScreen && embeddedViewController_ == contentController_) return;
  if (mode == NVXPlacePickerEmbedInNavigationController && embeddedViewController_ &&
      embeddedViewController_->isKindOfClass<UINavigationController>()) {
    return;
  }
  auto self = selfPtr<NVXPlacePickerViewController>();
  // The old child has to be gone before the screen is wrapped, since a view controller can have
  // only one parent. The calls follow UIKit's containment order: announce the move, take the view
  // out, then cut the parent link.
  if (auto old = embeddedViewController_) {
    old->willMoveToParentViewController(nullptr);
    old->view()->removeFromSuperview();
    old->removeFromParentViewController();
  }
  if (mode == NVXPlacePickerEmbedInNavigationController) {
    embeddedViewController_ =
        UINavigationController::initWithRootViewController(contentController_);
  } else {
    embeddedViewController_ = contentController_;
  }
  addChildViewController(embeddedViewController_);
  auto childView = embeddedViewController_->view();
  view()->addSubview(childView);
  childView->setFrame(view() ? view()->bounds() : CGRectZero);
  childView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                 UIViewAutoresizingFlexibleHeight);
  embeddedViewController_->didMoveToParentViewController(self);
}

std::shared_ptr<UINavigationItem> NVXPlacePickerViewController::navigationItem() {
  return contentController_->navigationItem();
}

void NVXPlacePickerViewController::placePickerContentViewControllerDidPickPlace(
    NVXPlacePickerContentViewController&, const std::shared_ptr<NVXPlace>& place) {
  // The local shared pointer keeps the delegate alive during the call; if the delegate is already
  // gone, the pick is dropped silently.
  if (auto receiver = delegate()) receiver->placePickerDidPickPlace(*this, place);
}

void NVXPlacePickerViewController::placePickerContentViewControllerDidFailWithError(
    NVXPlacePickerContentViewController&, const std::shared_ptr<const NSError>& error) {
  auto receiver = delegate();
  // With no delegate the call is skipped and the failure counts as not taken, so it is logged just
  // as when the delegate returns false.
  bool taken = receiver && receiver->placePickerDidFailWithError(*this, error);
  if (!taken && error) NVXLogAPIError(*error);
}

void NVXPlacePickerViewController::placePickerContentViewControllerDidCancel(
    NVXPlacePickerContentViewController&) {
  if (auto receiver = delegate()) receiver->placePickerDidCancel(*this);
}
