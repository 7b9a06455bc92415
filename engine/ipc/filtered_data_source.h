#pragma once

// A data source that shows every chunk it reads to a filter, and tells the filter once when reading ends.
//
//   ipc::FilteredDataSource source(std::make_unique<ipc::FileDataSource>(std::move(file)),
//                                  std::make_unique<ChecksumFilter>());

#include <memory>

#include "engine/ipc/data_source.h"

namespace ipc {

class FilteredDataSource : public DataSource {
 public:
  class Filter {
   public:
    virtual ~Filter() = default;
    // Every chunk, in order, before the reader gets it.
    virtual void OnRead(std::span<const uint8_t> bytes) = 0;
    // Once, when a read reports the end (kOk) or fails (its result).
    virtual void OnDone(Result result) = 0;
  };

  FilteredDataSource(std::unique_ptr<DataSource> source, std::unique_ptr<Filter> filter);
  ~FilteredDataSource() override;

  DataSource* source() { return source_.get(); }
  Filter* filter() { return filter_.get(); }

  uint64_t GetLength() const override;
  ReadResult Read(uint64_t offset, std::span<uint8_t> buffer) override;

 private:
  std::unique_ptr<DataSource> source_;
  std::unique_ptr<Filter> filter_;
  bool done_ = false;
};

}  // namespace ipc
