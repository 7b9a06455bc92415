/*
 * Gives scripts the process's own command line and environment variables, through free functions
 * that keep no state of their own. The command-line functions act on the one CommandLine of the
 * current process, so an appended switch is seen by later queries from script or native code, but
 * not by code that read the line earlier. AppendSwitch alone has to choose a form: path, string
 * value or bare switch. A third initializer exports nothing.
 */
#include "src/common/api/command_line_module.h"

#include <memory>
#include <string>
#include <string_view>

#include "engine/base/files/file_path.h"
#include "engine/base/process/command_line.h"
#include "engine/base/process/environment.h"
#include "engine/base/strings/string_util.h"
#include "src/binding/call_arguments.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/module_exports.h"
#include "src/runtime/path_provider.h"

namespace api {
namespace {

bool IsPathSwitch(std::string_view name) {
  constexpr std::string_view suffix(kPathSwitchSuffix);
  // The length test comes first because the subtraction would wrap for a name shorter than the
  // suffix. Only the suffix ignores case; the user data switch below must match exactly.
  if (name.size() >= suffix.size() && base::ToLowerASCII(name.substr(name.size() - suffix.size())) == suffix) {
    return true;
  }
  return name == runtime::kUserDataDirSwitch;
}

bool HasSwitch(std::string name) { return base::CommandLine::ForCurrentProcess()->HasSwitch(name); }

std::string GetSwitchValue(std::string name) {
  return base::CommandLine::ForCurrentProcess()->GetSwitchValueNative(name);
}

void AppendSwitch(binding::CallArguments* args, std::string name) {
  base::CommandLine* command_line = base::CommandLine::ForCurrentProcess();
  // The name has already been taken, so anything left is the value.
  const bool has_value = args->next_index() < args->Length();
  if (IsPathSwitch(name)) {
    base::FilePath path;
    // Undefined stands for the empty path, as null does; a value of another kind is left in place.
    if (has_value && (args->PeekNext()->IsUndefined() ||
                      binding::Converter<base::FilePath>::FromScript(args->isolate(), args->PeekNext(), &path))) {
      args->Skip();
    }
    // Also reached with an empty path, when the value is absent or does not convert; a path switch
    // is never appended in the bare form below.
    command_line->AppendSwitchPath(name, path);
    return;
  }
  std::string value;
  // A value that does not convert is left in place, and the switch is appended without one.
  if (has_value && binding::Converter<std::string>::FromScript(args->isolate(), args->PeekNext(), &value)) {
    args->Skip();
    command_line->AppendSwitchNative(name, value);
    return;
  }
  command_line->AppendSwitch(name);
}

void RemoveSwitch(std::string name) { base::CommandLine::ForCurrentProcess()->RemoveSwitch(name); }

void AppendArgument(std::string argument) { base::CommandLine::ForCurrentProcess()->AppendArg(argument); }

v8::Local<v8::Value> GetVar(v8::Isolate* isolate, std::string name) {
  std::string value;
  // Null tells an unset variable from one set to an empty string.
  if (!base::Environment::Create()->GetVar(name, &value)) return v8::Null(isolate);
  return binding::Converter<std::string>::ToScript(isolate, value);
}

bool HasVar(std::string name) { return base::Environment::Create()->HasVar(name); }

// Changes this process's environment, which child processes started later inherit by default.
bool SetVar(std::string name, std::string value) { return base::Environment::Create()->SetVar(name, value); }

}  // namespace

void InitializeCommandLineModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                 v8::Local<v8::Context> context, void* /*priv*/) {
  binding::ModuleExports(exports, context)
      .SetMethod("hasSwitch", &HasSwitch)
      .SetMethod("getSwitchValue", &GetSwitchValue)
      .SetMethod("appendSwitch", &AppendSwitch)
      .SetMethod("removeSwitch", &RemoveSwitch)
      .SetMethod("appendArgument", &AppendArgument);
}

void InitializeEnvironmentModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                 v8::Local<v8::Context> context, void* /*priv*/) {
  binding::ModuleExports(exports, context)
      .SetMethod("getVar", &GetVar)
      .SetMethod("hasVar", &HasVar)
      .SetMethod("setVar", &SetVar);
}

// Leaves exports untouched, so loading the module succeeds and adds no functions.
void InitializeCrashReportingSupportModule(v8::Local<v8::Object> /*exports*/, v8::Local<v8::Value> /*module*/,
                                           v8::Local<v8::Context> /*context*/, void* /*priv*/) {}

}  // namespace api
