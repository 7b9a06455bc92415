#include "src/renderer/api/spell_check_provider_holder.h"

#include <utility>

#include "engine/base/logging.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_tree.h"

namespace api {
namespace {

std::set<SpellCheckProviderHolder*>& Holders() {
  static std::set<SpellCheckProviderHolder*> holders;
  return holders;
}

// Sets `checker` (null: none) as the text-check client of every frame of the process whose top frame is
// `target`, then as `target`'s spelling panel client.
void InstallTextCheckClient(text_check::ScriptTextChecker* checker, web::Frame& target) {
  for (web::Frame* top : target.tree().TopFrames()) {
    for (web::Frame* frame = top; frame; frame = web::NextFrameInPreOrder(frame, top)) {
      if (frame->top() == &target) frame->set_text_check_client(checker);
    }
  }
  target.set_spell_check_panel_client(checker);
}

}  // namespace

class SpellCheckProviderHolder::ContextWatcher : public web::FrameObserver {
 public:
  ContextWatcher(SpellCheckProviderHolder& holder, web::Frame& frame) : holder_(holder), frame_(&frame) {
    frame_->AddObserver(this);
  }
  ~ContextWatcher() override {
    if (frame_) frame_->RemoveObserver(this);
  }

  void WillReleaseScriptContext(v8::Local<v8::Context> context, int world_id) override {
    holder_.WillReleaseScriptContext(context, world_id);
  }
  // The frame's contexts were released before, so the holder is gone unless its checker was made elsewhere.
  void OnFrameDestroyed() override {
    frame_->RemoveObserver(this);
    frame_ = nullptr;
  }

 private:
  SpellCheckProviderHolder& holder_;
  web::Frame* frame_;
};

SpellCheckProviderHolder::SpellCheckProviderHolder(web::Frame& frame, web::Frame* context_frame,
                                                   std::unique_ptr<text_check::ScriptTextChecker> checker)
    : frame_(frame), checker_(std::move(checker)) {
  Holders().insert(this);
  frame_.AddObserver(this);
  if (context_frame && context_frame != &frame)
    context_watcher_ = std::make_unique<ContextWatcher>(*this, *context_frame);
}

SpellCheckProviderHolder::~SpellCheckProviderHolder() {
  frame_.RemoveObserver(this);
  Holders().erase(this);
}

// static
SpellCheckProviderHolder* SpellCheckProviderHolder::Install(web::Frame& frame, web::Frame* context_frame,
                                                            std::unique_ptr<text_check::ScriptTextChecker> checker) {
  CHECK(!ForFrame(frame)) << "a frame has one spell-check provider at a time";
  InstallTextCheckClient(checker.get(), frame);
  return new SpellCheckProviderHolder(frame, context_frame, std::move(checker));
}

// static
SpellCheckProviderHolder* SpellCheckProviderHolder::ForFrame(const web::Frame& frame) {
  for (SpellCheckProviderHolder* holder : Holders()) {
    if (&holder->frame_ == &frame) return holder;
  }
  return nullptr;
}

// static
const std::set<SpellCheckProviderHolder*>& SpellCheckProviderHolder::All() { return Holders(); }

void SpellCheckProviderHolder::Uninstall() {
  InstallTextCheckClient(nullptr, frame_);
  delete this;
}

void SpellCheckProviderHolder::WillReleaseScriptContext(v8::Local<v8::Context> context, int /*world_id*/) {
  if (checker_->MadeIn(context)) Uninstall();
}

void SpellCheckProviderHolder::OnFrameDestroyed() {
  // Its contexts were released first, so only a checker made in another frame's context is still here; the
  // frames it served were below this one and went before it.
  delete this;
}

}  // namespace api
