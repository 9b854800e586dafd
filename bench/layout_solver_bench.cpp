// The constraint solver on a row of views: building the system (adding ~100 constraints), and
// re-solving after a suggested value for an edit variable (a container being resized, as a
// layout pass or a drag does each frame). Each benchmark reports its heap allocations per
// iteration; re-solving should make none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/uikit/layout/LayoutSolver.h"

namespace {

std::atomic<std::size_t> gAllocations{0};

}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* pointer = std::malloc(size == 0 ? 1 : size)) return pointer;
  throw std::bad_alloc();
}
// GCC cannot see that these pair with the operator new above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* pointer) noexcept {
  std::free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
  std::free(pointer);
}
#pragma GCC diagnostic pop

namespace {

// `count` views side by side in a container of width `container`, 5 constraints each: left
// edge after the previous view plus 8 (required), top == 10 (required), width >= 20 (required),
// width == 50 at 250 (a preferred size), height == 44 at 750; and the last right edge 8 before
// the container's (required).
struct ViewRow {
  LayoutVariable container{"container"};
  std::vector<LayoutVariable> variables;  // left, top, width, height of each view
  std::vector<LayoutConstraint> constraints;

  explicit ViewRow(int count) {
    auto eq = [](const LayoutExpression& a, const LayoutExpression& b, double priority = 1000) {
      return LayoutConstraint(a, LayoutRelation::Equal, b, priority);
    };
    for (int i = 0; i < count; ++i) {
      std::string name = "view" + std::to_string(i);
      LayoutVariable left(name + ".left"), top(name + ".top"), width(name + ".width"),
          height(name + ".height");
      LayoutExpression previousRight =
          i == 0 ? LayoutExpression(0) : variables[4 * (i - 1)] + variables[4 * (i - 1) + 2];
      constraints.push_back(eq(left, previousRight + 8));
      constraints.push_back(eq(top, 10));
      constraints.push_back(LayoutConstraint(width, LayoutRelation::GreaterOrEqual, 20));
      constraints.push_back(eq(width, 50, 250));
      constraints.push_back(eq(height, 44, 750));
      variables.insert(variables.end(), {left, top, width, height});
    }
    LayoutExpression lastRight = variables[4 * (count - 1)] + variables[4 * (count - 1) + 2];
    constraints.push_back(eq(lastRight + 8, container));
  }
};

void BM_AddChainConstraints(benchmark::State& state) {
  ViewRow row(static_cast<int>(state.range(0)));
  std::size_t allocations = gAllocations.load();
  for (auto _ : state) {
    LayoutSolver solver;
    for (const LayoutConstraint& constraint : row.constraints) {
      if (solver.addConstraint(constraint) != LayoutSolverStatus::Ok) {
        state.SkipWithError("a constraint was refused");
        return;
      }
    }
    solver.updateVariables();
    benchmark::DoNotOptimize(row.variables.back().value());
  }
  state.counters["constraints"] = static_cast<double>(row.constraints.size());
  state.counters["allocs/iter"] = benchmark::Counter(
      static_cast<double>(gAllocations.load() - allocations), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * static_cast<long>(row.constraints.size()));
}
BENCHMARK(BM_AddChainConstraints)->Arg(20)->Arg(60);

void BM_SuggestValueAndResolve(benchmark::State& state) {
  ViewRow row(static_cast<int>(state.range(0)));
  LayoutSolver solver;
  for (const LayoutConstraint& constraint : row.constraints)
    solver.addConstraint(constraint);
  solver.addEditVariable(row.container, 999);
  // A resize sweeping from narrower than the views' minimum to wider than their preference.
  double minimum = 28.0 * static_cast<double>(row.variables.size() / 4) + 8;
  double preferred = 58.0 * static_cast<double>(row.variables.size() / 4) + 8;
  std::vector<double> widths;
  for (int i = 0; i <= 64; ++i) {
    widths.push_back(minimum * 0.8 + (preferred * 1.2 - minimum * 0.8) * i / 64);
  }
  for (int i = 63; i > 0; --i)
    widths.push_back(widths[i]);
  std::size_t next = 0;
  for (int warm = 0; warm < 2 * static_cast<int>(widths.size()); ++warm) {
    solver.suggestValue(row.container, widths[warm % widths.size()]);
  }
  std::size_t allocations = gAllocations.load();
  for (auto _ : state) {
    if (solver.suggestValue(row.container, widths[next]) != LayoutSolverStatus::Ok) {
      state.SkipWithError("suggestValue failed");
      return;
    }
    next = (next + 1) % widths.size();
    solver.updateVariables();
    benchmark::DoNotOptimize(row.variables.back().value());
  }
  state.counters["constraints"] = static_cast<double>(row.constraints.size() + 1);
  state.counters["allocs/iter"] = benchmark::Counter(
      static_cast<double>(gAllocations.load() - allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SuggestValueAndResolve)->Arg(20)->Arg(60);

}  // namespace
