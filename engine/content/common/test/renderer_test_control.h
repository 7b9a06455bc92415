#pragma once

// The test builds' window into a renderer child: the main process binds it by name on the renderer's channel
// (as often as it likes) and reads or drives what no page can show it.
//
//   Eval      runs a source in one world of a frame; a promise is waited for. (true, JSON of the value; "" for
//             undefined, functions and symbols) or (false, the error's text).
//   Dump      the renderer's state as JSON text: "frames" (pre-order under each top frame: ids, links, name, URL,
//             origin, settings, the worlds that have a context), "worldSettings" (the isolated worlds' settings
//             by world id), "log" (every frame observer notice so far, in order, with its frame and world); later
//             controls add keys of their own.
//   Crash     ends the renderer as a crash does (by SIGSEGV).
//   Forge     makes the renderer send one notice of RendererHost as it stands, unchecked: the notice by its
//             method name, the routing id it names, and a text for its one further argument (a URL, a title).
//   PickFile  stands for a file the user picked (renderers have no file dialog): a file object of the path, put
//             under a global name in one world of a frame; answers whether it was put there.
//
// Test builds only.

#include <cstdint>
#include <string>

#include "engine/base/functional/callback.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"

namespace content {

class RendererTestControl {
 public:
  class Proxy;
  static constexpr char kName[] = "kestrane.content.RendererTestControl";
  virtual ~RendererTestControl() = default;

  virtual void Eval(int32_t routing_id, int32_t world_id, std::u16string source,
                    base::OnceCallback<void(bool, std::string)> reply) = 0;
  virtual void Dump(base::OnceCallback<void(std::string)> reply) = 0;
  virtual void Crash() = 0;
  virtual void Forge(std::string notice, int32_t routing_id, std::string argument) = 0;
  virtual void PickFile(int32_t routing_id, int32_t world_id, std::string global_name, std::string path,
                        base::OnceCallback<void(bool)> reply) = 0;

  using Methods = ipc::MethodList<&RendererTestControl::Eval, &RendererTestControl::Dump, &RendererTestControl::Crash,
                                  &RendererTestControl::Forge, &RendererTestControl::PickFile>;
};

class RendererTestControl::Proxy : public ipc::InterfaceProxy<RendererTestControl> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void Eval(int32_t routing_id, int32_t world_id, std::u16string source,
            base::OnceCallback<void(bool, std::string)> reply) override {
    Post(&RendererTestControl::Eval, routing_id, world_id, std::move(source), std::move(reply));
  }
  void Dump(base::OnceCallback<void(std::string)> reply) override {
    Post(&RendererTestControl::Dump, std::move(reply));
  }
  void Crash() override { Post(&RendererTestControl::Crash); }
  void Forge(std::string notice, int32_t routing_id, std::string argument) override {
    Post(&RendererTestControl::Forge, std::move(notice), routing_id, std::move(argument));
  }
  void PickFile(int32_t routing_id, int32_t world_id, std::string global_name, std::string path,
                base::OnceCallback<void(bool)> reply) override {
    Post(&RendererTestControl::PickFile, routing_id, world_id, std::move(global_name), std::move(path),
         std::move(reply));
  }
};

}  // namespace content
