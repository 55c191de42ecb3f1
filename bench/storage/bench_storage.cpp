// Key-value store costs. The frame pays only for queueing a write (memory, the coalescing queue and
// one journal append) and for Commit() handing the batch over; the database transaction runs on the
// writer thread, and BM_SaveBatch measures it end to end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string TempDir() {
    char tmpl[] = "/tmp/foam-kv-bench-XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "/tmp/foam-kv-bench";
}

double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    size_t i = std::min(v.size() - 1, static_cast<size_t>(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(i), v.end());
    return v[i];
}

// The game's pattern: a few keys written often (money, positions), some written once.
void BM_QueueWrite(benchmark::State& state) {
    std::string dir = TempDir();
    std::vector<std::string> keys;
    for (int i = 0; i < 64; ++i) keys.push_back(i < 8 ? "lastPos" + std::to_string(i) : "skinUnlocked" + std::to_string(i));
    std::vector<double> writes, commits;
    writes.reserve(1 << 20);
    commits.reserve(1 << 16);
    {
        engine::KeyValueStore store(dir);
        int n = 0;
        for (auto _ : state) {
            const std::string& key = keys[size_t(n % 64)];
            auto t0 = Clock::now();
            if (n & 1) store.SetFloat(key, float(n) * 0.5f);
            else store.SetInt(key, n);
            auto t1 = Clock::now();
            writes.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            if (++n % 8 == 0) {  // eight writes per frame, then the end-of-frame commit
                auto c0 = Clock::now();
                store.Commit();
                commits.push_back(std::chrono::duration<double, std::micro>(Clock::now() - c0).count());
            }
        }
    }
    std::filesystem::remove_all(dir);
    state.counters["write_p50_us"] = Percentile(writes, 0.50);
    state.counters["write_p99_us"] = Percentile(writes, 0.99);
    state.counters["write_p999_us"] = Percentile(writes, 0.999);
    state.counters["write_max_us"] = *std::max_element(writes.begin(), writes.end());
    state.counters["commit_call_p99_us"] = Percentile(commits, 0.99);
}
BENCHMARK(BM_QueueWrite)->Iterations(200000);

// A frame's batch of N distinct keys committed and waited for (the writer thread's transaction).
void BM_SaveBatch(benchmark::State& state) {
    std::string dir = TempDir();
    {
        engine::KeyValueStore store(dir);
        int n = 0;
        for (auto _ : state) {
            for (int i = 0; i < state.range(0); ++i) store.SetInt("key" + std::to_string(i), ++n);
            store.Save();
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveBatch)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

// Opening a store of 200 keys (start-up cost: load, journal replay, checkpoint).
void BM_Open(benchmark::State& state) {
    std::string dir = TempDir();
    {
        engine::KeyValueStore store(dir);
        for (int i = 0; i < 200; ++i) store.SetFloat("key" + std::to_string(i), float(i));
    }
    for (auto _ : state) {
        engine::KeyValueStore store(dir);
        benchmark::DoNotOptimize(store.size());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
