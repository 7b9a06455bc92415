// The application object's Windows integration on the simulated registry and shell: URL-protocol registration
// for the current user, launch at login, the taskbar identity and its recent documents, the emoji panel and
// the jump list's user tasks, the about panel.
//
// Command lines written here are quoted by Windows' rules, so that a path with blanks or an argument with a
// quote reads back as it was written; a protocol's command ends in `-- "%1"`, so that the URL a page chooses is
// always taken as an argument, never as a switch.

#include <string>
#include <vector>

#include "engine/base/files/base_paths.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/path_service.h"
#include "engine/base/functional/bind.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/scoped_allow_blocking.h"
#include "engine/ui/builtin_strings.h"
#include "engine/ui/image_reps.h"
#include "engine/ui/plural_message.h"
#include "engine/ui/resource_bundle.h"
#include "engine/win/registry.h"
#include "engine/win/shell_records.h"
#include "src/binding/call_arguments.h"
#include "src/browser/app/api/jump_list_converter.h"
#include "src/browser/app/api/login_startup_settings.h"
#include "src/browser/app/api/login_startup_settings_converter.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/app/windows_command_line.h"
#include "src/browser/dialog/alert_box.h"
#include "src/browser/system/badge_icon.h"
#include "src/browser/system/badge_manager.h"
#include "src/browser/window/open_window_list.h"
#include "src/browser/window/platform_window.h"
#include "src/runtime/application_identity.h"

