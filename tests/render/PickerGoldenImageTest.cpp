#include <gtest/gtest.h>

#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"
#include "render/NVXViewRenderer.h"
#include "tests/placepicker/screen/ScreenTestCase.h"
#include "tests/render/GoldenImage.h"

namespace {

std::shared_ptr<NVXPlace> place(const std::string& id, const std::string& name,
                                const std::string& address, double latitude, double longitude,
                                std::vector<std::string> types,
                                std::vector<std::string> attributions = {}) {
  return NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
      id, name, address, {latitude, longitude}, std::move(types), std::move(attributions));
}

// Landmarks of Zürich's old town as the base map's place dots.
std::vector<NVXPlaceDot> zurichLandmarks(const NVXCoordinateBounds&, double) {
  return {
      {{47.36970, 8.53920}, "Paradeplatz", 1}, {{47.37000, 8.54400}, "Grossmünster", 1},
      {{47.37290, 8.54100}, "Lindenhof", 2},   {{47.36972, 8.54130}, "Fraumünster", 2},
      {{47.37160, 8.54270}, "Rathaus", 3},     {{47.36670, 8.54500}, "Bellevue", 2},
      {{47.37630, 8.54800}, "ETH Zürich", 2},  {{47.37010, 8.54840}, "Kunsthaus", 3},
      {{47.37790, 8.54030}, "Zürich HB", 1},   {{47.36500, 8.54660}, "Opernhaus", 3},
  };
}

// The picker screen with a Zürich viewport, as its screen tests build it, rendered at the
// screen's scale in the states a person sees most.
class PickerGoldenImage : public ScreenTestCase {
 protected:
  void SetUp() override {
    renderer = std::make_unique<NVXViewRenderer>(UIScreen::mainScreen()->scale());
    renderer->setPlaceDotProvider(zurichLandmarks);
    showWithViewport();
    settle();
  }

  std::shared_ptr<CGImage> render() { return renderer->renderWindow(*window, now()); }

  void answerWithZurichPlaces() {
    auto focused = place("focus", "Rennweg 35", "Rennweg 35, 8001 Zürich", 47.37240, 8.53960,
                         {"street_address"});
    answerSnap(zurichPlaces(), focused);
    settle();
  }

  // The result list: the first table in the overlay.
  std::shared_ptr<UITableView> resultList() const {
    std::vector<std::shared_ptr<UIView>> pending{overlay()->view()};
    while (!pending.empty()) {
      auto view = pending.back();
      pending.pop_back();
      if (auto table = std::dynamic_pointer_cast<UITableView>(view)) return table;
      pending.insert(pending.end(), view->subviews().begin(), view->subviews().end());
    }
    return nullptr;
  }

  static std::vector<std::shared_ptr<NVXPlace>> zurichPlaces() {
    const std::string credit =
        "Listings by <a href=\"https://example.org/zurich-guide\">Zürich City Guide</a>";
    return {
        place("sprungli", "Confiserie Sprüngli", "Bahnhofstrasse 21, 8001 Zürich", 47.36980,
              8.53930, {"cafe", "food", "establishment"}, {credit}),
        place("waag", "Zunfthaus zur Waag", "Münsterhof 8, 8001 Zürich", 47.36985, 8.54130,
              {"restaurant", "food", "establishment"}),
        place("kunsthaus", "Kunsthaus Zürich", "Heimplatz 1, 8001 Zürich", 47.37020, 8.54840,
              {"museum", "establishment"}),
        place("ubs", "UBS Paradeplatz", "Paradeplatz 6, 8001 Zürich", 47.36960, 8.53860,
              {"bank", "finance", "establishment"}),
        place("lindenhof", "Lindenhof", "Lindenhof, 8001 Zürich", 47.37290, 8.54100, {"park"}),
    };
  }

  std::unique_ptr<NVXViewRenderer> renderer;
};

TEST_F(PickerGoldenImage, UpdatingRightAfterTheMapCameToRest) {
  ASSERT_FALSE(overlay()->places().has_value()) << "the first search is still out";
  EXPECT_EQ(GoldenImage::check(render(), "picker-updating"), "");
}

TEST_F(PickerGoldenImage, ResultsWithMarkers) {
  answerWithZurichPlaces();
  ASSERT_EQ(map()->markers().size(), 5u);
  EXPECT_EQ(GoldenImage::check(render(), "picker-results"), "");
}

// The same list scrolled to its end: the last places and the row crediting their sources.
TEST_F(PickerGoldenImage, ResultsScrolledToTheAttributions) {
  answerWithZurichPlaces();
  auto list = resultList();
  ASSERT_NE(list, nullptr);
  list->setContentOffset(list->maximumContentOffset());
  runTurns();
  EXPECT_EQ(GoldenImage::check(render(), "picker-results-attributions"), "");
}

TEST_F(PickerGoldenImage, RetryableError) {
  backend->failRequest(pending(NVXPlacesRequestKind::SnapToPlace).sequenceNumber, placesError(7));
  runTurns();
  settle();
  ASSERT_TRUE(overlay()->showsRetryableErrorScreen());
  EXPECT_EQ(GoldenImage::check(render(), "picker-error"), "");
}

}  // namespace
