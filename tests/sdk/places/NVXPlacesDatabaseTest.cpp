#include "sdk/places/NVXPlacesDatabase.h"

#include <gtest/gtest.h>

#include <thread>

#include "sdk/places/NVXPlaceLikelihood.h"
#include "sdk/places/NVXPlaceStore.h"
#include "sdk/places/NVXSnapToPlaceResponse.h"
#include "tests/sdk/places/PlacesDatabaseTestSupport.h"

namespace {

// Snaps from several threads at once (the service's worker and a second reader) get the same
// answers as one thread, and share the place objects: each place is made once.
TEST(NVXPlacesDatabaseTest, SnapsFromSeveralThreadsShareOnePlaceObjectEach) {
  FixturePlacesDatabase fixture;
  std::shared_ptr<const NSError> error;
  auto database = NVXPlacesDatabase::openWithPathBusyTimeoutError(fixture.path(), 1000, &error);
  ASSERT_NE(database, nullptr) << error->description();
  const NVXPlaceStore& store = database->store();
  ASSERT_GT(store.count(), 0u);

  // Around every place, and between places.
  std::vector<CLLocationCoordinate2D> points;
  for (std::size_t i = 0; i < store.count(); ++i) {
    CLLocationCoordinate2D at = store.coordinates()[i];
    points.push_back(at);
    points.push_back({at.latitude + 0.01, at.longitude - 0.01});
  }
  constexpr int kThreads = 4;
  std::vector<std::vector<std::shared_ptr<NVXSnapToPlaceResponse>>> answers(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round)
        for (const auto& at : points)
          answers[t].push_back(database->snapToLocation(at));
    });
  }
  for (auto& thread : threads)
    thread.join();

  for (std::size_t i = 0; i < answers[0].size(); ++i) {
    auto expected = database->snapToLocation(points[i % points.size()]);
    for (int t = 0; t < kThreads; ++t) {
      const auto& got = answers[t][i]->placeEstimate();
      ASSERT_EQ(got.size(), expected->placeEstimate().size());
      for (std::size_t k = 0; k < got.size(); ++k) {
        // The very same object, not an equal copy.
        ASSERT_EQ(got[k]->place(), expected->placeEstimate()[k]->place()) << "thread " << t;
        ASSERT_EQ(got[k]->likelihood(), expected->placeEstimate()[k]->likelihood());
      }
      ASSERT_EQ(answers[t][i]->focusedPlace()->placeID(), expected->focusedPlace()->placeID());
    }
  }
}

}  // namespace
