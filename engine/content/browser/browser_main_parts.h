#pragma once

// The embedder's stages of the main process. BrowserMainRunner calls them once each, in this order, on
// the main (UI) thread, whose task executor exists from before the parts are created:
//
//   PrepareEarlyInit          before early initialisation             a non-zero code ends start-up
//   CreateScriptEnvironment   after early initialisation
//   ToolkitReady              once the UI toolkit is initialised
//   PrepareThreads            before the engine's threads start       a non-zero code ends start-up
//                             -- the IO thread starts --
//   ThreadsCreated
//   PreMainLoopRun                                                    a non-zero code ends start-up
//   WillRunMainLoop(run_loop) the main loop is about to run; its quit closure ends it
//                             -- the main loop runs --
//   PostMainLoopRun
//                             -- the IO thread stops --
//   ThreadsDestroyed
//
// When a stage ends start-up, the stages after it do not run, except ThreadsDestroyed when the threads
// had been started; the parts are destroyed and the engine's main function returns the code.

namespace base {
class RunLoop;
}

namespace content {

class BrowserMainParts {
 public:
  BrowserMainParts() = default;
  BrowserMainParts(const BrowserMainParts&) = delete;
  BrowserMainParts& operator=(const BrowserMainParts&) = delete;
  virtual ~BrowserMainParts() = default;

  virtual int PrepareEarlyInit() { return 0; }
  virtual void CreateScriptEnvironment() {}
  virtual void ToolkitReady() {}
  virtual int PrepareThreads() { return 0; }
  virtual void ThreadsCreated() {}
  virtual int PreMainLoopRun() { return 0; }
  virtual void WillRunMainLoop(base::RunLoop& run_loop) {}
  virtual void PostMainLoopRun() {}
  virtual void ThreadsDestroyed() {}
};

}  // namespace content
