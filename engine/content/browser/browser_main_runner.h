#pragma once

// Runs the main process: the main thread's task executor (the UI thread), the worker pool (unless the
// process has one already; it shuts down after the main loop, before ThreadsDestroyed), the browser main
// parts' stages in their order (browser_main_parts.h), the IO thread between the thread stages, and the
// main loop.
// ContentMain runs it for the main process.

#include "engine/content/browser/content_browser_client.h"

namespace content {

class BrowserMainRunner {
 public:
  // `params` must outlive the runner.
  BrowserMainRunner(ContentBrowserClient* browser_client, const ContentMainParams& params);
  BrowserMainRunner(const BrowserMainRunner&) = delete;
  BrowserMainRunner& operator=(const BrowserMainRunner&) = delete;
  ~BrowserMainRunner();

  // The runner that is running now, null outside Run.
  static BrowserMainRunner* Get();

  // Runs everything to the end and returns the main process's exit code: the code of a stage that ended
  // start-up, else the result code, 0 unless SetResultCode changed it. Once per runner.
  int Run();

  // The code that Run returns once the main loop has ended. UI thread.
  void SetResultCode(int code);
  int result_code() const { return result_code_; }

 private:
  ContentBrowserClient* const browser_client_;
  const ContentMainParams& params_;
  int result_code_ = 0;
  bool ran_ = false;
};

}  // namespace content
