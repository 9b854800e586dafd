#include <gtest/gtest.h>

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
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new RunLoopReset);
  return RUN_ALL_TESTS();
}
