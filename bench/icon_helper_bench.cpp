// Cutting both sprite sheets into their category icons, and choosing one icon for a place.
#include <benchmark/benchmark.h>

#include "placepicker/resources/NVXPlaceIconHelper.h"
#include "placepicker/resources/NVXPlacePickerResources.h"

namespace {

void BM_CutBothSheets(benchmark::State& state) {
  auto resources = NVXPlacePickerResources::sharedResources();
  auto red = resources->imageNamed("red_icons");
  auto white = resources->imageNamed("white_icons");
  if (!red || !white) {
    state.SkipWithError("the sprite sheets were not found");
    return;
  }
  for (auto _ : state) {
    auto helper = NVXPlaceIconHelper::initWithRedIconSheetWhiteIconSheet(red, white);
    benchmark::DoNotOptimize(helper);
  }
}
BENCHMARK(BM_CutBothSheets)->Unit(benchmark::kMicrosecond);

void BM_IconLookup(benchmark::State& state) {
  // The third type is the first one with an icon.
  auto place = NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
      "id", "name", std::nullopt, {47.37, 8.54}, {"food", "point_of_interest", "restaurant"}, {});
  NVXPlaceIconHelper::sharedInstance();
  for (auto _ : state)
    benchmark::DoNotOptimize(NVXRedIconForPlace(place));
}
BENCHMARK(BM_IconLookup);

}  // namespace
