#pragma once

// A Node environment on an isolate of its own, with the isolate locked and entered, a handle scope open and
// the environment's context entered for the object's whole life, and Node's bootstrap finished.

#include <node.h>
#include <uv.h>
#include <v8.h>

#include <memory>
#include <optional>
#include <string>

namespace node_embedding {

class EnteredEnvironment {
 public:
  // Stops the process when Node refuses to create the environment. `flags` are Node's environment flags.
  explicit EnteredEnvironment(const std::string& argv0,
                              node::EnvironmentFlags::Flags flags = node::EnvironmentFlags::kDefaultFlags);
  EnteredEnvironment(const EnteredEnvironment&) = delete;
  EnteredEnvironment& operator=(const EnteredEnvironment&) = delete;
  ~EnteredEnvironment();

  v8::Isolate* isolate() const { return setup_->isolate(); }
  v8::Local<v8::Context> context() const { return setup_->context(); }
  node::Environment* env() const { return setup_->env(); }
  uv_loop_t* event_loop() const { return setup_->event_loop(); }

 private:
  std::unique_ptr<node::CommonEnvironmentSetup> setup_;
  std::optional<v8::Locker> locker_;
  std::optional<v8::Isolate::Scope> isolate_scope_;
  std::optional<v8::HandleScope> handle_scope_;
  std::optional<v8::Context::Scope> context_scope_;
};

}  // namespace node_embedding
