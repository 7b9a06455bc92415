/*
 * Makes, finds and releases the V8 contexts of a frame, one map entry per world. Each context
 * carries a pointer to its owner and its world id in embedder data, which lets the static lookups
 * go from a bare context back to its entry; releasing wipes both, so a context that script still
 * holds resolves to nothing. Observers run in the middle of making and releasing and may re-enter
 * or delete the object, so a weak pointer is checked after every notice.
 */
#include "engine/renderer/web/frame_script_contexts.h"

#include <string>

#include "engine/base/logging.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/uncaught_exception.h"
#include "engine/renderer/web/window_global.h"

namespace web {
namespace {

// The count comes first because a slot that does not exist must not be read. Slot 5 needs at least
// 6 fields, which also covers the owner in slot 4. Detach writes undefined over the id, so a
// released context fails this test.
bool IsFrameContext(v8::Local<v8::Context> context) {
  return context->GetNumberOfEmbedderDataFields() > static_cast<uint32_t>(FrameScriptContexts::kWorldIdSlot) &&
         context->GetEmbedderData(FrameScriptContexts::kWorldIdSlot)->IsInt32();
}

}  // namespace

// `frame` may be null; contexts then get no security token, event loop or window members.
FrameScriptContexts::FrameScriptContexts(v8::Isolate* isolate, Frame* frame) : isolate_(isolate), frame_(frame) {
  CHECK(isolate_);
}

FrameScriptContexts::~FrameScriptContexts() {
  for (auto& [world_id, world] : contexts_) Detach(world);
}

void FrameScriptContexts::Detach(WorldContext& world) {
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Context> context = world.context.Get(isolate_);
  context->SetAlignedPointerInEmbedderData(kOwnerSlot, nullptr);
  context->SetEmbedderData(kWorldIdSlot, v8::Undefined(isolate_));
  world.event_loop.reset();
  world.wrappers.Detach(isolate_);
  // Their other ends hear that they went.
  world.ports.CloseAll();
}

v8::Local<v8::Context> FrameScriptContexts::ContextForWorld(int world_id) {
  CHECK_GE(world_id, 0) << "world ids are never negative";
  if (auto it = contexts_.find(world_id); it != contexts_.end()) return it->second.context.Get(isolate_);
  // Checked after the lookup, so observers can still reach existing contexts during a release.
  if (releasing_) return {};

  v8::EscapableHandleScope scope(isolate_);
  v8::Local<v8::Context> context = v8::Context::New(isolate_);
  context->SetAlignedPointerInEmbedderData(kOwnerSlot, this);
  context->SetEmbedderData(kWorldIdSlot, v8::Integer::New(isolate_, world_id));
  // Contexts of one world whose documents share an origin reach each other's globals (a frame's
  // contentWindow); any other pair keeps the engine's own refusal.
  if (frame_ && !frame_->origin().opaque()) {
    const std::string token = std::to_string(world_id) + " " + frame_->origin().Serialize();
    context->SetSecurityToken(v8::String::NewFromUtf8(isolate_, token.data(), v8::NewStringType::kInternalized,
                                                      static_cast<int>(token.size()))
                                  .ToLocalChecked());
  }
  // Entered before the notices, so that an observer asking for this world finds the entry instead
  // of making a second context.
  WorldContext& world = contexts_[world_id];
  world.context.Reset(isolate_, context);
  if (frame_) {
    world.event_loop = std::make_unique<ContextEventLoop>(context, &ReportUncaughtException, &frame_->begin_frames());
    InstallWindowGlobal(*frame_, context, world_id);
  }

  auto alive = weak_factory_.GetWeakPtr();
  for (ScriptContextObserver& observer : observers_) {
    observer.DidCreateScriptContext(context, world_id);
    if (!alive) return {};
  }
  // A separate loop, so that the creation notices are all out before the first installation
  // notice.
  for (ScriptContextObserver& observer : observers_) {
    observer.DidInstallConditionalFeatures(context, world_id);
    if (!alive) return {};
  }
  return scope.Escape(context);
}

v8::Local<v8::Context> FrameScriptContexts::ExistingContext(int world_id) const {
  auto it = contexts_.find(world_id);
  return it == contexts_.end() ? v8::Local<v8::Context>() : it->second.context.Get(isolate_);
}

std::vector<int> FrameScriptContexts::WorldIds() const {
  std::vector<int> ids;
  for (const auto& [world_id, world] : contexts_) ids.push_back(world_id);
  return ids;
}

v8::MaybeLocal<v8::Object> FrameScriptContexts::WrapperFor(int world_id, dom::Node& node) {
  v8::EscapableHandleScope scope(isolate_);
  v8::Local<v8::Context> context = ContextForWorld(world_id);
  // Empty also when a notice destroyed this object; returning here keeps its members from being
  // read.
  if (context.IsEmpty()) return {};
  // The creation notices may have released the contexts or ended this object.
  auto it = contexts_.find(world_id);
  if (it == contexts_.end()) return {};
  v8::Local<v8::Object> wrapper;
  if (!it->second.wrappers.WrapperFor(context, node).ToLocal(&wrapper)) return {};
  return scope.Escape(wrapper);
}

void FrameScriptContexts::ReleaseAll() {
  if (releasing_) return;
  // Stops a nested call, and keeps ContextForWorld from adding an entry to the map while it is
  // being walked.
  releasing_ = true;
  auto alive = weak_factory_.GetWeakPtr();
  // Ids are never negative, so the map's order is the release order: the main world, then ascending ids.
  for (auto& [world_id, world] : contexts_) {
    v8::HandleScope scope(isolate_);
    v8::Local<v8::Context> context = world.context.Get(isolate_);
    for (ScriptContextObserver& observer : observers_) {
      observer.WillReleaseScriptContext(context, world_id);
      if (!alive) return;
    }
  }
  // Detaching waits until the notices are done, so an observer hearing about one world can still
  // use the contexts and wrappers of the others.
  for (auto& [world_id, world] : contexts_) Detach(world);
  contexts_.clear();
  releasing_ = false;
}

FrameScriptContexts* FrameScriptContexts::FromContext(v8::Local<v8::Context> context) {
  if (!IsFrameContext(context)) return nullptr;
  return static_cast<FrameScriptContexts*>(context->GetAlignedPointerFromEmbedderData(kOwnerSlot));
}

FrameScriptContexts::WorldContext* FrameScriptContexts::WorldOf(v8::Local<v8::Context> context) {
  FrameScriptContexts* contexts = FromContext(context);
  if (!contexts) return nullptr;
  auto it = contexts->contexts_.find(WorldIdOf(context));
  // A matching id is not enough: the entry must hold this very context.
  if (it == contexts->contexts_.end() || it->second.context.Get(contexts->isolate_) != context) return nullptr;
  return &it->second;
}

ContextMessagePorts* FrameScriptContexts::PortsOf(v8::Local<v8::Context> context) {
  WorldContext* world = WorldOf(context);
  return world ? &world->ports : nullptr;
}

NodeWrapperTable* FrameScriptContexts::WrappersOf(v8::Local<v8::Context> context) {
  WorldContext* world = WorldOf(context);
  return world ? &world->wrappers : nullptr;
}

int FrameScriptContexts::WorldIdOf(v8::Local<v8::Context> context) {
  // -1 cannot be a real id, as ContextForWorld refuses negative ones.
  if (!IsFrameContext(context)) return -1;
  return context->GetEmbedderData(kWorldIdSlot).As<v8::Int32>()->Value();
}

}  // namespace web
