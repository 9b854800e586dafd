// Golden images of the text search (category glyphs, the typed text in bold, the recent places)
// and of the picker in German and Japanese, laid out in the fonts they are drawn with, as the
// demo lays them out.
#include <gtest/gtest.h>

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIScreen.h"
#include "render/NVXFontTextMeasure.h"
#include "render/NVXViewRenderer.h"
#include "sdk/places/NVXAutocompleteViewController.h"
#include "sdk/places/NVXRecentPlaces.h"
#include "tests/placepicker/screen/ScreenTestCase.h"
#include "tests/render/GoldenImage.h"

namespace {

std::shared_ptr<NVXPlace> place(const std::string& id, const std::string& name,
                                const std::string& address, double latitude, double longitude,
                                std::vector<std::string> types) {
  return NVXPlace::initWithPlaceIDNameFormattedAddressCoordinateTypesHtmlAttributions(
      id, name, address, {latitude, longitude}, std::move(types), {});
}

// Puts the user's language back whatever a test set.
class LanguageTestCase : public ScreenTestCase {
 protected:
  ~LanguageTestCase() override { NSBundle::setPreferredLanguagesOverride(std::nullopt); }
  static void useLanguage(const char* language) {
    NSBundle::setPreferredLanguagesOverride(std::vector<std::string>{language});
  }
  std::shared_ptr<CGImage> render() { return renderer->renderWindow(*window, now()); }

  NVXFontTextMeasure measure;
  std::unique_ptr<NVXViewRenderer> renderer =
      std::make_unique<NVXViewRenderer>(UIScreen::mainScreen()->scale());
};

class SearchGoldenImage : public LanguageTestCase {
 protected:
  // The text search pushed over the picker screen, as the search button does, with its own
  // recent places.
  void openSearch() {
    showWithViewport();
    settle();
    search = NVXAutocompleteViewController::initForPlacePicker();
    search->setRecentPlaces(recent);
    nav->pushViewControllerAnimated(search, false);
    settle();
  }
  void typeAndAnswer(const std::string& text, NVXPlaceList places) {
    search->searchField()->simulateTypeText(text);
    runTurns();
    backend->answerAutocomplete(pending(NVXPlacesRequestKind::Autocomplete).sequenceNumber,
                                std::make_shared<NVXPlaceList>(std::move(places)));
    settle();
  }

  // Six suggestions for "zür", one of each kind of badge, the typed text in each name.
  static NVXPlaceList zurSuggestions() {
    return {
        place("hb", "Zürich HB", "Bahnhofplatz, 8001 Zürich", 47.3779, 8.5403,
              {"train_station", "transit_station"}),
        place("zoo", "Zoo Zürich", "Zürichbergstrasse 221, 8044 Zürich", 47.3848, 8.5741, {"park"}),
        place("zh", "Zürich", "Canton of Zürich, Switzerland", 47.3769, 8.5417,
              {"locality", "political"}),
        place("ka", "Kunsthaus Zürich", "Heimplatz 1, 8001 Zürich", 47.3702, 8.5484, {"museum"}),
        place("zh-airport", "Zürich Airport (ZRH)",
              "Flughafen Zürich, 8058 Kloten, Canton of Zürich, Switzerland", 47.4581, 8.5555,
              {"airport"}),
        place("cafe", "Café Zürcherhof", "Limmatquai 4, 8001 Zürich", 47.3722, 8.5432,
              {"cafe", "food"}),
    };
  }
  void addRecentPlaces() {
    recent->addPlace(
        place("ka", "Kunsthaus Zürich", "Heimplatz 1, 8001 Zürich", 47.3702, 8.5484, {"museum"}));
    recent->addPlace(place("lh", "Lindenhof", "Lindenhof, 8001 Zürich", 47.3729, 8.5410, {"park"}));
    recent->addPlace(place("sp", "Confiserie Sprüngli", "Bahnhofstrasse 21, 8001 Zürich", 47.3698,
                           8.5393, {"cafe", "food"}));
  }

