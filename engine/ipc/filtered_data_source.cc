/*
 * Passes reads through to an inner source and lets a filter observe the bytes on their way to the
 * caller. The filter sees them read-only and cannot change the result.
 */
#include "engine/ipc/filtered_data_source.h"

#include <utility>

#include "engine/base/logging.h"

namespace ipc {

FilteredDataSource::FilteredDataSource(std::unique_ptr<DataSource> source, std::unique_ptr<Filter> filter)
    : source_(std::move(source)), filter_(std::move(filter)) {
  CHECK(source_);
  CHECK(filter_);
}

FilteredDataSource::~FilteredDataSource() = default;

uint64_t FilteredDataSource::GetLength() const { return source_->GetLength(); }

DataSource::ReadResult FilteredDataSource::Read(uint64_t offset, std::span<uint8_t> buffer) {
  const ReadResult result = source_->Read(offset, buffer);
  if (result.bytes_read > 0) filter_->OnRead(std::span<const uint8_t>(buffer.data(), result.bytes_read));
  // An empty buffer also yields 0 bytes with kOk, which says nothing about the end. A read that
  // fails after some bytes triggers OnRead and then OnDone in the same call.
  const bool ended = result.result != Result::kOk || (result.bytes_read == 0 && !buffer.empty());
  if (ended && !done_) {
    done_ = true;
    filter_->OnDone(result.result);
  }
  return result;
}

}  // namespace ipc
