// Throughput of the main-thread task loop: post 1,000,000 small tasks to the executor's runner, then run them
// all. Reports tasks per second (items_per_second), posting and running counted together.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"

namespace {

void BM_PostAndRunTasks(benchmark::State& state) {
  const int64_t tasks_per_iteration = state.range(0);
  base::SingleThreadTaskExecutor executor;
  scoped_refptr<base::SingleThreadTaskRunner> runner = executor.task_runner();
  int64_t ran = 0;
  for (auto _ : state) {
    for (int64_t i = 0; i < tasks_per_iteration; ++i) {
      runner->PostTask(base::BindOnce([](int64_t* ran) { ++*ran; }, &ran));
    }
    base::RunLoop().RunUntilIdle();
  }
  CHECK_EQ(ran, static_cast<int64_t>(state.iterations()) * tasks_per_iteration);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * tasks_per_iteration);
}
BENCHMARK(BM_PostAndRunTasks)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
