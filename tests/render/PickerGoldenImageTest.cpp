#include <gtest/gtest.h>

#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableView.h"
#include "render/NVXViewRenderer.h"
#include "tests/placepicker/screen/ScreenTestCase.h"
#include "tests/render/GoldenImage.h"
#include "tests/render/PickerGoldenScene.h"

namespace {

using PickerGoldenScene::zurichLandmarks;
using PickerGoldenScene::zurichPlaces;

// The picker screen with a Zürich viewport, as its screen tests build it, rendered at the
// screen's scale in the states a person sees most.
class PickerGoldenImage : public ScreenTestCase {
 protected:
  void SetUp() override {
    renderer = std::make_unique<NVXViewRenderer>(UIScreen::mainScreen()->scale());
    renderer->setPlaceDotProvider(zurichLandmarks);
    renderer->setMapWays(nullptr);  // a user's imported streets are no part of these pictures
    showWithViewport();
    settle();
  }

  std::shared_ptr<CGImage> render() { return renderer->renderWindow(*window, now()); }

  void answerWithZurichPlaces() {
    answerSnap(zurichPlaces(), PickerGoldenScene::focusedPlace());
    settle();
  }

  // The result list: the first table in the overlay.
  std::shared_ptr<UITableView> resultList() const {
    return UIViewFindViewOfClass<UITableView>(overlay()->view());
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
