#pragma once

// The appearance a screen, window or view is shown in; the numbers are the platform's.
// Unspecified defers to the surroundings: a view to its superview, a window to its screen.
enum UIUserInterfaceStyle : int {
  UIUserInterfaceStyleUnspecified = 0,
  UIUserInterfaceStyleLight = 1,
  UIUserInterfaceStyleDark = 2,
};

// The traits a view is shown with: what dynamic colours and images are resolved against.
struct UITraitCollection {
  UIUserInterfaceStyle userInterfaceStyle = UIUserInterfaceStyleLight;

  static UITraitCollection traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyle style) {
    return {style == UIUserInterfaceStyleDark ? UIUserInterfaceStyleDark
                                              : UIUserInterfaceStyleLight};
  }
  bool isDark() const { return userInterfaceStyle == UIUserInterfaceStyleDark; }

  friend bool operator==(const UITraitCollection&, const UITraitCollection&) = default;
};
