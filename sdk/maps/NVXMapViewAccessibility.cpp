#include "platform/uikit/UIAccessibility.h"
#include "sdk/maps/NVXMapView.h"

// A marker reads as its title and is activated by a tap on its icon, which the map's own tap
// handling turns into a marker tap for the delegate.
std::vector<std::shared_ptr<UIAccessibilityElement>> NVXMapView::accessibilityElements() {
  std::vector<std::shared_ptr<UIAccessibilityElement>> elements;
  NVXProjection current = projection();
  auto self = selfPtr<NVXMapView>();
  for (const auto& marker : markers()) {
    if (marker->title().empty()) continue;
    CGRect icon = marker->iconRectAtPoint(current.pointForCoordinate(marker->position()));
    if (!CGRectIntersectsRect(icon, bounds())) continue;
    auto element = UIAccessibilityElement::initWithAccessibilityContainer(self);
    element->setAccessibilityLabel(marker->title());
    element->setAccessibilityTraits(UIAccessibilityTraitButton |
                                    (marker == selectedMarker_ ? UIAccessibilityTraitSelected : 0));
    element->setAccessibilityFrameInContainerSpace(icon);
    elements.push_back(std::move(element));
  }
  return elements;
}
