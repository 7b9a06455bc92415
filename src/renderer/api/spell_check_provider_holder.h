#pragma once

// The script spell-check provider of one frame: the holder owns the frame's text checker and keeps it installed
// as the engine's text-check client of every frame whose top frame is this frame, and as this frame's spelling
// panel client.
//
//   api::SpellCheckProviderHolder::Install(frame, std::make_unique<text_check::ScriptTextChecker>(...));
//   if (auto* holder = api::SpellCheckProviderHolder::ForFrame(frame)) holder->Uninstall();
//
// A frame has at most one holder. Every holder is in the process's set while it lives. It uninstalls itself
// when the context its checker was made in is released, in this frame or another (the checker holds that
// context's script objects), and deletes itself with its frame: the frames that had the checker as client went
// before their top frame.
//
// Renderer main thread only.

#include <v8.h>

#include <memory>
#include <set>

#include "engine/renderer/web/frame_observer.h"
#include "src/renderer/text_check/script_text_checker.h"

namespace web {
class Frame;
}

namespace api {

class SpellCheckProviderHolder : public web::FrameObserver {
 public:
  SpellCheckProviderHolder(const SpellCheckProviderHolder&) = delete;
  SpellCheckProviderHolder& operator=(const SpellCheckProviderHolder&) = delete;
  ~SpellCheckProviderHolder() override;

  // Makes `frame`'s holder over `checker` and installs the checker. The frame must have none. `context_frame` is
  // the frame of the context the checker was made in (null for none).
  static SpellCheckProviderHolder* Install(web::Frame& frame, web::Frame* context_frame,
                                           std::unique_ptr<text_check::ScriptTextChecker> checker);
  // The first holder, in address order, whose frame is `frame`; null when none.
  static SpellCheckProviderHolder* ForFrame(const web::Frame& frame);
  // Every holder that lives, in address order.
  static const std::set<SpellCheckProviderHolder*>& All();

  text_check::ScriptTextChecker* checker() const { return checker_.get(); }

  // Clears the clients the checker was installed as, then deletes the holder and its checker.
  void Uninstall();

  // web::FrameObserver:
  void WillReleaseScriptContext(v8::Local<v8::Context> context, int world_id) override;
  void OnFrameDestroyed() override;

 private:
  class ContextWatcher;
  SpellCheckProviderHolder(web::Frame& frame, web::Frame* context_frame,
                           std::unique_ptr<text_check::ScriptTextChecker> checker);

  web::Frame& frame_;
  std::unique_ptr<text_check::ScriptTextChecker> checker_;
  // Hears the release of the checker's context when another frame made it.
  std::unique_ptr<ContextWatcher> context_watcher_;
};

}  // namespace api
