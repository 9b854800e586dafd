// Random picker sessions: seeded sequences of touches, service answers and the application's
// own moves, for the modal picker and the embeddable view controller, with the rules of
// RandomSessionTestCase checked after every step. A failing seed prints its script, to replay
// with NVX_RANDOM_SEED=<seed> or to paste into a regression test below.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/flows/RandomSessionTestCase.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// Sanitized builds run many times slower: they play fewer seeds, the plain build the most.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSeedsPerBlock = 30;
#else
constexpr int kSeedsPerBlock = 350;
#endif
constexpr int kBlocks = 8;
constexpr int kStepsPerSession = 40;

// The session being played, printed if a sanitizer stops the program in the middle of it.
std::string playing;

#if defined(__SANITIZE_ADDRESS__)
void printSessionBeingPlayed() {
  std::fprintf(stderr, "while playing the session:\n%s\n", playing.c_str());
}
#endif

class RandomSessions : public RandomSessionTestCase, public testing::WithParamInterface<int> {
 protected:
  void playSeed(uint64_t seed) {
    SessionScript script = randomSessionScript(seed, kStepsPerSession);
    playing = "seed " + std::to_string(seed) + ":\n" + describe(script);
    std::string violation = play(script);
    if (!violation.empty()) {
      ADD_FAILURE() << "seed " << seed << ": " << violation
                    << "\nreplay with NVX_RANDOM_SEED=" << seed << ", or as a script:\n"
                    << describe(script);
    }
  }
};

TEST_P(RandomSessions, KeepEveryRule) {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(printSessionBeingPlayed);
#endif
  if (const char* only = std::getenv("NVX_RANDOM_SEED")) {
    if (GetParam() == 0) playSeed(std::strtoull(only, nullptr, 10));
    return;
  }
  uint64_t first = static_cast<uint64_t>(GetParam()) * kSeedsPerBlock;
  for (uint64_t seed = first; seed < first + kSeedsPerBlock && !HasFailure(); ++seed)
    playSeed(seed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSessions, testing::Range(0, kBlocks));

// Sessions the seeds found, cut to the steps that broke a rule.
class FoundSessions : public RandomSessionTestCase {};

TEST_F(FoundSessions, TheApplicationTakesThePickerDownUnderItsTextSearchThenTheFirstFixComes) {
  // Seed 451: the screen, still waiting for its first location fix, took the text search's
  // leaving with the application's pop for a return still to come, and searched out of sight.
  EXPECT_EQ(play({{FrontEnd::Pushed, false, 1, false},
                  {{Act::OpenSearch, 24693, 53404},
                   {Act::TapList, 25046, 99371},
                   {Act::AppDismisses, 46282, 80953},
                   {Act::MyLocationButton, 10159, 14345},
                   {Act::TapList, 65553, 84420},
                   {Act::TapMarker, 59473, 53126},
                   {Act::Location, 33696, 11707},
                   {Act::Answer, 66822, 82476},
                   {Act::PickAgain, 94067, 67514}}}),
            "");
}

}  // namespace
