#include "src/binding/isolate_record.h"

#include <mutex>
#include <unordered_map>

#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"

namespace binding {

namespace {

// Isolates may live on different threads; each record is used only on its own isolate's thread, but the
// table that finds them is shared.
struct RecordTable {
  std::mutex lock;
  std::unordered_map<v8::Isolate*, IsolateRecord*> records;
};

RecordTable& Records() {
  static base::NoDestructor<RecordTable> table;
  return *table;
}

}  // namespace

IsolateRecord* IsolateRecord::From(v8::Isolate* isolate) {
  RecordTable& table = Records();
  {
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.records.find(isolate);
    if (found != table.records.end()) return found->second;
  }
  gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
  CHECK(data) << "the isolate has no gin::PerIsolateData";
  CHECK(!data->disposing()) << "binding state made while its isolate is being torn down";
  auto* record = new IsolateRecord(isolate);
  data->AddDisposeObserver(record);
  std::lock_guard<std::mutex> hold(table.lock);
  table.records.emplace(isolate, record);
  return record;
}

IsolateRecord::IsolateRecord(v8::Isolate* isolate) : isolate_(isolate) {}

IsolateRecord::~IsolateRecord() {
  RecordTable& table = Records();
  std::lock_guard<std::mutex> hold(table.lock);
  table.records.erase(isolate_);
}

// Gone before the isolate is: a later isolate at the same address must not find this record.
void IsolateRecord::OnIsolateWillBeDisposed() {
  event_emitter_prototype_.Reset();
  delete this;
}

void IsolateRecord::OnIsolateDisposed() { delete this; }

}  // namespace binding
