#pragma once

// The script object of a browsing profile. So far it only stands for its profile, so that pages can be given a
// session and scripts can tell sessions apart; the session module's members come with it.
//
// One object per profile, made on first use and kept while the script engine lives (profiles outlive every
// script object: they go after the script environment).
//
// Main thread only.

#include <v8.h>

#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "src/browser/session/session_context.h"

namespace browser {
class SessionContextRegistry;
}

namespace api {

class Session : public gin::Wrappable<Session> {
 public:
  static inline gin::WrapperInfo kWrapperInfo;
  static constexpr char kTypeName[] = "Session";
  // A partition named with this prefix keeps its data on disk; any other non-empty name lives in memory.
  static constexpr char kPersistentPartitionPrefix[] = "persist:";

  // The profile key of a partition name: "" the default profile, "persist:<name>" the profile <name> on disk,
  // any other text the profile of that name in memory.
  static browser::SessionContext::Key KeyForPartition(std::string_view partition);

  // The session of `context` and its script object, made in the current context on first use; (empty, null)
  // when no script object can be made.
  static std::pair<v8::Local<v8::Object>, Session*> CreateFrom(v8::Isolate* isolate, browser::SessionContext* context);
  // The session of a partition's profile, the profile made when it does not exist yet.
  static std::pair<v8::Local<v8::Object>, Session*> FromPartition(v8::Isolate* isolate,
                                                                  browser::SessionContextRegistry* registry,
                                                                  std::string_view partition);

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() override;

  // gin::Wrappable:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kTypeName; }

  browser::SessionContext* context() const { return context_; }
  // `schemeHandlers`: the session's SchemeHandlers object (src/browser/protocol/api/protocol.h).
  v8::Local<v8::Value> GetSchemeHandlers(v8::Isolate* isolate);

  // The session's own preload scripts, before a page's own: none yet.
  std::vector<base::FilePath> GetValidPreloads() const { return {}; }

 private:
  Session(v8::Isolate* isolate, browser::SessionContext* context);

  browser::SessionContext* const context_;
  // Keeps the object while the engine lives: scripts find the same object every time.
  v8::Global<v8::Object> self_;
  v8::Global<v8::Object> scheme_handlers_;
};

}  // namespace api
