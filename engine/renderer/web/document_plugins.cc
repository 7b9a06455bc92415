/*
 * Keeps a per-document record of plug-in elements, the decisions made for them and the containers
 * requested. Elements are identified by address and not owned, so Clear must run when their
 * document goes, before an address can be reused.
 */
#include "engine/renderer/web/document_plugins.h"

#include <algorithm>
#include <utility>

namespace web {

DocumentPlugins::DocumentPlugins() = default;
DocumentPlugins::~DocumentPlugins() = default;

void DocumentPlugins::Record(const dom::Node& element, PluginParams params, PluginDecision decision,
                             std::unique_ptr<InternalViewerPlugin> viewer) {
  elements_.push_back(Element{&element, std::move(params), decision, std::move(viewer)});
}

bool DocumentPlugins::CreateContainer(const dom::Node& element, const PluginDescription& description) {
  // Set before the description is judged, so even a request that is turned down counts as having
  // made the manager.
  has_container_manager_ = true;
  if (description.name.empty() && description.mime_types.empty()) return false;
  containers_.push_back(Container{&element, description, {}});
  return true;
}

v8::Local<v8::Object> DocumentPlugins::ScriptableObjectOf(const dom::Node& element, v8::Isolate* isolate) {
  auto container = std::find_if(containers_.begin(), containers_.end(),
                                [&element](const Container& container) { return container.element == &element; });
  if (container == containers_.end()) return {};
  // Created once and held by a Global, so repeated requests return the same object and properties
  // that script put on it persist.
  if (container->scriptable_object.IsEmpty()) {
    container->scriptable_object.Reset(isolate, v8::Object::New(isolate));
  }
  return container->scriptable_object.Get(isolate);
}

void DocumentPlugins::Clear() {
  elements_.clear();
  containers_.clear();
  has_container_manager_ = false;
}

const char* PluginDecisionName(PluginDecision decision) {
  switch (decision) {
    case PluginDecision::kExternal:
      return "external";
    case PluginDecision::kViewer:
      return "viewer";
    case PluginDecision::kRefused:
      return "refused";
    case PluginDecision::kEngine:
      return "engine";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

}  // namespace web
