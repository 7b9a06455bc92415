#pragma once

// The body of a request: its elements in order. An element is raw bytes, a range of a file, a data pipe
// (through its getter) or a chunked data pipe. Shared by reference; the pipe getters are handed out once
// (Take...Getter), since each is one end of a pipe.

#include <cstdint>
#include <limits>
#include <variant>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/time.h"
#include "engine/ipc/pending_remote.h"
#include "engine/net/chunked_data_pipe_getter.h"
#include "engine/net/data_pipe_getter.h"

namespace net {

class DataElement {
 public:
  enum class Kind { kBytes, kFile, kDataPipe, kChunkedDataPipe };

  struct Bytes {
    std::vector<uint8_t> bytes;
  };
  struct File {
    // A length of kToEndOfFile reads from the offset to the end.
    static constexpr uint64_t kToEndOfFile = std::numeric_limits<uint64_t>::max();
    base::FilePath path;
    uint64_t offset = 0;
    uint64_t length = kToEndOfFile;
    // The null time when the file's age is not checked.
    base::Time expected_modification_time;
  };
  struct DataPipe {
    ipc::PendingRemote<DataPipeGetter> getter;
  };
  struct ChunkedDataPipe {
    ipc::PendingRemote<ChunkedDataPipeGetter> getter;
  };

  explicit DataElement(Bytes bytes) : data_(std::move(bytes)) {}
  explicit DataElement(File file) : data_(std::move(file)) {}
  explicit DataElement(DataPipe pipe) : data_(std::move(pipe)) {}
  explicit DataElement(ChunkedDataPipe pipe) : data_(std::move(pipe)) {}

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  // Each CHECKs the kind.
  const Bytes& bytes() const { return std::get<Bytes>(data_); }
  const File& file() const { return std::get<File>(data_); }
  // An invalid remote once taken.
  ipc::PendingRemote<DataPipeGetter> TakeDataPipeGetter() { return std::move(std::get<DataPipe>(data_).getter); }
  ipc::PendingRemote<ChunkedDataPipeGetter> TakeChunkedDataPipeGetter() {
    return std::move(std::get<ChunkedDataPipe>(data_).getter);
  }

 private:
  std::variant<Bytes, File, DataPipe, ChunkedDataPipe> data_;
};

class ResourceRequestBody : public base::RefCounted<ResourceRequestBody> {
 public:
  ResourceRequestBody() = default;

  void AppendBytes(std::vector<uint8_t> bytes) { elements_.emplace_back(DataElement::Bytes{std::move(bytes)}); }
  void AppendFileRange(base::FilePath path, uint64_t offset, uint64_t length, base::Time expected_modification_time) {
    elements_.emplace_back(DataElement::File{std::move(path), offset, length, expected_modification_time});
  }
  void AppendDataPipe(ipc::PendingRemote<DataPipeGetter> getter) {
    elements_.emplace_back(DataElement::DataPipe{std::move(getter)});
  }
  void AppendChunkedDataPipe(ipc::PendingRemote<ChunkedDataPipeGetter> getter) {
    elements_.emplace_back(DataElement::ChunkedDataPipe{std::move(getter)});
  }

  std::vector<DataElement>& elements() { return elements_; }
  const std::vector<DataElement>& elements() const { return elements_; }

 private:
  friend class base::RefCounted<ResourceRequestBody>;
  ~ResourceRequestBody() = default;

  std::vector<DataElement> elements_;
};

}  // namespace net
