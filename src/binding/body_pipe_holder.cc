/*
 * Parks the getter of an upload body behind a script object and later drains it into one Buffer.
 * Create wraps a new holder and enters it by id in the registry of its isolate, which From
 * searches. ReadAll moves the getter into a Reader, which has it write into a data pipe, collects
 * the announced number of bytes and settles the promise. Holder and Reader share nothing after
 * that, so a read goes on even when the holder is collected.
 */
#include "src/binding/body_pipe_holder.h"

#include <node_buffer.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/task/main_thread.h"
#include "engine/gin/per_isolate_data.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/data_pipe_watcher.h"
#include "engine/ipc/remote.h"
#include "src/binding/locker.h"
#include "src/binding/promise.h"

namespace binding {

namespace {

// Caps one read at 4294967295 bytes, so the cast to size_t in OnPipeReadable loses nothing where
// size_t has 32 bits.
constexpr uint64_t kLargestRead = 0xFFFFFFFFu;

std::string NextId() {
  // One counter serves all isolates; it is incremented before use, so the first id is "1".
  static std::atomic<uint32_t> counter{0};
  return std::to_string(++counter);
}

// The holders of one isolate by id, their script objects held weakly. It lives until the isolate ends.
class HolderRegistry final : public gin::PerIsolateData::DisposeObserver {
 public:
  // Null when the isolate is being torn down.
  static HolderRegistry* For(v8::Isolate* isolate, bool create) {
    auto& registries = Registries();
    auto found = registries.find(isolate);
    if (found != registries.end()) return found->second;
    gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
    // Lookups pass create as false and so never leave an empty registry behind.
    if (!create || !data || data->disposing()) return nullptr;
    auto* registry = new HolderRegistry(isolate);
    data->AddDisposeObserver(registry);
    registries[isolate] = registry;
    return registry;
  }

  void Add(const std::string& id, v8::Local<v8::Object> object) {
    auto entry = std::make_unique<Entry>();
    entry->registry = this;
    entry->id = id;
    entry->object.Reset(isolate_, object);
    // The raw pointer stays good after the move into the map, because the Entry itself does not
    // move. Erasing the Entry destroys its Global, which also cancels the callback.
    entry->object.SetWeak(entry.get(), &OnCollected, v8::WeakCallbackType::kParameter);
    entries_[id] = std::move(entry);
  }

  v8::Local<v8::Object> Find(std::string_view id) const {
    auto found = entries_.find(std::string(id));
    if (found == entries_.end() || found->second->object.IsEmpty()) return {};
    return found->second->object.Get(isolate_);
  }

  // gin::PerIsolateData::DisposeObserver:
  void OnIsolateWillBeDisposed() override {
    // The handles must go while the isolate still exists; the registry itself is deleted in the
    // later OnIsolateDisposed step.
    entries_.clear();
    // A later isolate at the same address must not find this registry.
    Registries().erase(isolate_);
  }
  void OnIsolateDisposed() override { delete this; }

 private:
  struct Entry {
    HolderRegistry* registry;
    std::string id;
    v8::Global<v8::Object> object;
  };

  explicit HolderRegistry(v8::Isolate* isolate) : isolate_(isolate) {}
  ~HolderRegistry() override = default;

  static std::unordered_map<v8::Isolate*, HolderRegistry*>& Registries() {
    // Allocated once and not destroyed at exit, so static destruction order does not matter.
    static auto* registries = new std::unordered_map<v8::Isolate*, HolderRegistry*>();
    return *registries;
  }

  static void OnCollected(const v8::WeakCallbackInfo<Entry>& info) {
    Entry* entry = info.GetParameter();
    // V8 requires a weak callback to reset its handle before it returns.
    entry->object.Reset();
    // This destroys the Entry, so nothing may touch it afterwards.
    entry->registry->entries_.erase(entry->id);
  }

  v8::Isolate* const isolate_;
  std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;
};

}  // namespace

// One read of the whole body: owns itself from ReadAll until the promise settles.
class BodyPipeHolder::Reader {
 public:
  Reader(v8::Isolate* isolate, Promise<v8::Local<v8::Value>> promise, ipc::PendingRemote<net::DataPipeGetter> getter)
      : isolate_(isolate), promise_(std::move(promise)), getter_(std::move(getter)) {}

  void Start() {
    ipc::DataPipeProducerHandle producer;
    // Fail deletes the reader, so every call of it has to be the last thing a method does.
    if (ipc::CreateDataPipe(nullptr, producer, consumer_) != ipc::Result::kOk) return Fail();
    getter_.set_disconnect_handler(base::BindOnce(&Reader::OnGetterGone, weak_factory_.GetWeakPtr()));
    getter_->Read(std::move(producer), base::BindOnce(&Reader::OnReadStarted, weak_factory_.GetWeakPtr()));
  }

