/*
 * Holds one shared screen, created on first use, which reset() returns to default values.
 */
#include "platform/uikit/UIScreen.h"

std::shared_ptr<UIScreen> UIScreen::mainScreen() {
  static const std::shared_ptr<UIScreen> screen(new UIScreen());
  return screen;
}

void UIScreen::reset() {
  bounds_ = CGRectMake(0, 0, 390, 844);
  scale_ = 3;
  userInterfaceStyle_ = UIUserInterfaceStyleLight;
}
