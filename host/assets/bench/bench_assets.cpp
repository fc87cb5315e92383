// One lookup of the largest embedded file through the table (binary search,
// a single decoding pass into a result of the recorded length) beside a one-shot
// BrotliDecoderDecompress of the same bytes into a buffer of the known size,
// and the start page through the whole request handler. Allocations made
// through operator new are counted per iteration (the decoder's own state
// comes from malloc and is the same for both).
#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>
#include <vector>

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include "host/assets/asset_handler.hpp"
#include "host/assets/asset_table.hpp"

namespace {
std::atomic<std::size_t> allocations{0};
} // namespace

// The replaced operators pair malloc with free; GCC cannot see that they
// replace the standard pair and warns about the mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using tovanel::assets::AssetEntry;
using tovanel::assets::embedded_interface;

const AssetEntry& largest_entry() {
  const auto& table = embedded_interface();
  const AssetEntry* largest = table.begin();
  for (const auto& entry : table) {
    if (entry.size > largest->size) {
      largest = &entry;
    }
  }
  return *largest;
}

void report(benchmark::State& state, std::size_t allocations_before, std::size_t bytes) {
  state.counters["allocs_per_op"] =
      benchmark::Counter(static_cast<double>(allocations.load() - allocations_before) /
                         static_cast<double>(state.iterations()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
}

void BM_TableGet(benchmark::State& state) {
  const auto& table = embedded_interface();
  const AssetEntry& entry = largest_entry();
  const std::size_t decoded = table.get(entry.key)->size();
  const std::size_t before = allocations.load();
  for (auto _ : state) {
    auto bytes = table.get(entry.key);
    benchmark::DoNotOptimize(bytes);
  }
  report(state, before, decoded);
  state.SetLabel(std::string(entry.key));
}
BENCHMARK(BM_TableGet);

void BM_OneShotDecompress(benchmark::State& state) {
  const AssetEntry& entry = largest_entry();
  const std::size_t decoded = embedded_interface().get(entry.key)->size();
  const std::size_t before = allocations.load();
  for (auto _ : state) {
    std::vector<std::uint8_t> out(decoded);
    std::size_t size = out.size();
    if (BrotliDecoderDecompress(entry.size, entry.data, &size, out.data()) !=
        BROTLI_DECODER_RESULT_SUCCESS) {
      state.SkipWithError("decompression failed");
    }
    benchmark::DoNotOptimize(out);
  }
  report(state, before, decoded);
}
BENCHMARK(BM_OneShotDecompress);

void BM_ServeStartPage(benchmark::State& state) {
  std::ostringstream diagnostics;
  const std::size_t decoded = embedded_interface().get("/index.html")->size();
  const std::size_t before = allocations.load();
  for (auto _ : state) {
    auto response = tovanel::assets::serve_asset(embedded_interface(), "tovanel://localhost/",
                                                 "tovanel://localhost", diagnostics);
    benchmark::DoNotOptimize(response);
  }
  report(state, before, decoded);
}
BENCHMARK(BM_ServeStartPage);

} // namespace

BENCHMARK_MAIN();