namespace browser {

namespace {

// The trailing backslash lets a scheme be appended directly; the pieces below start with their own
// backslash instead.
constexpr char16_t kClassesKey[] = u"Software\\Classes\\";
// Kept apart from the open\command tail because removal deletes the registration at this level,
// while CommandKey joins both pieces.
constexpr char16_t kShellKey[] = u"\\shell";
constexpr char16_t kOpenCommandKey[] = u"\\open\\command";
// Windows takes a class key for a URL protocol when this value is present; its data is left empty.
constexpr char16_t kUrlProtocolValue[] = u"URL Protocol";
constexpr char16_t kRunKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Holds the on/off state of Run entries under the same value names as the Run key, so an entry and
// its approval must be addressed with one name.
constexpr char16_t kStartupApprovedKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr char16_t kUrlPlaceholder[] = u"%1";
constexpr char16_t kEndOfSwitches[] = u"--";
constexpr char16_t kUserScope[] = u"user";
constexpr char16_t kMachineScope[] = u"machine";
// Start-up approval data: the first byte says whether the entry runs (2 or 0: yes, 3: no).
constexpr size_t kApprovalDataSize = 12;
constexpr uint8_t kApprovalDisabled = 3;
constexpr uint8_t kApprovalEnabled = 2;
constexpr size_t kApprovalReadBuffer = 24;
constexpr int kFirstEmojiPanelVersion = 12;
constexpr uint16_t kVirtualKeyLeftWindows = 91;
constexpr uint16_t kVirtualKeyPeriod = 190;
constexpr int kTasksCategory = 3;
// The about panel's texts, in the order they are shown, and its icon.
constexpr char kAboutNameKey[] = "applicationName";
constexpr char kAboutVersionKey[] = "applicationVersion";
constexpr char kAboutCopyrightKey[] = "copyright";
constexpr char kAboutCreditsKey[] = "credits";
constexpr char kAboutIconPathKey[] = "iconPath";
// The dialog module's message-box type "info".
constexpr int32_t kInformationMessageBoxType = 1;

// Empty when the path service cannot name the executable. The command builders below turn that
// into an empty command, which their callers take as "cannot be done".
std::u16string RunningExecutable() {
  base::FilePath exe;
  if (!base::PathService::Get(base::FILE_EXE, &exe)) return std::u16string();
  return base::UTF8ToUTF16(exe.value());
}

// The command Windows runs for the protocol: the executable and arguments given, else the running executable.
// Empty when there is no executable.
std::u16string ProtocolLaunchCommand(binding::CallArguments* args) {
  std::u16string exe;
  // The script's optional arguments are read in order, the executable before the argument list. A
  // list that cannot be read leaves `arguments` empty, and the command is still built.
  if (!args->GetNext(&exe)) exe = RunningExecutable();
  if (exe.empty()) return std::u16string();
  std::vector<std::u16string> arguments;
  args->GetNext(&arguments);
  std::u16string command = QuoteWindowsArgument(exe);
  for (const std::u16string& argument : arguments) command += u" " + QuoteWindowsArgument(argument);
  // For C:\My App\app.exe with the one argument --open, the result is "C:\My App\app.exe" "--open"
  // -- "%1". Registration stores this text and the other two protocol methods compare against it,
  // so changing the format makes entries written earlier stop matching.
  return command + u" " + kEndOfSwitches + u" " + QuoteWindowsArgument(kUrlPlaceholder);
}

// For the scheme myapp this gives Software\Classes\myapp, relative to the root the caller opens.
std::u16string ProtocolKey(const std::string& scheme) { return kClassesKey + base::UTF8ToUTF16(scheme); }

// For the scheme myapp this gives Software\Classes\myapp\shell\open\command, whose default value
// is the launch command.
std::u16string CommandKey(const std::string& scheme) { return ProtocolKey(scheme) + kShellKey + kOpenCommandKey; }

// The program (quoted when it needs it), then each argument quoted when it needs it. Empty without a program.
std::u16string LoginCommandLine(const std::u16string& path, const std::vector<std::u16string>& arguments) {
  // An empty path stands for the running executable. SetLoginItemSettings writes this function's
  // result and GetLoginItemSettings compares with it, so both must go on building the command
  // here.
  std::u16string program = path.empty() ? RunningExecutable() : path;
  if (program.empty()) return std::u16string();
  std::u16string command = QuoteWindowsArgumentIfNeeded(program);
  for (const std::u16string& argument : arguments) command += u" " + QuoteWindowsArgumentIfNeeded(argument);
  return command;
}

// Windows paths ignore case, so C:\App\A.exe and c:\app\a.EXE are one program. Only ASCII letters
// are folded; others must be identical, and no short names or relative paths are resolved.
bool SameProgram(const std::u16string& a, const std::u16string& b) {
  return base::ToLowerASCII(a) == base::ToLowerASCII(b);
}

// The start-up entries of the root's Run key that start `target`.
api::LoginStartupEntryList LoginItemsForScope(win::RegistryRoot root, const std::u16string& scope,
                                              const std::u16string& target, bool* any_enabled) {
  api::LoginStartupEntryList entries;
  // Without a program there is nothing to compare with, so the list stays empty and `any_enabled`
  // keeps its value.
  if (target.empty()) return entries;
  win::RegKey run;
  if (!run.Open(root, kRunKey, win::KEY_QUERY_VALUE)) return entries;
  for (const std::u16string& name : run.ValueNames()) {
    std::u16string command;
    if (!run.ReadValue(name, &command)) continue;
    // Splitting undoes the quoting: "C:\My App\app.exe" --hidden gives two parts, the program and
    // --hidden. Entries are matched on the first part alone, so one program may appear several
    // times under different names or arguments.
    std::vector<std::u16string> parts = SplitWindowsCommandLine(command);
    if (parts.empty() || !SameProgram(parts[0], target)) continue;
    api::LoginStartupEntry entry;
    entry.name = name;
    entry.path = parts[0];
    entry.args.assign(parts.begin() + 1, parts.end());
    entry.scope = scope;
    // An entry counts as enabled unless readable binary approval data says otherwise; a missing
    // approval key or value leaves this as it is.
    entry.enabled = true;
    win::RegKey approval;
    std::vector<uint8_t> data;
    uint32_t type = 0;
    if (approval.Open(root, kStartupApprovedKey, win::KEY_QUERY_VALUE) &&
        approval.ReadRawValue(name, kApprovalReadBuffer, &data, &type) && type == win::REG_BINARY) {
      // The bytes up to the first zero: none, or the single byte 2, mean enabled.
      std::vector<uint8_t> leading(data.begin(), std::find(data.begin(), data.end(), 0));
      // Data of 3, 0, 0 and so on leaves {3}, which is disabled; 2, 0, 0 leaves {2}, and data
      // starting with 0 leaves nothing, both enabled. Whatever follows the first zero has no
      // influence.
      entry.enabled = leading.empty() || (leading.size() == 1 && leading[0] == kApprovalEnabled);
    }
    // The flag is raised here and never lowered, so one variable passed for several roots ends up
    // true if an entry in at least one of them is enabled.
    if (entry.enabled) *any_enabled = true;
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

// Writes two keys for the current user: the protocol key with its marker and description, then the
// command key beneath it. True means that every write succeeded. An existing command for the
// scheme is overwritten, whichever program it belonged to.
bool BrowserApplication::SetAsDefaultProtocolClient(const std::string& scheme, binding::CallArguments* args) {
  if (scheme.empty()) return false;
  // Built before the registry is touched, so that a call without a usable executable changes
  // nothing.
  std::u16string command = ProtocolLaunchCommand(args);
  if (command.empty()) return false;
  win::RegKey protocol;
  if (!protocol.Create(win::RegistryRoot::kCurrentUser, ProtocolKey(scheme), win::KEY_ALL_ACCESS) ||
      !protocol.WriteValue(kUrlProtocolValue, u"") || !protocol.WriteValue(u"", u"URL:" + base::UTF8ToUTF16(scheme))) {
    return false;
  }
  win::RegKey command_key;
  return command_key.Create(win::RegistryRoot::kCurrentUser, CommandKey(scheme), win::KEY_ALL_ACCESS) &&
         command_key.WriteValue(u"", command);
}

// Compares the whole stored command with the one that registration would write for the same
// arguments. A different argument list, or even different case in the path, therefore gives false.
bool BrowserApplication::IsDefaultProtocolClient(const std::string& scheme, binding::CallArguments* args) {
  if (scheme.empty()) return false;
  std::u16string command = ProtocolLaunchCommand(args);
  if (command.empty()) return false;
  // Reading needs no more than query access.
  win::RegKey protocol, command_key;
  std::u16string stored;
  return protocol.Open(win::RegistryRoot::kCurrentUser, ProtocolKey(scheme), win::KEY_QUERY_VALUE) &&
         command_key.Open(win::RegistryRoot::kCurrentUser, CommandKey(scheme), win::KEY_QUERY_VALUE) &&
         command_key.ReadValue(u"", &stored) && stored == command;
}

// Removes the registration only if its stored command is exactly the one these arguments produce.
// True means that this command is not registered any longer, or never was; false means an empty
// scheme, no executable or a failed deletion.
bool BrowserApplication::RemoveAsDefaultProtocolClient(const std::string& scheme, binding::CallArguments* args) {
  if (scheme.empty()) return false;
  win::RegKey classes, command_key;
  std::u16string stored;
  // Nothing registered: nothing to remove.
  if (!classes.Open(win::RegistryRoot::kCurrentUser, kClassesKey, win::KEY_ALL_ACCESS) ||
      !command_key.Open(win::RegistryRoot::kCurrentUser, CommandKey(scheme), win::KEY_QUERY_VALUE) ||
      !command_key.ReadValue(u"", &stored)) {
    return true;
  }
  // The arguments are read only once a stored command is known to exist, so with nothing
  // registered the answer is true even when no executable can be determined.
  std::u16string command = ProtocolLaunchCommand(args);
  if (command.empty()) return false;
  // Another program's registration stays.
  if (stored != command) return true;
  // The path is relative to `classes`, hence the bare scheme instead of ProtocolKey. Deleting at
  // the shell level takes the command away while the protocol key itself stays for the clean-up
  // below.
  if (!classes.DeleteKey(base::UTF8ToUTF16(scheme) + kShellKey)) return false;
  win::RegKey protocol;
  if (protocol.Open(win::RegistryRoot::kCurrentUser, ProtocolKey(scheme), win::KEY_ALL_ACCESS)) {
    protocol.DeleteValue(kUrlProtocolValue);
    protocol.WriteValue(u"", u"");
    protocol.DeleteValue(u"");
    uint32_t count = 0;
    // The protocol key goes only when no values are left in it, so values that something else
    // stored there survive. The outcome of this clean-up does not change the result, as the
    // command is already gone.
    if (protocol.GetValueCount(&count) && count == 0) classes.DeleteEmptyKey(base::UTF8ToUTF16(scheme));
  }
  return true;
}

// The Run value makes Windows start the program, and the approval value of the same name can hold
// it back. Both keys are created if missing, and nothing is written unless both could be opened.
void BrowserApplication::SetLoginItemSettings(const api::LoginStartupSettings& settings) {
  win::RegKey run, approval;
  if (!run.Create(win::RegistryRoot::kCurrentUser, kRunKey, win::KEY_ALL_ACCESS) ||
      !approval.Create(win::RegistryRoot::kCurrentUser, kStartupApprovedKey, win::KEY_ALL_ACCESS)) {
    return;
  }
  const std::u16string name = settings.name.empty() ? GetAppUserModelId() : settings.name;
  if (!settings.open_at_login) {
    // Both values go together; a leftover approval record would otherwise apply to a later entry
    // of the same name.
    approval.DeleteValue(name);
    run.DeleteValue(name);
    return;
  }
  std::u16string command = LoginCommandLine(settings.path, settings.args);
  if (command.empty() || !run.WriteValue(name, command)) return;
  // Enabling deletes the approval value instead of writing one, because LoginItemsForScope reads a
  // missing value as enabled.
  if (settings.enabled) {
    approval.DeleteValue(name);
  } else {
    // Twelve bytes, a 3 followed by eleven zeros. Read back, the bytes before the first zero are
    // just {3}, which counts as disabled.
    std::vector<uint8_t> disabled(kApprovalDataSize, 0);
    disabled[0] = kApprovalDisabled;
    approval.WriteRawValue(name, disabled, win::REG_BINARY);
  }
}

v8::Local<v8::Value> BrowserApplication::GetLoginItemSettings(v8::Isolate* isolate,
                                                              const api::LoginStartupSettings& options) {
  api::LoginStartupSettings settings;
  // Reading makes no key: a missing Run key simply has no entries.
  win::RegKey run;
  std::u16string stored;
  // Must be given the same path and arguments as were set: open_at_login is an exact text
  // comparison, so an entry with one more argument reads as false here but is still listed in
  // launch_items.
  std::u16string expected = LoginCommandLine(options.path, options.args);
  if (run.Open(win::RegistryRoot::kCurrentUser, kRunKey, win::KEY_QUERY_VALUE) &&
      run.ReadValue(GetAppUserModelId(), &stored) && !expected.empty()) {
    settings.open_at_login = stored == expected;
  }
  // The path is a program's path, blanks and all, not a command line to split.
  std::u16string target = options.path.empty() ? RunningExecutable() : options.path;
  // Shared by both lookups below, so executable_will_launch_at_login covers the user's entries and
  // the machine's, whatever their names or arguments.
  bool any_enabled = false;
  settings.launch_items = LoginItemsForScope(win::RegistryRoot::kCurrentUser, kUserScope, target, &any_enabled);
  api::LoginStartupEntryList machine =
      LoginItemsForScope(win::RegistryRoot::kLocalMachine, kMachineScope, target, &any_enabled);
  settings.launch_items.insert(settings.launch_items.end(), machine.begin(), machine.end());
  settings.executable_will_launch_at_login = any_enabled;
  return binding::Converter<api::LoginStartupSettings>::ToScript(isolate, settings);
}

// The process's explicit identity wins, with the application's name as fallback. Login entries,
// recent documents and the jump list are all filed under this result, so changing the identity
// between calls makes later ones address a different entry.
std::u16string BrowserApplication::GetAppUserModelId() const {
  std::u16string id = win::GetCurrentProcessAppUserModelId();
  return id.empty() ? base::UTF8ToUTF16(GetName()) : id;
}

void BrowserApplication::SetAppUserModelId(const std::u16string& id) { win::SetCurrentProcessAppUserModelId(id); }

void BrowserApplication::AddRecentDocument(const base::FilePath& path) {
  win::AddRecentDocument(GetAppUserModelId(), path);
}

void BrowserApplication::ClearRecentDocuments() { win::ClearRecentDocuments(GetAppUserModelId()); }

// Turns the count into a badge text, draws that as an icon and sets it as the overlay on each
// window's taskbar button. An absent count means a badge without a number, while zero means no
// badge.
bool BrowserApplication::SetBadgeCount(std::optional<int> count) {
  // The count passed here selects the plural form as well as the number shown.
  auto description_of = [](int message_id, int shown_count) {
    return base::UTF16ToUTF8(
        ui::FormatPluralMessage(ui::ResourceBundle::GetSharedInstance().GetLocalizedString(message_id), shown_count));
  };
  std::string badge_text;
  std::string description;
  if (!count) {
    badge_text = BadgeManager::FormatBadgeText(std::nullopt);
    description = base::UTF16ToUTF8(
        ui::ResourceBundle::GetSharedInstance().GetLocalizedString(ui::kBadgeWithoutNumberDescriptionMessageId));
    badge_count_ = 0;
  } else if (*count == 0) {
    // `badge_text` stays empty, so no icon is drawn below and the windows get an empty overlay,
    // which takes an earlier badge away.
    description = description_of(ui::kBadgeCountDescriptionMessageId, 0);
    badge_count_ = 0;
  } else {
    badge_text = BadgeManager::FormatBadgeText(count);
    badge_count_ = *count;
    // Above the maximum the description names the maximum, not the real count; badge_count_ still
    // keeps the real one.
    description = *count > kMaxBadgeContentValue
                      ? description_of(ui::kBadgeSaturatedDescriptionMessageId, kMaxBadgeContentValue)
                      : description_of(ui::kBadgeCountDescriptionMessageId, *count);
  }

  std::optional<gfx::Bitmap> icon;
  if (!badge_text.empty()) icon = DrawBadgeIcon(badge_text);
  std::vector<win::HWND> windows;
  for (PlatformWindow* window : window_list_->GetWindows()) {
    const win::HWND handle = window->GetNativeHandle();
    // A window without a native handle has no taskbar button to mark.
    if (!handle) continue;
    windows.push_back(handle);
    taskbar_overlay_icons_.Set(handle, icon, description);
  }
  // Runs after the loop, with the handles that were given an overlay in this pass.
  taskbar_overlay_icons_.Forget(windows);
  return true;
}

bool BrowserApplication::IsEmojiPanelSupported() { return win::GetWindowsVersion() >= kFirstEmojiPanelVersion; }

// Presses Windows+period, the system's shortcut for the panel. The Windows key must go down before
// the period, and each key needs its release, or the system would go on treating it as held.
void BrowserApplication::ShowEmojiPanel() {
  win::SendKeyboardInput({{kVirtualKeyLeftWindows, 0},
                          {kVirtualKeyPeriod, 0},
                          {kVirtualKeyLeftWindows, win::KEYEVENTF_KEYUP},
                          {kVirtualKeyPeriod, win::KEYEVENTF_KEYUP}});
}

void BrowserApplication::ShowAboutPanel() {
  base::Value::Dict about;
  about.Set(kAboutNameKey, runtime::GetDefaultApplicationName());
  about.Set(kAboutVersionKey, runtime::GetDefaultApplicationVersion());
  // Set after the defaults, so an option with the same key replaces the default name or version.
  for (const auto [key, value] : about_panel_options_) about.Set(key, value.Clone());
  std::string message;
  // The fixed list decides the order, whatever order the options came in. Keys that are absent or
  // not strings are skipped: a name App and version 1.2 alone give "App\r\n1.2\r\n".
  for (const char* key : {kAboutNameKey, kAboutVersionKey, kAboutCopyrightKey, kAboutCreditsKey}) {
    if (const std::string* text = about.FindString(key)) message += *text + "\r\n";
  }
  api::MessageBoxSettings settings;
  settings.type = kInformationMessageBoxType;
  settings.message = message;
  if (const std::string* icon_path = about.FindString(kAboutIconPathKey)) {
    // The icon file is read on the calling thread, which needs this permission for the length of
    // the block.
    base::ScopedAllowBlocking allow_blocking;
    ui::AddImageRepsFromPath(&settings.icon, base::FilePath(*icon_path), &base::ReadFileToString);
  }
  // The box only informs, so its answer is ignored.
  browser::alert_box::RunAlert(settings, base::BindOnce([](int32_t, bool) {}));
}

// Fills the jump list's Tasks category in a fixed order: begin, append, commit. The tasks keep the
// order of `tasks`, and an empty vector still commits a list with an empty category.
bool BrowserApplication::SetUserTasks(const std::vector<api::UserTask>& tasks) {
  win::DestinationListEditor editor(GetAppUserModelId());
  if (!editor.Begin(nullptr, nullptr)) return false;
  win::DestinationCategory category;
  category.type = kTasksCategory;
  for (const api::UserTask& task : tasks) {
    win::DestinationItem item;
    item.type = win::DestinationItem::kTask;
    item.path = task.program;
    item.arguments = task.arguments;
    item.title = task.title;
    item.description = task.description;
    item.working_directory = task.working_directory;
    item.icon_path = task.icon_path;
    item.icon_index = task.icon_index;
    category.items.push_back(std::move(item));
  }
  editor.Append({category});
  return editor.Commit();
}

}  // namespace browser
