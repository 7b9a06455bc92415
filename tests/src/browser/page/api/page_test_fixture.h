#pragma once

// Pages as the main process makes them, in a test's process: the root object, the browser client, the UI
// thread, a script environment with the web-contents module as the global `webContents`, and stand-in
// renderers instead of renderer children. Scripts record the page's events in `events` (see RecordEvents).

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/browser_thread.h"
#include "engine/content/common/content_client.h"
#include "engine/net/file_url.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/exit_cleanup_registry.h"
#include "src/browser/browser_client.h"
#include "src/browser/browser_process_object.h"
#include "src/browser/page/api/web_contents_module.h"
#include "tests/support/binding_test_fixture.h"
#include "tests/support/page_test_harness.h"

namespace api {

class PageTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    base::ThreadPoolInstance::Create("PageTest");
    base::ThreadPoolInstance::Get()->Start({2});
    content::BrowserThread::SetTaskRunnerForThread(content::BrowserThread::UI, executor_.task_runner());
    content_client_.set_browser_client(&browser_client_);
    previous_client_ = content::SetContentClient(&content_client_);
    ASSERT_TRUE(pages_dir_.CreateUniqueTempDir());
    root_ = std::make_unique<browser::BrowserProcessObject>();
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    binding::SetEventEmitterPrototype(
        isolate(), Run("require('events').EventEmitter.prototype").ToLocalChecked().As<v8::Object>());
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeWebContentsModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("webContents", exports);
    // Every event of a page, with its values, as one line of `events`; ids and process ids as they are.
    Run(R"(
      globalThis.events = [];
      globalThis.record = (page) => {
        const emit = page.emit;
        page.emit = function (name, event, ...values) {
          events.push([name, ...values.map((v) => (typeof v === 'object' ? JSON.stringify(v) : String(v)))].join(' '));
          return emit.call(this, name, event, ...values);
        };
        return page;
      };
    )");
  }

  void TearDown() override {
    // Pages go with the environment, before the root object.
    binding::ExitCleanupRegistry::DoCleanup();
    BindingTest::TearDown();
    root_.reset();
    content::SetContentClient(previous_client_);
    content::BrowserThread::SetTaskRunnerForThread(content::BrowserThread::UI, nullptr);
    base::ThreadPoolInstance::Get()->Shutdown();
    base::ThreadPoolInstance::Destroy();
  }

  net::Url WriteDocument(const std::string& name, const std::string& html) {
    base::FilePath path = pages_dir_.GetPath().Append(name);
    EXPECT_TRUE(base::WriteFile(path, html));
    return net::FilePathToFileUrl(path);
  }

  // Loads `url` into the global `page` and runs until the page stopped loading.
  void LoadPage(const net::Url& url) {
    Run("globalThis.stopped = false; page.once('did-stop-loading', () => { stopped = true; });"
        "page._loadURL('" +
        url.spec() + "', {})");
    RunUntil("stopped");
  }

  // Runs the UI thread's tasks until `condition` (a script expression) holds. Pool threads read the documents,
  // so on a loaded machine the answer can take many idle turns: the bound is a generous time, not a turn count.
  void RunUntil(const std::string& condition) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!RunToBool(condition) && std::chrono::steady_clock::now() < give_up) {
      base::RunLoop().RunUntilIdle();
      RunPendingTasks();
      std::this_thread::yield();
    }
    EXPECT_TRUE(RunToBool(condition)) << condition;
  }

  base::SingleThreadTaskExecutor executor_;
  browser::BrowserClient browser_client_;
  content::ContentClient content_client_;
  content::ContentClient* previous_client_ = nullptr;
  std::unique_ptr<browser::BrowserProcessObject> root_;
  testing_support::StandInRenderers renderers_;
  base::ScopedTempDir pages_dir_;
};

}  // namespace api
