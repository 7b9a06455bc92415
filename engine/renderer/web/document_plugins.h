#pragma once

// The plug-ins of a frame's document. This renderer runs none: each <embed> or <object> element with a type is
// given one decision when the parser finishes it (the embedder's client decides, else the engine), and the
// internal viewer the embedder may make is an inert object. The containers that show an element's content out
// of process are asked for here too, each with the description of the plug-in it would show. Everything goes
// with the document.
//
//   web::PluginParams params{"application/x-viewer", url};
//   frame.plugins().Record(element, params, web::PluginDecision::kRefused, nullptr);

#include <v8.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/url.h"

namespace dom {
class Node;
}

namespace web {

struct PluginParams {
  std::string mime_type;
  net::Url url;
};

// The engine's internal viewer plug-in: it keeps what it was made for and draws nothing.
class InternalViewerPlugin {
 public:
  explicit InternalViewerPlugin(PluginParams params) : params_(std::move(params)) {}
  const PluginParams& params() const { return params_; }

 private:
  const PluginParams params_;
};

struct PluginMimeType {
  std::string type;
  std::vector<std::string> extensions;
  std::string description;
};

// What an out-of-process container shows; an empty description names no plug-in.
struct PluginDescription {
  std::string name;
  std::string path;
  std::vector<PluginMimeType> mime_types;
  uint32_t background_color = 0;
};

enum class PluginDecision {
  kExternal,  // an out-of-process container shows the element
  kViewer,    // the embedder made the internal viewer
  kRefused,   // the embedder decided the element gets nothing
  kEngine,    // the engine's own plug-ins: none run here
};

class DocumentPlugins {
 public:
  DocumentPlugins();
  DocumentPlugins(const DocumentPlugins&) = delete;
  DocumentPlugins& operator=(const DocumentPlugins&) = delete;
  ~DocumentPlugins();

  struct Element {
    const dom::Node* element;
    PluginParams params;
    PluginDecision decision;
    std::unique_ptr<InternalViewerPlugin> viewer;
  };
  void Record(const dom::Node& element, PluginParams params, PluginDecision decision,
              std::unique_ptr<InternalViewerPlugin> viewer);
  const std::vector<Element>& elements() const { return elements_; }

  // The container manager, made by its first request: a container is made for a description that names a
  // plug-in, and its answer says so.
  bool CreateContainer(const dom::Node& element, const PluginDescription& description);
  bool has_container_manager() const { return has_container_manager_; }
  // The scriptable object of the container of `element`, made in `isolate`'s current context on the first
  // request; empty without a container.
  v8::Local<v8::Object> ScriptableObjectOf(const dom::Node& element, v8::Isolate* isolate);

  struct Container {
    const dom::Node* element;
    PluginDescription description;
    v8::Global<v8::Object> scriptable_object;
  };
  const std::vector<Container>& containers() const { return containers_; }

  void Clear();

 private:
  std::vector<Element> elements_;
  bool has_container_manager_ = false;
  std::vector<Container> containers_;
};

const char* PluginDecisionName(PluginDecision decision);

}  // namespace web
