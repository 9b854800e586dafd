/*
 * Checks how a view tree becomes a flat list of accessibility items, and what activating an item
 * does. Each test adds views to one shown window and compares the list's text form, a line per
 * item with its traits and quoted label, where "Element" stands for an item without traits. Items
 * looked up by label are then inspected for value and frame or activated, either through their own
 * handler or by a tap. The window comes into being with the first root() call, so that call has to
 * precede any query.
 */
#include "platform/uikit/UIAccessibility.h"

#include <gtest/gtest.h>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/PlatformTestCase.h"

namespace {

class Accessibility : public PlatformTestCase {
 protected:
  // A window whose root view holds the views, laid out by the test.
  std::shared_ptr<UIView> root() {
    // Created on first use and kept, so later calls add to the same tree. Until this has run,
    // window() returns null and described() would pass a null window on.
    if (!window_) {
      controller_ = UIViewController::init();
      window_ = showInWindow(controller_);
    }
    return controller_->view();
  }
  std::shared_ptr<UIWindow> window() const { return window_; }

  std::string described() {
    return UIAccessibilityDescribeItems(UIAccessibilityItemsInView(window_));
  }

 private:
  std::shared_ptr<UIViewController> controller_;
  std::shared_ptr<UIWindow> window_;
};

std::shared_ptr<UILabel> label(const std::string& text, CGRect frame) {
  auto view = UILabel::initWithFrame(frame);
  view->setText(text);
  return view;
}

// Each kind of view reads as a person sees it, and a row as the texts of its labels.
TEST_F(Accessibility, ViewsReadAsWhatTheyShowInTreeOrder) {
  root()->addSubview(label("Pick a Place", CGRectMake(10, 10, 200, 20)));
  root()->addSubview(label("", CGRectMake(10, 30, 200, 20)));  // nothing to read

  auto button = UIButton::buttonWithType(UIButtonTypeSystem);
  button->setTitleForState("Try Again", UIControlStateNormal);
  button->setFrame(CGRectMake(10, 60, 100, 30));
  root()->addSubview(button);
  auto disabled = UIButton::buttonWithType(UIButtonTypeSystem);
  disabled->setTitleForState("Next", UIControlStateNormal);
  // Being disabled does not remove the button from the list; it adds NotEnabled to its traits.
  disabled->setEnabled(false);
  disabled->setFrame(CGRectMake(120, 60, 100, 30));
  root()->addSubview(disabled);

  auto field = UITextField::initWithFrame(CGRectMake(10, 100, 300, 36));
  // With no label set, the placeholder serves as the field's label, hence "Search" in the list.
  field->setPlaceholder("Search");
  root()->addSubview(field);

  auto cell = UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyleDefault, "row");
  cell->setFrame(CGRectMake(0, 150, 390, 72));
  // The cell gets no label of its own. Its expected line joins the two visible labels in the order
  // they were added, separated by ", "; the hidden label and the image view without an image
  // contribute nothing.
  cell->contentView()->addSubview(label("Zürich HB", CGRectMake(60, 10, 200, 20)));
  cell->contentView()->addSubview(label("Bahnhofplatz, 8001 Zürich", CGRectMake(60, 34, 200, 20)));
  auto hidden = label("not shown", CGRectMake(60, 50, 200, 20));
  hidden->setHidden(true);
  cell->contentView()->addSubview(hidden);
  cell->contentView()->addSubview(UIImageView::initWithImage(nullptr));
  root()->addSubview(cell);

  // This label and the faded one below are attached and not hidden, yet neither is listed: one
  // lies outside the window, the other has an alpha of 0.
  auto offscreen = label("Below the screen", CGRectMake(10, 2000, 200, 20));
  root()->addSubview(offscreen);
  auto faded = label("Faded out", CGRectMake(10, 300, 200, 20));
  faded->setAlpha(0);
  root()->addSubview(faded);

  EXPECT_EQ(described(),
            "StaticText 'Pick a Place'\n"
            "Button 'Try Again'\n"
            "Button+NotEnabled 'Next'\n"
            "Element 'Search'\n"
            "Element 'Zürich HB, Bahnhofplatz, 8001 Zürich'");

  // A field's value is its text; what was set wins over every default.
  field->setText("Zür");
  // The placeholder goes on naming the field after it has text, so the lookup by "Search" still
  // finds it and the text appears as the value.
  auto item = UIAccessibilityItemWithLabel(window(), "Search");
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(item->value, "Zür");
  // From here on explicit settings replace what was derived: the label takes the place of the
  // placeholder, and the trait turns "Element" into "SearchField".
  field->setAccessibilityLabel("Search for a place");
  field->setAccessibilityTraits(UIAccessibilityTraitSearchField);
  cell->setSelected(true);
  // Drops the button from the list although it stays visible and enabled.
  button->setIsAccessibilityElement(false);
  EXPECT_EQ(described(),
            "StaticText 'Pick a Place'\n"
            "Button+NotEnabled 'Next'\n"
            "SearchField 'Search for a place'\n"
            "Selected 'Zürich HB, Bahnhofplatz, 8001 Zürich'");
}

