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
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/data_pipe_watcher.h"
#include "engine/ipc/remote.h"
#include "src/binding/locker.h"
#include "src/binding/promise.h"

namespace binding {

namespace {

constexpr uint64_t kLargestRead = 0xFFFFFFFFu;

std::string NextId() {
  static std::atomic<uint32_t> counter{0};
  return std::to_string(++counter);
}

// The holders' script objects by id, held weakly.
struct Registration {
  std::string id;
  v8::Isolate* isolate;
  v8::Global<v8::Object> object;
};

std::unordered_map<std::string, std::unique_ptr<Registration>>& Registry() {
  static auto* registry = new std::unordered_map<std::string, std::unique_ptr<Registration>>();
  return *registry;
}

void OnHolderCollected(const v8::WeakCallbackInfo<Registration>& info) {
  Registration* registration = info.GetParameter();
  registration->object.Reset();
  Registry().erase(registration->id);
}

}  // namespace

// One read of the whole body: owns itself from ReadAll until the promise settles.
class BodyPipeHolder::Reader {
 public:
  Reader(v8::Isolate* isolate, Promise<v8::Local<v8::Value>> promise, ipc::PendingRemote<net::DataPipeGetter> getter)
      : isolate_(isolate), promise_(std::move(promise)), getter_(std::move(getter)) {}

  void Start() {
    ipc::DataPipeProducerHandle producer;
    if (ipc::CreateDataPipe(nullptr, producer, consumer_) != ipc::Result::kOk) return Fail();
    getter_.set_disconnect_handler(base::BindOnce(&Reader::OnGetterGone, weak_factory_.GetWeakPtr()));
    getter_->Read(std::move(producer), base::BindOnce(&Reader::OnReadStarted, weak_factory_.GetWeakPtr()));
  }

 private:
  void OnReadStarted(int32_t status, uint64_t size) {
    started_ = true;
    if (status != 0 || size > std::vector<uint8_t>().max_size()) return Fail();
    buffer_.resize(size);
    remaining_ = size;
    // All of an empty body has arrived already.
    if (remaining_ == 0) return Succeed();
    watcher_.Watch(&consumer_, base::BindRepeating(&Reader::OnPipeReadable, weak_factory_.GetWeakPtr()));
    watcher_.Arm();
  }

  void OnPipeReadable() {
    size_t wanted = static_cast<size_t>(std::min(remaining_, kLargestRead));
    size_t count = 0;
    ipc::Result result = consumer_.ReadData(std::span<uint8_t>(buffer_.data() + offset_, wanted), &count);
    if (result == ipc::Result::kShouldWait) return watcher_.Arm();
    if (result != ipc::Result::kOk) return Fail();
    offset_ += count;
    remaining_ -= count;
    if (remaining_ == 0) return Succeed();
    watcher_.Arm();
  }

  // Before the read started, a getter that goes away will never answer.
  void OnGetterGone() {
    if (!started_) Fail();
  }

  void Succeed() {
    Locker locker(isolate_);
    v8::HandleScope scope(isolate_);
    v8::Context::Scope context_scope(promise_.GetContext());
    v8::Local<v8::Object> bytes;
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
  ipc::DataPipeWatcher watcher_;
  std::vector<uint8_t> buffer_;
  uint64_t offset_ = 0;
  uint64_t remaining_ = 0;
  bool started_ = false;
  base::WeakPtrFactory<Reader> weak_factory_{this};
};

BodyPipeHolder::BodyPipeHolder(ipc::PendingRemote<net::DataPipeGetter> getter)
    : id_(NextId()), getter_(std::move(getter)) {}

BodyPipeHolder::~BodyPipeHolder() = default;

v8::Local<v8::Object> BodyPipeHolder::Create(v8::Isolate* isolate, ipc::PendingRemote<net::DataPipeGetter> getter) {
  auto* holder = new BodyPipeHolder(std::move(getter));
  v8::Local<v8::Object> wrapper;
  if (!holder->GetWrapper(isolate).ToLocal(&wrapper)) {
    delete holder;
    return {};
  }
  auto registration = std::make_unique<Registration>();
  registration->id = holder->id();
  registration->isolate = isolate;
  registration->object.Reset(isolate, wrapper);
  registration->object.SetWeak(registration.get(), &OnHolderCollected, v8::WeakCallbackType::kParameter);
  Registry()[holder->id()] = std::move(registration);
  return wrapper;
}

BodyPipeHolder* BodyPipeHolder::From(v8::Isolate* isolate, std::string_view id) {
  auto found = Registry().find(std::string(id));
  if (found == Registry().end() || found->second->isolate != isolate || found->second->object.IsEmpty()) {
    return nullptr;
  }
  v8::HandleScope scope(isolate);
  BodyPipeHolder* holder = nullptr;
  if (!gin::ConvertFromV8(isolate, found->second->object.Get(isolate), &holder)) return nullptr;
  return holder;
}

v8::Local<v8::Promise> BodyPipeHolder::ReadAll(v8::Isolate* isolate) {
  Promise<v8::Local<v8::Value>> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  if (!getter_.is_valid()) {
    promise.RejectWithErrorMessage(kReadFailedMessage);
    return handle;
  }
  // The reader owns itself until it settles the promise.
  (new Reader(isolate, std::move(promise), std::move(getter_)))->Start();
  return handle;
}

}  // namespace binding