  std::shared_ptr<NVXRecentPlaces> recent = NVXRecentPlaces::initWithPath(std::nullopt);
  std::shared_ptr<NVXAutocompleteViewController> search;
};

TEST_F(SearchGoldenImage, SuggestionsWithTheirCategoriesAndTheTypedTextInBold) {
  openSearch();
  typeAndAnswer("zür", zurSuggestions());
  ASSERT_EQ(search->results().size(), 6u);
  EXPECT_EQ(GoldenImage::check(render(), "search-suggestions"), "");
}

TEST_F(SearchGoldenImage, RecentPlacesInGerman) {
  useLanguage("de");
  addRecentPlaces();
  openSearch();
  ASSERT_TRUE(search->showsRecentPlaces());
  EXPECT_EQ(GoldenImage::check(render(), "search-recent-de"), "");
}

// In the dark: the field's box, the badges, the names with the typed text in bold, the recent
// places' heading and the clear glyph show on the dark screen as they do on the light one.
TEST_F(SearchGoldenImage, SuggestionsInTheDark) {
  UIScreen::mainScreen()->setUserInterfaceStyle(UIUserInterfaceStyleDark);
  openSearch();
  typeAndAnswer("zür", zurSuggestions());
  ASSERT_EQ(search->results().size(), 6u);
  EXPECT_EQ(GoldenImage::check(render(), "search-suggestions-dark"), "");
}

TEST_F(SearchGoldenImage, RecentPlacesInTheDark) {
  UIScreen::mainScreen()->setUserInterfaceStyle(UIUserInterfaceStyleDark);
  addRecentPlaces();
  openSearch();
  ASSERT_TRUE(search->showsRecentPlaces());
  EXPECT_EQ(GoldenImage::check(render(), "search-recent-dark"), "");
}

TEST_F(SearchGoldenImage, SuggestionsInJapanese) {
  useLanguage("ja");
  openSearch();
  typeAndAnswer("東京", {
                            place("tokyo-st", "東京駅", "東京都千代田区丸の内1丁目", 35.6812,
                                  139.7671, {"train_station"}),
                            place("tower", "東京タワー", "東京都港区芝公園4丁目2-8", 35.6586,
                                  139.7454, {"establishment"}),
                            place("tokyo", "東京", "日本、東京都", 35.6895, 139.6917,
                                  {"locality", "political"}),
                        });
  EXPECT_EQ(GoldenImage::check(render(), "search-suggestions-ja"), "");
}

// The picker screen with its results, the bar, the list's rows and their wrapped addresses in
// the language: its title is whole, not cut.
class PickerInLanguage : public LanguageTestCase {
 protected:
  void showWithPlaces(const std::shared_ptr<NVXCoordinateBounds>& viewport, NVXPlaceList places,
                      std::shared_ptr<NVXPlace> focused) {
    show(NVXPlacePickerConfig::initWithViewport(viewport));
    settle();
    answerSnap(places, std::move(focused));
    settle();
  }
};

TEST_F(PickerInLanguage, German) {
  useLanguage("de");
  showWithPlaces(zurichViewport(),
                 {place("waag", "Zunfthaus zur Waag", "Münsterhof 8, 8001 Zürich", 47.36985,
                        8.54130, {"restaurant"}),
                  place("fraumuenster", "Fraumünster", "Münsterhof 2, 8001 Zürich", 47.36972,
                        8.54130, {"church"}),
                  place("paradeplatz", "Paradeplatz", "Paradeplatz, 8001 Zürich, Schweiz", 47.36970,
                        8.53920, {"transit_station"})},
                 place("spot", "Rennweg 35", "Rennweg 35, 8001 Zürich, Kanton Zürich, Schweiz",
                       47.37240, 8.53960, {"street_address"}));
  EXPECT_EQ(screen->navigationItem()->title(), "Ort auswählen");
  EXPECT_EQ(GoldenImage::check(render(), "picker-results-de"), "");
}

TEST_F(PickerInLanguage, Japanese) {
  useLanguage("ja");
  showWithPlaces(
      NVXCoordinateBounds::initWithCoordinateCoordinate({35.676, 139.760}, {35.688, 139.775}),
      {place("marubiru", "丸ビル", "東京都千代田区丸の内2丁目4-1", 35.6813, 139.7639, {"store"}),
       place("kitte", "KITTE丸の内", "東京都千代田区丸の内2丁目7-2", 35.6795, 139.7647, {"store"}),
       place("gaien", "皇居外苑", "東京都千代田区皇居外苑1-1", 35.6800, 139.7570, {"park"})},
      place("tokyo-st", "東京駅", "東京都千代田区丸の内1丁目", 35.6812, 139.7671,
            {"train_station"}));
  EXPECT_EQ(screen->navigationItem()->title(), "場所を選択");
  EXPECT_EQ(GoldenImage::check(render(), "picker-results-ja"), "");
}

}  // namespace
