/*
 * Builds the object that script tests drive the main process through, and exports it as
 * `controls`. The initialiser makes an empty object, wraps it in one ModuleExports and hands that
 * wrapper to the Add function of each area, which puts its methods on it. The object goes on the
 * module's exports once it is filled. All areas write to one flat object, so a member's name must
 * be unique across them.
 */
#include "src/browser/test_controls/test_controls_module.h"

#include "src/binding/module_exports.h"
#include "src/browser/test_controls/app_controls.h"
#include "src/browser/test_controls/base_window_controls.h"
#include "src/browser/test_controls/builtin_script_controls.h"
#include "src/browser/test_controls/child_process_controls.h"
#include "src/browser/test_controls/clipboard_controls.h"
#include "src/browser/test_controls/debugger_controls.h"
#include "src/browser/test_controls/desktop_capture_controls.h"
#include "src/browser/test_controls/device_controls.h"
#include "src/browser/test_controls/devtools_controls.h"
#include "src/browser/test_controls/dialog_controls.h"
#include "src/browser/test_controls/download_controls.h"
#include "src/browser/test_controls/form_controls.h"
#include "src/browser/test_controls/menu_controls.h"
#include "src/browser/test_controls/network_controls.h"
#include "src/browser/test_controls/page_controls.h"
#include "src/browser/test_controls/page_notice_controls.h"
#include "src/browser/test_controls/page_request_controls.h"
#include "src/browser/test_controls/page_settings_controls.h"
#include "src/browser/test_controls/page_view_controls.h"
#include "src/browser/test_controls/permission_controls.h"
#include "src/browser/test_controls/power_controls.h"
#include "src/browser/test_controls/printing_controls.h"
#include "src/browser/test_controls/renderer_file_controls.h"
#include "src/browser/test_controls/renderer_hang_controls.h"
#include "src/browser/test_controls/renderer_ipc_controls.h"
#include "src/browser/test_controls/screen_controls.h"
#include "src/browser/test_controls/session_controls.h"
#include "src/browser/test_controls/shell_controls.h"
#include "src/browser/test_controls/shortcut_controls.h"
#include "src/browser/test_controls/spelling_controls.h"
#include "src/browser/test_controls/system_settings_controls.h"
#include "src/browser/test_controls/theme_controls.h"
#include "src/browser/test_controls/tracing_controls.h"
#include "src/browser/test_controls/utility_process_controls.h"
#include "src/browser/test_controls/window_controls.h"
#include "src/common/api/v8_util_module.h"

namespace test_controls {

void InitializeTestControlsModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                  v8::Local<v8::Context> context, void* /*priv*/) {
  v8::Isolate* isolate = context->GetIsolate();
  // Frees the local handles made below on return; `controls` outlives the scope because the
  // exports refer to it by then.
  v8::HandleScope handle_scope(isolate);
  // A separate object rather than `exports` itself, so that the module shows a single member and
  // the areas' names stay out of its top level.
  v8::Local<v8::Object> controls = v8::Object::New(isolate);
  {
    // The wrapper ends with this block, before the object is exported. The Add functions get it by
    // reference and must not keep that reference.
    binding::ModuleExports members(controls, context);
    // What every area's script tests need: the tasks their calls posted run before they look.
    members.SetMethod("runUntilIdle", &api::RunCurrentThreadUntilIdle);
    // One call per area of controls, each from its own file, in the order their members are listed.
    AddChildProcessControls(members);
    AddDeviceControls(members);
    AddScreenControls(members);
    AddThemeControls(members);
    AddTracingControls(members);
    AddClipboardControls(members);
    AddWindowControls(members);
    // Here the texts passed to SetMethod in that area's file, such as "changeAccentColor", become
    // properties of `controls`.
    AddSystemSettingsControls(members);
    AddPrintingControls(members);
    AddDevToolsControls(members);
    AddShellControls(members);
    AddPageControls(members);
    AddPageRequestControls(members);
    AddPageNoticeControls(members);
    AddPageViewControls(members);
    AddPowerControls(members);
    AddShortcutControls(members);
    AddMenuControls(members);
    AddDialogControls(members);
    AddDownloadControls(members);
    AddDesktopCaptureControls(members);
    AddBaseWindowControls(members);
    AddAppControls(members);
    AddRendererIpcControls(members);
    AddRendererHangControls(members);
    AddRendererFileControls(members);
    AddSpellingControls(members);
    AddFormControls(members);
    AddPermissionControls(members);
    AddSessionControls(members);
    AddPageSettingsControls(members);
    AddDebuggerControls(members);
    AddNetworkControls(members);
    AddUtilityProcessControls(members);
    // A further area needs its header included above and a call in this block. Leaving out the
    // call still compiles; script then finds the area's members undefined.
    AddBuiltinScriptControls(members);
  }
  // A second, temporary wrapper, this time around the module's real exports.
  binding::ModuleExports(exports, context).Set("controls", controls);
}

}  // namespace test_controls
