// Names as the renderer draws them: a place name of any bytes (text that is not UTF-8, NUL
// bytes, names of kilobytes, right-to-left text mixed with left-to-right) in a list row, in
// labels and a text field, and as a place dot's name and a marker's title on the map, drawn
// through the renderer's public entry. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"
#include "render/NVXViewRenderer.h"
#include "sdk/maps/NVXCameraUpdate.h"
#include "sdk/maps/NVXMapView.h"
#include "sdk/maps/NVXMarker.h"
#include "sdk/places/NVXPlaceTableViewCell.h"

namespace {

constexpr CLLocationCoordinate2D kWhere{47.37, 8.54};

struct Scene {
  // One renderer for every input, as one draws every frame of a window: its caches of text
  // layouts and labels see many names.
  NVXViewRenderer renderer{2};
  std::shared_ptr<UIWindow> window = UIWindow::initWithFrame(CGRectMake(0, 0, 240, 320));
  std::shared_ptr<UILabel> line = UILabel::initWithFrame(CGRectMake(0, 0, 240, 20));
  std::shared_ptr<UILabel> wrapped = UILabel::initWithFrame(CGRectMake(0, 20, 240, 60));
  std::shared_ptr<UITextField> field = UITextField::initWithFrame(CGRectMake(0, 80, 240, 30));
  std::shared_ptr<NVXPlaceTableViewCell> row =
      NVXPlaceTableViewCell::initWithReuseIdentifier("row");
  std::shared_ptr<NVXMapView> map = NVXMapView::initWithFrame(CGRectMake(0, 182, 240, 138));
  std::shared_ptr<NVXMarker> marker = NVXMarker::markerWithPosition(kWhere);
  std::string name;

  Scene() {
    NSRunLoop::mainRunLoop().setClock(NSRunLoop::Clock::Virtual);
    window->setBackgroundColor(UIColor::whiteColor());
    wrapped->setNumberOfLines(0);
    row->setFrame(CGRectMake(0, 110, 240, NVXPlaceTableViewCell::kRowHeight));
    for (const std::shared_ptr<UIView>& view :
         std::initializer_list<std::shared_ptr<UIView>>{line, wrapped, field, row, map})
      window->addSubview(view);
    map->moveCamera(NVXCameraUpdate::setTargetZoom(kWhere, 15));
    marker->setMap(map);
    // No base map: the names are what is drawn.
    renderer.setBaseMapData(nullptr);
    renderer.setPrefetchesMapTiles(false);
    renderer.setPlaceDotProvider([this](const NVXCoordinateBounds&, double) {
      return std::vector<NVXPlaceDot>{{kWhere, name, 1}, {{47.3712, 8.5375}, name + name, 2}};
    });
    window->makeKeyAndVisible();
  }

  void draw(std::string text) {
    name = std::move(text);
    line->setText(name);
    wrapped->setText(name);
    field->setText(name);
    row->primaryTextLabel()->setText(name);
    row->secondaryTextLabel()->setText(name);
    marker->setTitle(name);
    // A small pan each time, so the dots are asked for again with the new name.
    map->moveCamera(NVXCameraUpdate::zoomTo(map->camera()->zoom() == 15 ? 15.5f : 15));
    NSRunLoop::mainRunLoop().runUntilIdle();
    renderer.renderWindow(*window, NSRunLoop::mainRunLoop().currentTime());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scene* scene = new Scene;
  scene->draw(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