 private:
  void OnReadStarted(int32_t status, uint64_t size) {
    started_ = true;
    if (status != 0 || size > std::vector<uint8_t>().max_size()) return Fail();
    // Sized once, up front: the reads fill it in place at offset_, and offset_ + remaining_ stays
    // equal to the announced size.
    buffer_.resize(size);
    remaining_ = size;
    // All of an empty body has arrived already.
    if (remaining_ == 0) return Succeed();
    watcher_.Watch(&consumer_, base::BindRepeating(&Reader::OnPipeReadable, weak_factory_.GetWeakPtr()));
    watcher_.Arm();
  }

  void OnPipeReadable() {
    // Never asks for more than is still due. With 5000000000 bytes remaining the first read asks
    // for 4294967295; if it gets them all, the next asks for 705032705.
    size_t wanted = static_cast<size_t>(std::min(remaining_, kLargestRead));
    size_t count = 0;
    ipc::Result result = consumer_.ReadData(std::span<uint8_t>(buffer_.data() + offset_, wanted), &count);
    if (result == ipc::Result::kShouldWait) return watcher_.Arm();
    // A pipe closed by its writer ends here too; as remaining_ is not 0 at this point, the body is
    // incomplete.
    if (result != ipc::Result::kOk) return Fail();
    offset_ += count;
    remaining_ -= count;
    if (remaining_ == 0) return Succeed();
    watcher_.Arm();
  }

  // Before the read started, a getter that goes away will never answer.
  void OnGetterGone() {
    // Once the read has started the pipe alone decides the outcome, so losing the getter is no
    // failure then.
    if (!started_) Fail();
  }

  void Succeed() {
    // This runs from a pipe or getter callback rather than a script call, so the lock, handle
    // scope and context are entered here.
    Locker locker(isolate_);
    v8::HandleScope scope(isolate_);
    v8::Context::Scope context_scope(promise_.GetContext());
    v8::Local<v8::Object> bytes;
    // The Buffer gets its own copy of the bytes, as buffer_ dies with the reader.
    if (!node::Buffer::Copy(isolate_, reinterpret_cast<const char*>(buffer_.data()), buffer_.size()).ToLocal(&bytes)) {
      return Fail();
    }
    promise_.Resolve(bytes);
    delete this;
  }

  void Fail() {
    Locker locker(isolate_);
    v8::HandleScope scope(isolate_);
    promise_.RejectWithErrorMessage(kReadFailedMessage);
    delete this;
  }

  v8::Isolate* const isolate_;
  Promise<v8::Local<v8::Value>> promise_;
  ipc::Remote<net::DataPipeGetter> getter_;
  ipc::DataPipeConsumerHandle consumer_;
  // Declared after consumer_ and so destroyed before the pipe end it watches.
  ipc::DataPipeWatcher watcher_;
  std::vector<uint8_t> buffer_;
  uint64_t offset_ = 0;
  uint64_t remaining_ = 0;
  bool started_ = false;
  // Last member, hence destroyed first: callbacks still bound to the reader turn into no-ops once
  // it deletes itself.
  base::WeakPtrFactory<Reader> weak_factory_{this};
};

BodyPipeHolder::BodyPipeHolder(ipc::PendingRemote<net::DataPipeGetter> getter)
    : id_(NextId()), getter_(std::move(getter)) {}

BodyPipeHolder::~BodyPipeHolder() = default;

v8::Local<v8::Object> BodyPipeHolder::Create(v8::Isolate* isolate, ipc::PendingRemote<net::DataPipeGetter> getter) {
  DCHECK_ON_MAIN_THREAD();
  auto* holder = new BodyPipeHolder(std::move(getter));
  v8::Local<v8::Object> wrapper;
  if (!holder->GetWrapper(isolate).ToLocal(&wrapper)) {
    // Without a wrapper nothing else owns the holder.
    delete holder;
    return {};
  }
  // The wrapper exists, so the isolate is not being torn down.
  HolderRegistry::For(isolate, /*create=*/true)->Add(holder->id(), wrapper);
  return wrapper;
}

// The pointer is not owned by the caller and is good only while the script object lives; nothing
// here keeps that object alive after the return.
BodyPipeHolder* BodyPipeHolder::From(v8::Isolate* isolate, std::string_view id) {
  HolderRegistry* registry = HolderRegistry::For(isolate, /*create=*/false);
  if (!registry) return nullptr;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> object = registry->Find(id);
  BodyPipeHolder* holder = nullptr;
  if (object.IsEmpty() || !gin::ConvertFromV8(isolate, object, &holder)) return nullptr;
  return holder;
}

v8::Local<v8::Promise> BodyPipeHolder::ReadAll(v8::Isolate* isolate) {
  Promise<v8::Local<v8::Value>> promise(isolate);
  // Taken before the promise moves into the reader, which may settle it and delete itself within
  // Start().
  v8::Local<v8::Promise> handle = promise.GetHandle();
  // Invalid either from the start or because an earlier ReadAll moved the getter out.
  if (!getter_.is_valid()) {
    promise.RejectWithErrorMessage(kReadFailedMessage);
    return handle;
  }
  // The reader owns itself until it settles the promise.
  (new Reader(isolate, std::move(promise), std::move(getter_)))->Start();
  return handle;
}

}  // namespace binding