// A row that holds a control is no element itself: its parts are read.
TEST_F(Accessibility, ARowWithAControlIsReadByItsParts) {
  auto cell = UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyleDefault, "error");
  cell->setFrame(CGRectMake(0, 100, 390, 120));
  cell->contentView()->addSubview(label("Can't load nearby places", CGRectMake(20, 10, 300, 20)));
  auto retry = UIButton::buttonWithType(UIButtonTypeSystem);
  retry->setTitleForState("Try Again", UIControlStateNormal);
  retry->setFrame(CGRectMake(20, 50, 100, 30));
  cell->contentView()->addSubview(retry);
  root()->addSubview(cell);
  // Two items, not one joined by a comma as for a row of plain labels; otherwise the button could
  // not be activated by itself.
  EXPECT_EQ(described(), "StaticText 'Can't load nearby places'\nButton 'Try Again'");
}

// Parts drawn without views are read before the container's subviews, where they are; their
// activation runs their own action or taps their middle.
TEST_F(Accessibility, ElementsOfAContainerAreReadAndActivated) {
  auto container = UIView::initWithFrame(CGRectMake(0, 100, 390, 400));
  root()->addSubview(container);
  auto tapped = UIButton::buttonWithType(UIButtonTypeCustom);
  // The same rectangle as the "Kunsthaus" element further down, so a tap at that element's middle
  // lands on this button as soon as the view above lets touches through.
  tapped->setFrame(CGRectMake(40, 40, 32, 32));
  int taps = 0;
  tapped->addActionForControlEvents([&] { ++taps; }, UIControlEventTouchUpInside);
  tapped->setAccessibilityLabel("Button under the marker");
  container->addSubview(tapped);

  // A view whose parts have no views of their own: it hands them out through
  // accessibilityElements(). The test fills `parts` later, because each element needs the finished
  // view as its container.
  struct Markers final : UIView {
    std::vector<std::shared_ptr<UIAccessibilityElement>> parts;
    std::vector<std::shared_ptr<UIAccessibilityElement>> accessibilityElements() override {
      return parts;
    }
  };
  auto markers = std::shared_ptr<Markers>(new Markers());
  markers->setFrame(container->bounds());
  container->addSubview(markers);
  auto drawn = UIAccessibilityElement::initWithAccessibilityContainer(markers);
  drawn->setAccessibilityLabel("Kunsthaus");
  drawn->setAccessibilityFrameInContainerSpace(CGRectMake(40, 40, 32, 32));
  drawn->setAccessibilityTraits(UIAccessibilityTraitButton);
  int handled = 0;
  auto own = UIAccessibilityElement::initWithAccessibilityContainer(markers);
  own->setAccessibilityLabel("Lindenhof");
  own->setAccessibilityFrameInContainerSpace(CGRectMake(200, 40, 32, 32));
  // Returns true, as the count is above 0 after the increment, and so reports the activation as
  // handled. `taps` staying at 1 at the end shows that no tap is sent as well.
  own->setActivationHandler([&] { return ++handled > 0; });
  auto away = UIAccessibilityElement::initWithAccessibilityContainer(markers);
  away->setAccessibilityLabel("Far away");
  // Spans x from -900 to -868, wholly left of the window, so it is expected neither in the list
  // nor in the lookup by label.
  away->setAccessibilityFrameInContainerSpace(CGRectMake(-900, 40, 32, 32));
  markers->parts = {drawn, own, away};
  markers->addSubview(label("Map data", CGRectMake(10, 370, 100, 20)));

  EXPECT_EQ(described(),
            "Button 'Button under the marker'\n"
            "Button 'Kunsthaus'\n"
            "Element 'Lindenhof'\n"
            "StaticText 'Map data'");
  auto kunsthaus = UIAccessibilityItemWithLabel(window(), "Kunsthaus");
  ASSERT_TRUE(kunsthaus.has_value());
  // The markers view fills the container, which starts at y = 100, so the element's y of 40
  // becomes 140 and its x stays 40.
  EXPECT_EQ(kunsthaus->frame, CGRectMake(40, 140, 32, 32)) << "in window coordinates";
  EXPECT_EQ(kunsthaus->element, drawn);

  // The tap at the marker's middle reaches what lies there: here the markers view, which
  // passes it on to nothing; the button below sees nothing.
  EXPECT_TRUE(UIAccessibilityActivateItem(*kunsthaus));
  // Activation answered true although no control reacted, so its result does not tell whether the
  // tap had an effect.
  EXPECT_EQ(taps, 0);
  // Hit testing now skips the markers view, and the tap at (56, 156), the middle of the element,
  // reaches the button beneath.
  markers->setUserInteractionEnabled(false);
  EXPECT_TRUE(UIAccessibilityActivateItem(*kunsthaus));
  EXPECT_EQ(taps, 1) << "the tap went through to the button";

  EXPECT_TRUE(UIAccessibilityActivateItem(*UIAccessibilityItemWithLabel(window(), "Lindenhof")));
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(taps, 1);
  // The lookup answers with an empty optional for an item that is not listed, so callers test it
  // before dereferencing, as above.
  EXPECT_FALSE(UIAccessibilityItemWithLabel(window(), "Far away").has_value());
}

}  // namespace
