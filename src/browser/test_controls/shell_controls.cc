/*
 * Shows a script the recorded desktop shell requests as plain objects and clears that record.
 * Reading converts each request into its own entry and makes no call to clear, so a test that
 * wants only new requests clears first.
 */
#include "src/browser/test_controls/shell_controls.h"

#include <vector>

#include "engine/win/desktop_shell.h"
#include "src/binding/dictionary.h"

namespace test_controls {
namespace {

const char* KindName(win::ShellRequest::Kind kind) {
  switch (kind) {
    case win::ShellRequest::Kind::kOpenPath:
      return "openPath";
    case win::ShellRequest::Kind::kShowItemInFolder:
      return "showItemInFolder";
    case win::ShellRequest::Kind::kOpenUrl:
      return "openExternal";
    // Beep shares the return after the switch, which also gives every path a value. With no
    // default case, compilers can warn when a new kind is not handled.
    case win::ShellRequest::Kind::kBeep:
      break;
  }
  return "beep";
}

// [{kind, target, activate, workingDirectory, logUsage}, ...], oldest first.
v8::Local<v8::Value> Requests(v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> requests;
  for (const win::ShellRequest& request : win::DesktopShellRequests()) {
    binding::Dictionary entry = binding::Dictionary::CreateEmpty(isolate);
    entry.Set("kind", std::string(KindName(request.kind)));
    entry.Set("target", request.target);
    entry.Set("activate", request.activate);
    entry.Set("workingDirectory", request.working_directory.value());
    entry.Set("logUsage", request.log_usage);
    requests.push_back(entry.GetHandle());
  }
  // The handles are gathered first so that the array is made in one step, without element writes
  // that could fail.
  return v8::Array::New(isolate, requests.data(), requests.size());
}

void Clear() { win::ClearDesktopShellRequests(); }

}  // namespace

void AddShellControls(binding::ModuleExports& members) {
  members.SetMethod("desktopShellRequests", &Requests).SetMethod("clearDesktopShellRequests", &Clear);
}

}  // namespace test_controls
