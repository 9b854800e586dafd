// The table's cost on the two paths a scrolling list takes all the time: an offset change
// (one scrollViewDidScroll: delivery per frame of a scroll) and a reload with its layout.
// Every benchmark reports heap allocations per operation, counted by the global operator new
// below; an offset change that shows no new row should make none.

#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>

#include "platform/foundation/NSIndexPath.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"

namespace {

// Rows of 44 points from a delegate (so every height is asked), cells by reuse, and a
// scroll callback that does a trivial amount of work.
class BenchRows : public UITableViewDataSource, public UITableViewDelegate {
 public:
  explicit BenchRows(int64_t rows) : rows_(rows) {}
  int64_t tableViewNumberOfRowsInSection(UITableView&, int64_t) override { return rows_; }
  std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& table,
                                                                  const NSIndexPath&) override {
    auto cell = table.dequeueReusableCellWithIdentifier(identifier_);
    return cell ? cell
                : UITableViewCell::initWithStyleReuseIdentifier(UITableViewCellStyleDefault,
                                                                identifier_);
  }
  std::optional<double> tableViewHeightForRowAtIndexPath(UITableView&,
                                                         const NSIndexPath&) override {
    return 44.0;
  }
  void scrollViewDidScroll(UIScrollView& scrollView) override {
    lastOffset_ = scrollView.contentOffset().y;
    ++scrolls_;
  }
  double lastOffset() const { return lastOffset_; }

 private:
  int64_t rows_;
  const std::string identifier_ = "row";
  double lastOffset_ = 0;
  uint64_t scrolls_ = 0;
};

struct Fixture {
  explicit Fixture(int64_t rows) : source(std::make_shared<BenchRows>(rows)) {
    // 440 points of 44-point rows: 10 visible.
    table = UITableView::initWithFrameStyle(CGRectMake(0, 0, 390, 440), UITableViewStylePlain);
    table->setDataSource(source);
    table->setDelegate(source);
    table->layoutIfNeeded();
  }
  std::shared_ptr<BenchRows> source;
  std::shared_ptr<UITableView> table;
};

void reportAllocations(benchmark::State& state, uint64_t before, const char* name) {
  state.counters[name] = benchmark::Counter(static_cast<double>(gAllocations.load() - before),
                                            benchmark::Counter::kAvgIterations);
}

// One offset change that keeps the same rows: the table's overhead plus the delivery.
void BM_TableOffsetChangeWithinVisibleRows(benchmark::State& state) {
  Fixture f(1000);
  double offsets[] = {1, 2};
  int next = 0;
  // The first change brings row 10 in; from then on the rows stay the same.
  f.table->setContentOffset(CGPointMake(0, offsets[1]));
  uint64_t before = gAllocations.load();
  for (auto _ : state) {
    f.table->setContentOffset(CGPointMake(0, offsets[next]));
    next ^= 1;
    benchmark::DoNotOptimize(f.source->lastOffset());
  }
  reportAllocations(state, before, "allocs/change");
  state.counters["built"] = static_cast<double>(f.table->cellBuildCount());
}
BENCHMARK(BM_TableOffsetChangeWithinVisibleRows);

// The same delivery from a plain scroll view: the baseline the table adds to.
void BM_ScrollViewOffsetChange(benchmark::State& state) {
  auto source = std::make_shared<BenchRows>(0);
  auto scroll = UIScrollView::initWithFrame(CGRectMake(0, 0, 390, 440));
  scroll->setContentSize(CGSizeMake(390, 44000));
  scroll->setDelegate(source);
  double offsets[] = {1, 2};
  int next = 0;
  uint64_t before = gAllocations.load();
  for (auto _ : state) {
    scroll->setContentOffset(CGPointMake(0, offsets[next]));
    next ^= 1;
    benchmark::DoNotOptimize(source->lastOffset());
  }
  reportAllocations(state, before, "allocs/change");
}
BENCHMARK(BM_ScrollViewOffsetChange);

// Each offset change moves one row out and one in, by reuse.
void BM_TableOffsetChangeAcrossOneRow(benchmark::State& state) {
  Fixture f(100000);
  double y = 0;
  uint64_t before = gAllocations.load();
  for (auto _ : state) {
    y += 44;
    if (y > 44.0 * 99000) y = 0;
    f.table->setContentOffset(CGPointMake(0, y));
    benchmark::DoNotOptimize(f.source->lastOffset());
  }
  reportAllocations(state, before, "allocs/change");
}
BENCHMARK(BM_TableOffsetChangeAcrossOneRow);

// reloadData() and the layout pass that builds the visible rows: (rows, visible rows).
void BM_ReloadAndLayout(benchmark::State& state) {
  Fixture f(state.range(0));
  f.table->setFrame(CGRectMake(0, 0, 390, 44.0 * static_cast<double>(state.range(1))));
  f.table->layoutIfNeeded();
  uint64_t built = f.table->cellBuildCount();
  uint64_t heights = f.table->heightQueryCount();
  uint64_t before = gAllocations.load();
  for (auto _ : state) {
    f.table->reloadData();
    f.table->layoutIfNeeded();
  }
  reportAllocations(state, before, "allocs/reload");
  double n = static_cast<double>(state.iterations());
  state.counters["cells/reload"] = static_cast<double>(f.table->cellBuildCount() - built) / n;
  state.counters["heights/reload"] = static_cast<double>(f.table->heightQueryCount() - heights) / n;
}
BENCHMARK(BM_ReloadAndLayout)
    ->Args({100, 10})
    ->Args({1000, 10})
    ->Args({10000, 10})
    ->Args({1000, 20});

}  // namespace
