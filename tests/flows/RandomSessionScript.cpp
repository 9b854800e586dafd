/*
 * Turns a seed into a picker session and a session into C++ text that builds it again. All random
 * choices come from one SeedSequence in a fixed order: four draws for the set-up, then three for
 * each step. Adding, dropping or moving a draw, or editing the weight table, therefore changes
 * which session a seed stands for; a script printed by describe() still plays the same steps.
 */
#include "tests/flows/RandomSessionScript.h"

#include <array>
#include <utility>

namespace {

// SplitMix64: small, fast, and the same sequence on every platform and standard library.
class SeedSequence {
 public:
  explicit SeedSequence(uint64_t seed) : state_(seed) {}
  // The unsigned arithmetic wraps by definition, so overflow is part of the sequence and the same
  // everywhere.
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1; n must be positive, as zero would divide by zero.
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_;
};

// How often each step comes, out of the sum: the user's own actions most, service answers
// about a third, the rarer turns of a session (leaving, asking again) now and then.
constexpr std::array<std::pair<Act, int>, 26> kWeights{{
    {Act::Pan, 8},
    {Act::Fling, 4},
    {Act::Pinch, 2},
    {Act::DoubleTap, 3},
    {Act::TapMap, 2},
    {Act::TapList, 3},
    {Act::TapRow, 6},
    {Act::TapMarker, 5},
    {Act::TapFocusMarker, 2},
    {Act::MyLocationButton, 2},
    {Act::Location, 2},
    {Act::OpenSearch, 3},
    {Act::TypeSearch, 3},
    {Act::ChooseSuggestion, 3},
    {Act::CancelSearch, 1},
    {Act::Background, 1},
    {Act::Foreground, 1},
    {Act::Cancel, 2},
    {Act::PickAgain, 3},
    {Act::AppDismisses, 1},
    {Act::AppLetsGo, 1},
    {Act::Answer, 16},
    {Act::Fail, 5},
    {Act::AnswerNothing, 2},
    {Act::AnswerAgain, 2},
    {Act::Wait, 6},
}};

// Summed from the table, now 89, so a changed weight needs no second edit.
constexpr int totalWeight() {
  int sum = 0;
  for (const auto& [act, weight] : kWeights)
    sum += weight;
  return sum;
}

// The text must match the enumerator's spelling, since describe() puts "Act::" before it and the
// result has to compile.
const char* name(Act act) {
  switch (act) {
    case Act::Pan:
      return "Pan";
    case Act::Fling:
      return "Fling";
    case Act::Pinch:
      return "Pinch";
    case Act::DoubleTap:
      return "DoubleTap";
    case Act::TapMap:
      return "TapMap";
    case Act::TapList:
      return "TapList";
    case Act::TapRow:
      return "TapRow";
    case Act::TapMarker:
      return "TapMarker";
    case Act::TapFocusMarker:
      return "TapFocusMarker";
    case Act::MyLocationButton:
      return "MyLocationButton";
    case Act::Location:
      return "Location";
    case Act::OpenSearch:
      return "OpenSearch";
    case Act::TypeSearch:
      return "TypeSearch";
    case Act::ChooseSuggestion:
      return "ChooseSuggestion";
    case Act::CancelSearch:
      return "CancelSearch";
    case Act::Background:
      return "Background";
    case Act::Foreground:
      return "Foreground";
    case Act::Cancel:
      return "Cancel";
    case Act::PickAgain:
      return "PickAgain";
    case Act::AppDismisses:
      return "AppDismisses";
    case Act::AppLetsGo:
      return "AppLetsGo";
    case Act::Answer:
      return "Answer";
    case Act::Fail:
      return "Fail";
    case Act::AnswerNothing:
      return "AnswerNothing";
    case Act::AnswerAgain:
      return "AnswerAgain";
    case Act::Wait:
      return "Wait";
  }
  return "?";
}

// Unlike the step names, these already carry their enum's prefix.
const char* name(FrontEnd frontEnd) {
  switch (frontEnd) {
    case FrontEnd::Modal:
      return "FrontEnd::Modal";
    case FrontEnd::Pushed:
      return "FrontEnd::Pushed";
    case FrontEnd::Alone:
      return "FrontEnd::Alone";
  }
  return "?";
}

}  // namespace

SessionScript randomSessionScript(uint64_t seed, int length) {
  SeedSequence random(seed);
  SessionScript script;
  // Relies on the three front ends having the values 0 to 2; a fourth would never be drawn until
  // the bound is raised.
  script.setup.frontEnd = static_cast<FrontEnd>(random.below(3));
  script.setup.viewport = random.below(4) != 0;
  script.setup.searchType = random.below(5) != 0 ? 1 : 0;
  script.setup.manualSessions = random.below(2) != 0;
  script.steps.reserve(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    int pick = random.below(totalWeight());
    Act act = Act::Wait;
    // Walks the table, taking off each weight passed. A pick of 10 is not below Pan's 8, becomes 2
    // and lands on Fling, whose weight is 4. As pick starts below the total, some entry always
    // matches.
    for (const auto& [candidate, weight] : kWeights) {
      if (pick < weight) {
        act = candidate;
        break;
      }
      pick -= weight;
    }
    // Braces evaluate their elements from left to right, so a is drawn before b with every
    // compiler; function arguments would not promise that.
    script.steps.push_back({act, random.below(100000), random.below(100000)});
  }
  return script;
}

// The braces follow the member order of SessionScript, SessionSetup and SessionStep, so reordering
// those members breaks printed scripts. A single Pan step gives {{FrontEnd::Modal, true, 1,
// false}, {{Act::Pan, 5, 7}}}, with a line break after the set-up.
std::string describe(const SessionScript& script) {
  const SessionSetup& s = script.setup;
  std::string out = "{{" + std::string(name(s.frontEnd)) + ", " + (s.viewport ? "true" : "false") +
                    ", " + std::to_string(s.searchType) + ", " +
                    (s.manualSessions ? "true" : "false") + "},\n {";
  for (std::size_t i = 0; i < script.steps.size(); ++i) {
    const SessionStep& step = script.steps[i];
    out += std::string(i ? ",\n  " : "") + "{Act::" + name(step.act) + ", " +
           std::to_string(step.a) + ", " + std::to_string(step.b) + "}";
  }
  return out + "}}";
}
