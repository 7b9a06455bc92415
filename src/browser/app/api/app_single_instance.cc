// The app object's single-instance lock: one running instance per user-data directory, and the
// "second-instance" event that hands a later instance's arguments to the one holding the lock.

#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/scoped_allow_blocking.h"
#include "engine/base/task/task_runner.h"
#include "engine/content/browser/browser_thread.h"
#include "engine/ipc/cloneable_message.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/structured_clone.h"
#include "src/browser/app/api/app.h"
#include "src/browser/app/browser_application.h"
#include "src/runtime/path_keys.h"
#include "src/runtime/renderer_sandbox.h"

namespace api {

namespace {

constexpr char kSecondInstanceEvent[] = "second-instance";

}  // namespace

// Returns true when this process holds the lock. A repeated call while it is held returns at once,
// so the data passed to it is not looked at.
bool App::RequestSingleInstanceLock(binding::CallArguments* args) {
  if (process_singleton_) return true;
  browser::BrowserApplication* application = this->application();
  if (!application) return false;

  base::FilePath user_data_dir;
  base::PathService::Get(runtime::DIR_USER_DATA, &user_data_dir);
  {
    // Creating the directory touches the disk on a thread where blocking is normally refused. The
    // permission lasts only for this block, and the directory has to come before the singleton
    // that works in it.
    base::ScopedAllowBlocking allow_blocking;
    base::CreateDirectory(user_data_dir);
  }

  // Data that cannot be cloned is left out; the request goes on without it.
  ipc::CloneableMessage additional_data;
  if (args->Length() > 0) {
    // The TryCatch swallows an exception raised while the value is serialized, so the caller does
    // not see it. The message is then replaced by a fresh one, so that nothing half-written is
    // sent.
    v8::TryCatch try_catch(args->isolate());
    v8::Local<v8::Value> value;
    args->GetNext(&value);
    if (!binding::SerializeValue(args->isolate(), value, &additional_data)) additional_data = ipc::CloneableMessage();
  }

  // Unretained is enough for the callback because the singleton is a member owned by this object
  // and is destroyed with it.
  process_singleton_ = std::make_unique<content::ProcessSingleton>(
      application->GetName(), user_data_dir, additional_data.encoded_message,
      runtime::IsRendererSandboxed(*base::CommandLine::ForCurrentProcess()),
      base::BindRepeating(&App::NotifySecondInstance, base::Unretained(this)));
  content::ProcessSingleton::NotifyResult result;
  {
    base::ScopedAllowBlocking allow_blocking;
    result = process_singleton_->NotifyOtherProcessOrCreate();
  }
  // Only PROCESS_NONE means that no other instance was found and the lock is ours. With any other
  // result the singleton is dropped, so that a non-null member keeps meaning "lock held" for the
  // test at the top.
  if (result != content::ProcessSingleton::PROCESS_NONE) {
    process_singleton_.reset();
    return false;
  }
  // Watching for later instances needs the IO thread. When the lock is requested before that
  // thread exists, the flag records that watching still has to begin.
  if (content::BrowserThread::IsThreadInitialized(content::BrowserThread::IO)) {
    process_singleton_->StartWatching();
  } else {
    watch_lock_when_ready_ = true;
  }
  return true;
}

// Cleanup must run while the object still exists. The reset afterwards lets
// RequestSingleInstanceLock try again from the start.
void App::ReleaseSingleInstanceLock() {
  if (!process_singleton_) return;
  process_singleton_->Cleanup();
  process_singleton_.reset();
}

// Called by the singleton when a later instance reports in. False refuses the message, which
// happens when there is no application or it is shutting down; true says it was accepted, even if
// the event is still to come.
bool App::NotifySecondInstance(const base::CommandLine::StringVector& argv, const base::FilePath& working_directory,
                               std::span<const uint8_t> additional_data) {
  browser::BrowserApplication* application = this->application();
  if (!application || application->IsShutdown()) return false;
  // The span is only a view of the caller's bytes, so they are copied before a task can outlive
  // this call.
  std::vector<uint8_t> data(additional_data.begin(), additional_data.end());
  if (application->IsReady()) {
    OnSecondInstance(argv, working_directory, data);
  } else {
    // Before readiness the event is put off to a later task. The weak pointer makes that task do
    // nothing if this object is gone by then.
    base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostTask(
        base::BindOnce(&App::OnSecondInstance, weak_factory_.GetWeakPtr(), argv, working_directory, std::move(data)));
  }
  return true;
}

void App::OnSecondInstance(const base::CommandLine::StringVector& argv, const base::FilePath& working_directory,
                           const std::vector<uint8_t>& additional_data) {
  // Without a wrapper context there is no script side to receive the event. Otherwise the context
  // must be entered here, since the call comes from native code.
  if (wrapper_context_.IsEmpty()) return;
  v8::HandleScope handle_scope(isolate_);
  v8::Context::Scope context_scope(wrapper_context_.Get(isolate_));
  v8::Local<v8::Value> data = binding::DeserializeValue(isolate_, additional_data);
  Emit(kSecondInstanceEvent, argv, working_directory, data);
}

}  // namespace api
