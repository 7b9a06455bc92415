/*
 * Runs the application's life cycle as a small state machine over the ready, quitting, exiting and
 * shutdown flags. Quit and Exit both set flags and then have the window list close its windows;
 * the list's callback reads the flags to choose between asking the will-quit observers, shutting
 * down directly and merely reporting that no window is left. Each path that ends the main loop
 * meets in Shutdown, which posts the quit closure. Start-up notifications are passed on to the
 * observers, and the ready promise is created only when first asked for.
 */
#include "src/browser/app/browser_application.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/scoped_allow_blocking.h"
#include "engine/base/task/task_runner.h"
#include "src/archive/shared_archive.h"
#include "src/binding/call_arguments.h"
#include "src/binding/promise.h"
#include "src/browser/window/open_window_list.h"
#include "src/browser/window/platform_window.h"
#include "src/runtime/application_identity.h"
#include "src/runtime/application_readiness.h"
#include "src/runtime/application_shutdown.h"
#include "src/runtime/path_keys.h"

namespace browser {
namespace {

// Set by the constructor and cleared last by the destructor. The runtime's state queries are plain
// functions without an object argument, so they reach the application through it.
BrowserApplication* g_browser_application = nullptr;

// Ends the process with `code` before the main loop exists. exit() would run the static destructors and
// at-exit handlers while the script runtime's platform threads and the engine's threads still run on objects
// those destructors tear down; nothing needs to be cleaned up this early, so only the buffered output is
// written out before the process leaves.
[[noreturn]] void EndProcessNow(int code) {
  // Done by hand because _Exit runs no destructors or at-exit handlers that could delete the
  // copies.
  archive::DeleteTemporaryCopiesOfSharedArchives();
  std::fflush(nullptr);
  std::_Exit(code);
}

bool IsApplicationReady() { return g_browser_application && g_browser_application->IsReady(); }
bool HasApplicationShutDown() { return g_browser_application && g_browser_application->IsShutdown(); }

// Posting lets the caller's stack unwind first; the closure runs as a later task of this thread.
void PostToCurrentThread(base::OnceClosure closure) {
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostTask(std::move(closure));
}

}  // namespace

BrowserApplication::BrowserApplication(OpenWindowList* window_list) : window_list_(window_list) {
  DCHECK_ON_MAIN_THREAD();
  CHECK(!g_browser_application) << "one application object per process";
  g_browser_application = this;
  window_list_->AddObserver(this);
  runtime::SetApplicationReadyQuery(&IsApplicationReady);
  runtime::SetApplicationShutDownQuery(&HasApplicationShutDown);
}

BrowserApplication::~BrowserApplication() {
  DCHECK_ON_MAIN_THREAD();
  runtime::SetApplicationShutDownQuery(nullptr);
  runtime::SetApplicationReadyQuery(nullptr);
  // The list outlives this object and would otherwise keep calling a destroyed observer.
  window_list_->RemoveObserver(this);
  ready_promise_.reset();
  quit_closure_.Reset();
  observers_.Clear();
  g_browser_application = nullptr;
}

BrowserApplication* BrowserApplication::Get() { return g_browser_application; }

void BrowserApplication::Quit() {
  if (quitting_) return;
  quitting_ = NotifyBeforeQuit();
  if (!quitting_) return;
  // With no window open, no removal would ever trigger OnAllWindowsClosed, so the will-quit step
  // is run from here.
  if (window_list_->IsEmpty()) {
    NotifyAndShutdown();
  } else {
    // Continues in OnAllWindowsClosed when the last window has gone, or stops in OnWindowCloseCancelled.
    window_list_->CloseAllWindows();
  }
}

void BrowserApplication::Exit(binding::CallArguments* args) {
  int code = 0;
  v8::Local<v8::Value> value = args->PeekNext();
  if (!value.IsEmpty() && value->IsNumber()) {
    // The conversion truncates toward zero, so 3.7 exits with 3; NaN gives 0.
    code = value->Int32Value(args->isolate()->GetCurrentContext()).FromMaybe(0);
  }
  Exit(code);
}

void BrowserApplication::Exit(int code) {
  const bool code_taken = exit_code_slot_ && exit_code_slot_->SetExitCode(code);
  // Without a main loop there is nothing to end gracefully: no observer hears of it, no window is closed.
  if (!code_taken) EndProcessNow(code);

  // Both flags are set before any window goes, because OnAllWindowsClosed reads them to skip the
  // will-quit observers.
  quitting_ = true;
  exiting_ = true;
  if (window_list_->IsEmpty()) {
    Shutdown();
  } else {
    // The last window's removal reaches OnAllWindowsClosed, which shuts down.
    window_list_->DestroyAllWindows();
  }
}

void BrowserApplication::Shutdown() {
  if (shutdown_) return;
  // Set before the observers run, so a call back into Shutdown from OnQuit returns at once and
  // nobody is told twice.
  shutdown_ = true;
  quitting_ = true;
  for (BrowserApplicationObserver& observer : observers_) observer.OnQuit();
  // Without a closure yet, nothing is posted here; SetMainLoopQuitClosure sees shutdown_ and posts
  // the closure when it arrives.
  if (quit_closure_) PostToCurrentThread(std::move(quit_closure_));
}

bool BrowserApplication::NotifyBeforeQuit() {
  bool prevent_default = false;
  // A veto does not end the loop: the observers share one flag, and the remaining ones are still
  // told.
  for (BrowserApplicationObserver& observer : observers_) observer.OnBeforeQuit(&prevent_default);
  return !prevent_default;
}

void BrowserApplication::NotifyAndShutdown() {
  if (shutdown_) return;
  bool prevent_default = false;
  for (BrowserApplicationObserver& observer : observers_) observer.OnWillQuit(&prevent_default);
  if (prevent_default) {
    // Clearing the flag lets a later Quit start over from the before-quit step; left set, it would
    // make Quit return at once.
    quitting_ = false;
    return;
  }
  Shutdown();
}

void BrowserApplication::FocusFirstWindow() {
  for (PlatformWindow* window : window_list_->GetWindows()) {
    if (window->IsVisible()) {
      window->Focus(true);
      return;
    }
  }
}

std::string BrowserApplication::GetName() const { return runtime::GetApplicationName(); }

void BrowserApplication::SetName(const std::string& name) {
  DCHECK_ON_MAIN_THREAD();
  // The override is returned by reference, so this assignment changes the stored text that later
  // name lookups use.
  runtime::GetApplicationNameOverride() = name;
}

std::string BrowserApplication::GetVersion() const { return runtime::GetApplicationVersion(); }

void BrowserApplication::SetVersion(const std::string& version) {
  DCHECK_ON_MAIN_THREAD();
  runtime::GetApplicationVersionOverride() = version;
}

void BrowserApplication::NotifyBeforeCreateThreads() {
  for (BrowserApplicationObserver& observer : observers_) observer.OnBeforeCreateThreads();
}

void BrowserApplication::NotifyWillFinishLaunching() {
  for (BrowserApplicationObserver& observer : observers_) observer.OnWillFinishLaunching();
}

void BrowserApplication::DidFinishLaunching(base::Value::Dict launch_info) {
  {
    // The application's first start creates its user-data directory; that small write may block.
    base::ScopedAllowBlocking allow_blocking;
    base::FilePath user_data;
    // A directory that cannot be created does not keep the application from becoming ready.
    if (base::PathService::Get(runtime::DIR_USER_DATA, &user_data)) base::CreateDirectory(user_data);
  }
  // Set before the promise resolves and the observers run, so that code reached from either
  // already finds IsReady() true.
  ready_ = true;
  if (ready_promise_) ready_promise_->Resolve();
  // A Dict can only be moved, not copied, so each observer gets a clone of its own.
  for (BrowserApplicationObserver& observer : observers_) observer.OnFinishedLaunching(launch_info.Clone());
}

void BrowserApplication::NotifyBeforeMainLoopRun() {
  for (BrowserApplicationObserver& observer : observers_) observer.OnBeforeMainLoopRun();
}

void BrowserApplication::SetMainLoopQuitClosure(base::OnceClosure quit_closure) {
  // Shutdown can come before the main loop has handed over its closure. Posting it now ends the
  // loop soon after it starts; storing it would leave the loop running, as Shutdown acts only
  // once.
  if (shutdown_) {
    PostToCurrentThread(std::move(quit_closure));
  } else {
    quit_closure_ = std::move(quit_closure);
  }
}

void BrowserApplication::NotifyAccessibilitySupportChanged() {
  for (BrowserApplicationObserver& observer : observers_) observer.OnAccessibilitySupportChanged();
}

v8::Local<v8::Promise> BrowserApplication::WhenReady(v8::Isolate* isolate) {
  if (!ready_promise_) {
    ready_promise_ = std::make_unique<binding::Promise<void>>(isolate);
    // The application object outlives the script environment.
    ready_promise_isolate_data_ = gin::PerIsolateData::From(isolate);
    if (ready_promise_isolate_data_) ready_promise_isolate_data_->AddDisposeObserver(this);
    // If the first call comes after DidFinishLaunching, that method found no promise to resolve,
    // so it is resolved here. If it comes earlier, the promise stays pending until then.
    if (ready_) ready_promise_->Resolve();
  }
  return ready_promise_->GetHandle();
}

void BrowserApplication::AddObserver(BrowserApplicationObserver* observer) { observers_.AddObserver(observer); }

void BrowserApplication::RemoveObserver(BrowserApplicationObserver* observer) { observers_.RemoveObserver(observer); }

// Reached only after WhenReady registered this observer, so the data pointer is set. The promise
// holds a handle into the isolate and has to be released while the isolate still exists.
void BrowserApplication::OnIsolateWillBeDisposed() {
  ready_promise_isolate_data_->RemoveDisposeObserver(this);
  ready_promise_isolate_data_ = nullptr;
  ready_promise_.reset();
}

// One window's refusal calls off the whole quit. If the remaining windows close later, that counts
// as ordinary closing, and the next Quit asks the before-quit observers again.
void BrowserApplication::OnWindowCloseCancelled(PlatformWindow* window) { quitting_ = false; }

void BrowserApplication::OnAllWindowsClosed() {
  // Exit sets quitting_ as well, so exiting_ has to be tested first; in the other order a
  // will-quit observer could veto an exit with a code.
  if (exiting_) {
    Shutdown();
  } else if (quitting_) {
    NotifyAndShutdown();
  } else {
    // No quit is under way, so the application keeps running unless an observer reacts by ending
    // it.
    for (BrowserApplicationObserver& observer : observers_) observer.OnAllWindowsClosed();
  }
}

}  // namespace browser
