#pragma once

// The one script isolate of a renderer process: every frame and every world of the process uses it.
//
//   web::RendererIsolate isolate(platform, loop);   // on the render thread, after Node's initialisation
//   ... frames' contexts on isolate.isolate() ...
//
// Made by Node (so that a Node environment can later be made on any of its contexts) and set up for Node with
// the scoped microtask policy: microtasks run when the outermost scope that asks for them closes, never at an
// explicit checkpoint. The isolate is registered with the platform on `loop` and unregistered and disposed
// with this object, which must be the last to use it; no thread may hold it entered or locked then.

#include <node.h>
#include <uv.h>
#include <v8.h>

#include <memory>

namespace web {

class RendererIsolate {
 public:
  RendererIsolate(node::MultiIsolatePlatform* platform, uv_loop_t* loop);
  RendererIsolate(const RendererIsolate&) = delete;
  RendererIsolate& operator=(const RendererIsolate&) = delete;
  ~RendererIsolate();

  v8::Isolate* isolate() const { return isolate_; }
  node::MultiIsolatePlatform* platform() const { return platform_; }
  node::ArrayBufferAllocator* allocator() const { return allocator_.get(); }
  // The process's renderer isolate while it exists, else null.
  static RendererIsolate* Current();

 private:
  node::MultiIsolatePlatform* const platform_;
  uv_loop_t* const loop_;
  std::unique_ptr<node::ArrayBufferAllocator> allocator_;
  v8::Isolate* isolate_;
};

}  // namespace web
