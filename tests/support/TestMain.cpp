#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/NSRunLoop.h"

namespace {

// Every test starts on a virtual clock with an empty run loop, and leaves nothing behind.
class RunLoopReset : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    NSRunLoop::mainRunLoop().setClock(NSRunLoop::Clock::Virtual);
    NSRunLoop::mainRunLoop().discardPendingWork();
  }
  void OnTestEnd(const testing::TestInfo&) override {
    NSRunLoop::mainRunLoop().discardPendingWork();
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The tests answer from the database the data set-up built in the source tree, unless told
  // another one.
  std::error_code missing;
  std::string built = std::string(NVX_SOURCE_DIR) + "/.data/places.db";
  const char* chosen = std::getenv("NVX_PLACES_DATABASE");
  if ((!chosen || !*chosen) && std::filesystem::is_regular_file(built, missing))
    setenv("NVX_PLACES_DATABASE", built.c_str(), 1);
  // What tests pick is remembered in memory only, never in the user's home folder (the demo's
  // processes inherit it).
  ::setenv("NVX_RECENT_PLACES_PATH", ":memory:", 0);
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new RunLoopReset);
  return RUN_ALL_TESTS();
}
