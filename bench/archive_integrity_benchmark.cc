// Throughput of block-hash validation of a streamed archive entry (the work the URL loader adds to every
// validated response), next to plain SHA-256 over the same bytes. Compare with `openssl speed -seconds 3 sha256`
// (its 16384-byte column) on the same machine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "engine/base/files/file.h"
#include "engine/base/sha256.h"
#include "src/archive/archive_integrity_validator.h"
#include "src/archive/integrity_record.h"

namespace {

constexpr size_t kEntrySize = 64 * 1024 * 1024;

const std::string& Entry() {
  static const std::string* const entry = [] {
    auto* bytes = new std::string(kEntrySize, '\0');
    uint32_t state = 12345;
    for (char& c : *bytes) {
      state = state * 1103515245 + 12345;
      c = static_cast<char>(state >> 24);
    }
    return bytes;
  }();
  return *entry;
}

archive::IntegrityRecord RecordFor(const std::string& content, uint32_t block_size) {
  archive::IntegrityRecord record;
  record.whole_digest = archive::Sha256Hex(content);
  record.block_size = block_size;
  for (size_t start = 0; start < content.size(); start += block_size) {
    record.block_digests.push_back(archive::Sha256Hex(std::string_view(content).substr(start, block_size)));
  }
  return record;
}

// Arguments: block size, size of the chunks the stream delivers.
void BM_BlockValidation(benchmark::State& state) {
  const std::string& entry = Entry();
  const auto block_size = static_cast<uint32_t>(state.range(0));
  const auto chunk = static_cast<size_t>(state.range(1));
  const archive::IntegrityRecord record = RecordFor(entry, block_size);
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(entry.data()), entry.size());
  for (auto _ : state) {
    // The whole entry is streamed, so the validator never reads its file.
    archive::ArchiveIntegrityValidator validator(record, base::File());
    validator.SetReadWindow(0, 0, entry.size());
    for (size_t at = 0; at < bytes.size(); at += chunk) {
      validator.OnBytesRead(bytes.subspan(at, std::min(chunk, bytes.size() - at)));
    }
    validator.OnReadingDone();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(entry.size()));
}
BENCHMARK(BM_BlockValidation)
    ->Args({4 * 1024 * 1024, 64 * 1024})
    ->Args({4 * 1024 * 1024, 16 * 1024})
    ->Args({64 * 1024, 64 * 1024})
    ->Args({1024, 16 * 1024})
    ->Unit(benchmark::kMillisecond);

void BM_PlainSha256(benchmark::State& state) {
  const std::string& entry = Entry();
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(entry.data()), entry.size());
  for (auto _ : state) {
    crypto::SHA256Hasher hasher;
    for (size_t at = 0; at < bytes.size(); at += 16384) hasher.Update(bytes.subspan(at, 16384));
    benchmark::DoNotOptimize(hasher.Finish());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(entry.size()));
}
BENCHMARK(BM_PlainSha256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
