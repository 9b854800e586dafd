#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIWindow;

// For an application's own tests: finds what the picker shows by what it reads to a screen
// reader (a row by its place's name or its index, a marker by its place's name, the search
// field) and touches it through the window as a finger would, so a test needs to know nothing
// of the picker's views. Each action returns an empty text when done, else what stood in the
// way, naming what the screen does show. Main thread only.
//
//   NVXPlacePickerTestDriver driver;          // the key window: the modal picker's
//   ASSERT_TRUE(driver.waitForPlaces());
//   EXPECT_EQ(driver.tapRowNamed("Lindenhof"), "");
class NVXPlacePickerTestDriver {
 public:
  // Drives the picker in the window; null: the application's key window at each call.
  explicit NVXPlacePickerTestDriver(std::shared_ptr<UIWindow> window = nullptr);

  // The places of the list on screen, in its order: the top row (the place under the pin, or
  // the marker's place brought there) first. While the text search shows, its suggestions.
  std::vector<std::string> rowNames() const;
  // The places of the result markers on screen.
  std::vector<std::string> markerNames() const;

  // Runs the main run loop until the list shows places, at most `limitSeconds` of real time
  // (on a test's virtual clock the loop moves the clock on instead of waiting).
  bool waitForPlaces(double limitSeconds = 30);
  // Runs the main run loop until the condition holds, as long at most.
  static bool waitUntil(const std::function<bool()>& condition, double limitSeconds = 10);

  // A row whose place has the name; the first of several.
  std::string tapRowNamed(const std::string& name);
  // 0: the top row; n: the n-th place below it.
  std::string tapRowAtIndex(std::size_t index);
  // A result marker whose place has the name.
  std::string tapMarkerNamed(const std::string& name);
  // Opens the text search (the Search button) unless it shows, and types the text into its
  // field. Its suggestions are then rows: tapRowNamed or tapRowAtIndex chooses one.
  std::string typeInSearch(const std::string& text);
  // The navigation bar's left control: from the text search back to the picker, from the
  // picker back out of it (the modal picker then reports a cancel).
  std::string tapBack();

 private:
  std::shared_ptr<UIWindow> window() const;

  std::shared_ptr<UIWindow> window_;
};
