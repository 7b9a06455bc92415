// The names and texts whose length is fixed from outside, with that length, and each recorded in docs/api.md,
// where later work looks them up. One row per name: a change of a name that breaks its length or leaves the
// record behind fails here.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "src/app/crash_handler_entry.h"
#include "src/app/main_delegate.h"
#include "src/app/process_entry.h"
#include "src/app/refused_script_runtime_flags.h"
#include "src/app/script_runtime_main.h"
#include "src/archive/api/archive_module.h"
#include "src/archive/api/archive_object.h"
#include "src/archive/archive_format.h"
#include "src/binding/class_constructor.h"
#include "src/binding/geometry_converter.h"
#include "src/browser/api/auto_updater.h"
#include "src/browser/api/content_tracing.h"
#include "src/browser/api/crash_reporter.h"
#include "src/browser/api/desktop_capturer.h"
#include "src/browser/api/global_shortcut.h"
#include "src/browser/api/gpu_info_dictionary_builder.h"
#include "src/browser/api/image_view.h"
#include "src/browser/api/ipc_reply_channel.h"
#include "src/browser/api/native_theme.h"
#include "src/browser/api/page_enum_converters.h"
#include "src/browser/api/page_view.h"
#include "src/browser/api/power_monitor.h"
#include "src/browser/api/power_save_blocker.h"
#include "src/browser/api/printing.h"
#include "src/browser/api/screen.h"
#include "src/browser/api/script_layout_manager.h"
#include "src/browser/api/system_preferences.h"
#include "src/browser/api/view.h"
#include "src/browser/api/web_contents_module.h"
#include "src/browser/api/web_page.h"
#include "src/browser/api/web_page_event_names.h"
#include "src/browser/api/web_page_member_names.h"
#include "src/browser/badging/badge_manager.h"
#include "src/browser/browser_client.h"
#include "src/browser/contents/page_preferences.h"
#include "src/browser/relauncher.h"
#include "src/common/api/clipboard_module.h"
#include "src/common/api/native_image_texts.h"
#include "src/renderer/api/context_bridge_module.h"
#include "src/renderer/api/renderer_ipc.h"
#include "src/renderer/api/renderer_web_frame.h"
#include "src/renderer/api/web_utils_module.h"
#include "src/renderer/context_bridge/bridge_errors.h"
#include "src/renderer/context_bridge/hidden_keys.h"
#include "src/renderer/renderer_api_handler.h"
#include "src/runtime/crash_keys.h"
#include "src/runtime/crash_reporter_client.h"
#include "src/runtime/logging_setup.h"
#include "src/runtime/page_switches.h"
#include "src/runtime/path_keys.h"

namespace app {
namespace {

// Ties string constants from across the program to a hand-written length and to the text of the
// API reference. Each entry of the constant table carries a label for failure messages, the
// constant's own text and the expected length; the single test loads the reference once and walks
// the table, making two independent checks per entry. The reference has to be in memory before the
// walk starts, since every entry is searched for in that one string. The modules behind the
// included headers are not run; just their constants are read, and the test changes no state
// outside itself.
struct RecordedName {
  // The label is a plain string literal that the compiler does not compare with the constant in
  // the second column. When a constant is renamed, the second column stops compiling but this one
  // does not, so both have to be edited together. No check reads it; it goes into the trace that
  // names the failing row. A label left behind would therefore not fail the test, but it would
  // send the reader of a failure to the wrong constant.
  const char* constant;
  // A view of the constant itself, not a copy of its text typed in again, so a changed constant
  // reaches both checks at the next build without an edit here. The view owns nothing and relies
  // on the constant's storage, which is static because the table is constexpr. Where a view is
  // made from a pointer to characters, it ends before the first zero byte, and the terminator is
  // not part of its size.
  std::string_view text;
  // Counted in char units without the terminator, which is the unit that text.size() returns. For
  // plain ASCII this equals the number of letters, spaces and punctuation marks; a character that
  // UTF-8 encodes in two bytes would count as 2. The number has to stay a literal typed by hand:
  // if it were computed from the text, the two sides of the comparison would move together and the
  // length check could not fail.
  size_t length;
};

// Being constexpr, the table accepts only constants that are usable in constant expressions, and a
// negative length would be refused as a narrowing conversion. It stands inside namespace app, so
// that namespace's own constants are written unqualified in the second column while the label
// still spells app::. Order and grouping have no effect on the result, and two rows may hold the
// same text, as each is checked by itself. A new constant is covered once it has a row here, and
// its header must be among the includes. The lengths run from 2 to 224; none is 0.
constexpr RecordedName kRecordedNames[] = {
    // The runtime core.
    {"runtime::kLogToFileWord", runtime::kLogToFileWord, 4},
    {"runtime::kDefaultLogFileName", runtime::kDefaultLogFileName, 18},
    {"runtime::kLoggingFailureText", runtime::kLoggingFailureText, 22},
    {"runtime::kBrowserProcessTypeText", runtime::kBrowserProcessTypeText, 7},
    {"runtime::kScriptRuntimeProcessTypeText", runtime::kScriptRuntimeProcessTypeText, 4},
    {"runtime::kLogsDirectoryName", runtime::kLogsDirectoryName, 4},
    {"runtime::kCrashDumpsDirectoryName", runtime::kCrashDumpsDirectoryName, 8},
    {"runtime::kEngineStateDirectoryName", runtime::kEngineStateDirectoryName, 12},
    // The entry.
    {"app::kBrowserSnapshotFileName", kBrowserSnapshotFileName, 31},
    {"app::kRefusedFlagMessagePrefix", kRefusedFlagMessagePrefix, 21},
    {"app::kRefusedFlagMessageSuffix", kRefusedFlagMessageSuffix, 29},
    {"app::kUnusableCommandLineMessage", kUnusableCommandLineMessage, 32},
    {"app::kCrashClientDataSwitch", kCrashClientDataSwitch, 19},
    {"app::kCrashDatabasePathSwitch", kCrashDatabasePathSwitch, 13},
    {"runtime::kCrashDumpDirectoryVariable", runtime::kCrashDumpDirectoryVariable, 22},
    {"app::kNoAttachConsoleVariable", kNoAttachConsoleVariable, 26},
    // The main process.
    {"browser::kExpectedChildProgramCrashKey", browser::kExpectedChildProgramCrashKey, 30},
    {"browser::kProfileInitScriptsVariable", browser::kProfileInitScriptsVariable, 29},
    {"browser::kProfileInitScriptsSwitch", browser::kProfileInitScriptsSwitch, 21},
    {"browser::kRelauncherTypeArgument", browser::kRelauncherTypeArgument, 17},
    {"browser::kNoSandboxArgument", browser::kNoSandboxArgument, 12},
    {"browser::kNoHelperText", browser::kNoHelperText, 20},
    {"browser::kHelperLaunchFailedText", browser::kHelperLaunchFailedText, 26},
    {"browser::kBadCommandLineText", browser::kBadCommandLineText, 52},
    {"browser::kNoParentText", browser::kNoParentText, 35},
    {"browser::kNothingToRelaunchText", browser::kNothingToRelaunchText, 19},
    {"browser::kAppLaunchFailedText", browser::kAppLaunchFailedText, 24},
    // Windows and views.
    {"binding::kCalledWithoutNewMessage", binding::kCalledWithoutNewMessage, 25},
    {"api::kViewClassName", api::kViewClassName, 4},
    {"api::kAddChildViewName", api::kAddChildViewName, 12},
    {"api::kRemoveChildViewName", api::kRemoveChildViewName, 15},
    {"api::kChildrenName", api::kChildrenName, 8},
    {"api::kSetBoundsName", api::kSetBoundsName, 9},
    {"api::kGetBoundsName", api::kGetBoundsName, 9},
    {"api::kSetBackgroundColorName", api::kSetBackgroundColorName, 18},
    {"api::kSetLayoutName", api::kSetLayoutName, 9},
    {"api::kSetVisibleName", api::kSetVisibleName, 10},
    {"api::kBoundsChangedEventName", api::kBoundsChangedEventName, 14},
    {"api::kViewCycleMessage", api::kViewCycleMessage, 39},
    {"api::kOrientationKey", api::kOrientationKey, 11},
    {"api::kMainAxisAlignmentKey", api::kMainAxisAlignmentKey, 17},
    {"api::kCrossAxisAlignmentKey", api::kCrossAxisAlignmentKey, 18},
    {"api::kInteriorMarginKey", api::kInteriorMarginKey, 14},
    {"api::kMinimumCrossAxisSizeKey", api::kMinimumCrossAxisSizeKey, 20},
    {"api::kCollapseMarginsKey", api::kCollapseMarginsKey, 15},
    {"api::kIncludeHostInsetsKey", api::kIncludeHostInsetsKey, 25},
    {"api::kIgnoreDefaultMainAxisMarginsKey", api::kIgnoreDefaultMainAxisMarginsKey, 28},
    {"api::kFlexAllocationOrderKey", api::kFlexAllocationOrderKey, 19},
    {"api::kLayoutFunctionKey", api::kLayoutFunctionKey, 23},
    {"api::kLayoutWidthKey", api::kLayoutWidthKey, 5},
    {"api::kLayoutHeightKey", api::kLayoutHeightKey, 6},
    {"api::kLayoutSizeKey", api::kLayoutSizeKey, 4},
    {"api::kChildLayoutsKey", api::kChildLayoutsKey, 7},
    {"api::kChildLayoutViewKey", api::kChildLayoutViewKey, 4},
    {"api::kChildLayoutBoundsKey", api::kChildLayoutBoundsKey, 6},
    {"api::kChildLayoutVisibleKey", api::kChildLayoutVisibleKey, 7},
    {"api::kImageViewClassName", api::kImageViewClassName, 9},
    {"api::kSetImageName", api::kSetImageName, 8},
    {"api::kPageViewClassName", api::kPageViewClassName, 15},
    {"api::kPageGetterName", api::kPageGetterName, 11},
    {"api::kWebPreferencesOptionKey", api::kWebPreferencesOptionKey, 14},
    {"api::kPageOptionKey", api::kPageOptionKey, 11},
    {"api::kOptionsNotObjectMessage", api::kOptionsNotObjectMessage, 25},
    {"api::kWebPreferencesNotObjectMessage", api::kWebPreferencesNotObjectMessage, 40},
    {"api::kPageOptionNotPageMessage", api::kPageOptionNotPageMessage, 41},
    {"api::kPageAlreadyOwnedMessage", api::kPageAlreadyOwnedMessage, 51},
    // The main process's system modules.
    {"api::kGpuDeviceKey", api::kGpuDeviceKey, 9},
    {"api::kVideoDecodeProfileKey", api::kVideoDecodeProfileKey, 38},
    {"api::kVideoEncodeProfileKey", api::kVideoEncodeProfileKey, 38},
    {"api::kImageDecodeProfileKey", api::kImageDecodeProfileKey, 38},
    {"api::kAuxAttributesKey", api::kAuxAttributesKey, 13},
    {"api::kOverlayInfoKey", api::kOverlayInfoKey, 11},
    {"api::kGlobalShortcutNotReadyError", api::kGlobalShortcutNotReadyError, 53},
    {"api::kNativeThemeTypeName", api::kNativeThemeTypeName, 11},
    {"api::kNativeThemeUpdatedEvent", api::kNativeThemeUpdatedEvent, 7},
    {"api::kReducedTransparencyProperty", api::kReducedTransparencyProperty, 26},
    {"api::kIncreasedContrastProperty", api::kIncreasedContrastProperty, 26},
    {"api::kInvertedColorsProperty", api::kInvertedColorsProperty, 26},
    {"api::kCreatePowerMonitorExport", api::kCreatePowerMonitorExport, 18},
    {"api::kGetSystemIdleStateExport", api::kGetSystemIdleStateExport, 18},
    {"api::kGetCurrentThermalStateExport", api::kGetCurrentThermalStateExport, 22},
    {"api::kGetSystemIdleTimeExport", api::kGetSystemIdleTimeExport, 17},
    {"api::kIsOnBatteryPowerExport", api::kIsOnBatteryPowerExport, 16},
    {"api::kPowerMonitorTypeName", api::kPowerMonitorTypeName, 12},
    {"api::kOnBatteryEvent", api::kOnBatteryEvent, 10},
    {"api::kOnMainsPowerEvent", api::kOnMainsPowerEvent, 5},
    {"api::kSuspendEvent", api::kSuspendEvent, 7},
    {"api::kResumeEvent", api::kResumeEvent, 6},
    {"api::kLockScreenEvent", api::kLockScreenEvent, 11},
    {"api::kUnlockScreenEvent", api::kUnlockScreenEvent, 13},
    {"api::kThermalStateChangeEvent", api::kThermalStateChangeEvent, 20},
    {"api::kSpeedLimitChangeEvent", api::kSpeedLimitChangeEvent, 18},
    {"api::kThermalStateKey", api::kThermalStateKey, 5},
    {"api::kSpeedLimitKey", api::kSpeedLimitKey, 5},
    {"api::kSessionIdUnreadableLog", api::kSessionIdUnreadableLog, 53},
    {"api::kPowerSaveBlockerExportName", api::kPowerSaveBlockerExportName, 16},
    {"api::kPreventAppSuspensionName", api::kPreventAppSuspensionName, 22},
    {"api::kPreventDisplaySleepName", api::kPreventDisplaySleepName, 21},
    {"api::kWakeLockDescription", api::kWakeLockDescription, 8},
    {"binding::kDisplayBoundsKey", binding::kDisplayBoundsKey, 6},
    {"api::kCreateScreenExportName", api::kCreateScreenExportName, 12},
    {"api::kScreenTypeName", api::kScreenTypeName, 6},
    {"api::kDisplayAddedEvent", api::kDisplayAddedEvent, 13},
    {"api::kDisplayRemovedEvent", api::kDisplayRemovedEvent, 15},
    {"api::kDisplayMetricsChangedEvent", api::kDisplayMetricsChangedEvent, 23},
    {"api::kScreenNotReadyError", api::kScreenNotReadyError, 62},
    {"api::kNoDisplayServiceError", api::kNoDisplayServiceError, 32},
    // The auto-updater.
    {"api::kAutoUpdaterExport", api::kAutoUpdaterExport, 11},
    {"api::kCheckingForUpdateEvent", api::kCheckingForUpdateEvent, 19},
    {"api::kUpdateAvailableEvent", api::kUpdateAvailableEvent, 16},
    {"api::kUpdateNotAvailableEvent", api::kUpdateNotAvailableEvent, 20},
    {"api::kUpdateDownloadedEvent", api::kUpdateDownloadedEvent, 17},
    {"api::kBeforeQuitForUpdateEvent", api::kBeforeQuitForUpdateEvent, 22},
    {"api::kErrorEvent", api::kErrorEvent, 5},
    // Content tracing.
    {"api::kGetCategoriesExport", api::kGetCategoriesExport, 13},
    {"api::kStartRecordingExport", api::kStartRecordingExport, 14},
    {"api::kStopRecordingExport", api::kStopRecordingExport, 13},
    {"api::kGetTraceBufferUsageExport", api::kGetTraceBufferUsageExport, 19},
    {"api::kCategoryFilterKey", api::kCategoryFilterKey, 14},
    {"api::kTraceOptionsKey", api::kTraceOptionsKey, 12},
    {"api::kBufferFullnessKey", api::kBufferFullnessKey, 10},
    {"api::kBufferEventCountKey", api::kBufferEventCountKey, 5},
    {"api::kNotRecordingError", api::kNotRecordingError, 45},
    {"api::kStopRefusedError", api::kStopRefusedError, 22},
    {"api::kNoTemporaryTraceFileError", api::kNoTemporaryTraceFileError, 46},
    {"browser::kProductToken", browser::kProductToken, 21},
    // Pages.
    {"api::kCurrentTabDispositionText", api::kCurrentTabDispositionText, 7},
    {"api::kOtherDispositionText", api::kOtherDispositionText, 5},
    {"runtime::kWebViewTypeText", runtime::kWebViewTypeText, 7},
    {"api::WebPage::kClassName", api::WebPage::kClassName, 11},
    {"api::kFromIdExport", api::kFromIdExport, 6},
    {"api::kFromFrameExport", api::kFromFrameExport, 9},
    {"api::kFromDevToolsTargetIdExport", api::kFromDevToolsTargetIdExport, 20},
    {"api::kGetAllWebContentsExport", api::kGetAllWebContentsExport, 17},
    {"api::kBackgroundThrottlingOption", api::kBackgroundThrottlingOption, 20},
    {"api::kPageTypeOption", api::kPageTypeOption, 4},
    {"api::kUseGuestDefaultColorOption", api::kUseGuestDefaultColorOption, 11},
    {"api::kEmbedderOption", api::kEmbedderOption, 8},
    {"api::kDevToolsOption", api::kDevToolsOption, 8},
    {"api::kSessionOption", api::kSessionOption, 7},
    {"api::kPartitionOption", api::kPartitionOption, 9},
    {"api::kDestroyingEvent", api::kDestroyingEvent, 12},
    {"api::kDestroyedEvent", api::kDestroyedEvent, 9},
    {"api::page_members::kIsDestroyed", api::page_members::kIsDestroyed, 15},
    {"api::page_members::kDestroy", api::page_members::kDestroy, 7},
    {"api::page_members::kClose", api::page_members::kClose, 5},
    {"api::page_members::kGetProcessId", api::page_members::kGetProcessId, 12},
    {"api::page_members::kGetOsProcessId", api::page_members::kGetOsProcessId, 14},
    {"api::page_members::kEquals", api::page_members::kEquals, 5},
    {"api::page_members::kGetUrl", api::page_members::kGetUrl, 6},
    {"api::page_members::kGetTitle", api::page_members::kGetTitle, 8},
    {"api::page_members::kIsLoading", api::page_members::kIsLoading, 9},
    {"api::page_members::kIsLoadingMainFrame", api::page_members::kIsLoadingMainFrame, 18},
    {"api::page_members::kIsWaitingForResponse", api::page_members::kIsWaitingForResponse, 20},
    {"api::page_members::kStop", api::page_members::kStop, 4},
    {"api::page_members::kSetUserAgent", api::page_members::kSetUserAgent, 12},
    {"api::page_members::kGetUserAgent", api::page_members::kGetUserAgent, 12},
    {"api::page_members::kIsOffscreen", api::page_members::kIsOffscreen, 11},
    {"api::page_members::kGetType", api::page_members::kGetType, 7},
    {"api::page_members::kGetPreloadPaths", api::page_members::kGetPreloadPaths, 16},
    {"api::page_members::kId", api::page_members::kId, 2},
    {"api::page_members::kSession", api::page_members::kSession, 7},
    {"api::page_members::kLoadUrl", api::page_members::kLoadUrl, 8},
    {"api::page_members::kReload", api::page_members::kReload, 6},
    {"api::page_members::kReloadIgnoringCache", api::page_members::kReloadIgnoringCache, 19},
    {"api::page_members::kCanGoBack", api::page_members::kCanGoBack, 10},
    {"api::page_members::kGoBack", api::page_members::kGoBack, 7},
    {"api::page_members::kCanGoForward", api::page_members::kCanGoForward, 13},
    {"api::page_members::kGoForward", api::page_members::kGoForward, 10},
    {"api::page_members::kCanGoToOffset", api::page_members::kCanGoToOffset, 14},
    {"api::page_members::kGoToOffset", api::page_members::kGoToOffset, 11},
    {"api::page_members::kCanGoToIndex", api::page_members::kCanGoToIndex, 12},
    {"api::page_members::kGoToIndex", api::page_members::kGoToIndex, 10},
    {"api::page_members::kGetActiveIndex", api::page_members::kGetActiveIndex, 15},
    {"api::page_members::kGetHistoryEntryAtIndex", api::page_members::kGetHistoryEntryAtIndex, 26},
    {"api::page_members::kGetHistoryLength", api::page_members::kGetHistoryLength, 14},
    {"api::page_members::kClearHistory", api::page_members::kClearHistory, 13},
    {"api::kLoadReferrerOption", api::kLoadReferrerOption, 12},
    {"api::kLoadUserAgentOption", api::kLoadUserAgentOption, 9},
    {"api::kLoadExtraHeadersOption", api::kLoadExtraHeadersOption, 12},
    {"api::kLoadPostDataOption", api::kLoadPostDataOption, 8},
    {"api::kLoadBaseUrlForDataOption", api::kLoadBaseUrlForDataOption, 17},
    {"api::kLoadBypassCacheOption", api::kLoadBypassCacheOption, 19},
    {"api::kHistoryEntryUrlKey", api::kHistoryEntryUrlKey, 3},
    {"api::kHistoryEntryTitleKey", api::kHistoryEntryTitleKey, 5},
    {"api::page_events::kDidStartLoading", api::page_events::kDidStartLoading, 17},
    {"api::page_events::kDidStopLoading", api::page_events::kDidStopLoading, 16},
    {"api::page_events::kDomReady", api::page_events::kDomReady, 9},
    {"api::page_events::kDidFrameFinishLoad", api::page_events::kDidFrameFinishLoad, 21},
    {"api::page_events::kDidFinishLoad", api::page_events::kDidFinishLoad, 15},
    {"api::page_events::kDidFailLoad", api::page_events::kDidFailLoad, 13},
    {"api::page_events::kDidStartNavigation", api::page_events::kDidStartNavigation, 20},
    {"api::page_events::kDidRedirectNavigation", api::page_events::kDidRedirectNavigation, 23},
    {"api::page_events::kDidFailProvisionalLoad", api::page_events::kDidFailProvisionalLoad, 25},
    {"api::page_events::kDidNavigateInPage", api::page_events::kDidNavigateInPage, 20},
    {"api::page_events::kDidFrameNavigate", api::page_events::kDidFrameNavigate, 18},
    {"api::page_events::kDidNavigate", api::page_events::kDidNavigate, 12},
    {"api::page_events::kLoadCommit", api::page_events::kLoadCommit, 11},
    {"api::page_events::kPageTitleUpdated", api::page_events::kPageTitleUpdated, 18},
    {"api::page_events::kRenderProcessGone", api::page_events::kRenderProcessGone, 19},
    {"api::page_events::kNavigationUrlKey", api::page_events::kNavigationUrlKey, 3},
    {"api::page_events::kNavigationSameDocumentKey", api::page_events::kNavigationSameDocumentKey, 14},
    {"api::page_events::kNavigationMainFrameKey", api::page_events::kNavigationMainFrameKey, 11},
    {"api::page_events::kProcessGoneReasonKey", api::page_events::kProcessGoneReasonKey, 6},
    {"api::page_events::kProcessGoneExitCodeKey", api::page_events::kProcessGoneExitCodeKey, 8},
    {"api::page_events::kLoadFailureWarningLeadIn", api::page_events::kLoadFailureWarningLeadIn, 20},
    {"api::page_events::kIpcMessage", api::page_events::kIpcMessage, 12},
    {"api::page_events::kIpcInvoke", api::page_events::kIpcInvoke, 11},
    {"api::page_events::kIpcMessageSync", api::page_events::kIpcMessageSync, 17},
    {"api::page_events::kIpcPostMessage", api::page_events::kIpcPostMessage, 10},
    {"api::page_events::kIpcMessageHost", api::page_events::kIpcMessageHost, 16},
    {"api::page_events::kIpcReplyChannelKey", api::page_events::kIpcReplyChannelKey, 13},
    {"api::page_events::kIpcFrameIdKey", api::page_events::kIpcFrameIdKey, 7},
    {"api::page_events::kIpcProcessIdKey", api::page_events::kIpcProcessIdKey, 9},
    {"api::kIpcErrorKey", api::kIpcErrorKey, 5},
    {"api::kPageGoneError", api::kPageGoneError, 25},
    {"api::kNeverAnsweredError", api::kNeverAnsweredError, 20},
    {"api::IpcReplyChannel::kTypeName", api::IpcReplyChannel::kTypeName, 12},
    {"api::IpcReplyChannel::kSendReplyMethod", api::IpcReplyChannel::kSendReplyMethod, 9},
    {"contents::kAutoplayPolicyOption", contents::kAutoplayPolicyOption, 14},
    {"contents::kDefaultFontFamilyOption", contents::kDefaultFontFamilyOption, 17},
    {"contents::kDefaultFontSizeOption", contents::kDefaultFontSizeOption, 15},
    {"contents::kDefaultMonospaceFontSizeOption", contents::kDefaultMonospaceFontSizeOption, 24},
    {"contents::kMinimumFontSizeOption", contents::kMinimumFontSizeOption, 15},
    {"contents::kDefaultEncodingOption", contents::kDefaultEncodingOption, 15},
    {"contents::kCommandLineSwitchesOption", contents::kCommandLineSwitchesOption, 19},
    {"contents::kDisablePopupsOption", contents::kDisablePopupsOption, 13},
    {"contents::kDisableDialogsOption", contents::kDisableDialogsOption, 14},
    {"contents::kSafeDialogsOption", contents::kSafeDialogsOption, 11},
    {"contents::kSafeDialogsMessageOption", contents::kSafeDialogsMessageOption, 18},
    {"contents::kIgnoreMenuShortcutsOption", contents::kIgnoreMenuShortcutsOption, 19},
    {"contents::kScriptCacheOptionsOption", contents::kScriptCacheOptionsOption, 14},
    {"contents::kRelativePreloadError", contents::kRelativePreloadError, 39},
    {"api::kSystemPreferencesExportName", api::kSystemPreferencesExportName, 17},
    {"api::kSystemPreferencesTypeName", api::kSystemPreferencesTypeName, 17},
    {"api::kAccentColorChangedEvent", api::kAccentColorChangedEvent, 20},
    {"api::kSystemColorsChangedEvent", api::kSystemColorsChangedEvent, 13},
    {"api::kRichAnimationKey", api::kRichAnimationKey, 25},
    {"api::kScrollAnimationKey", api::kScrollAnimationKey, 31},
    {"api::kReducedMotionKey", api::kReducedMotionKey, 20},
    {"api::kInvalidMediaTypeError", api::kInvalidMediaTypeError, 18},
    {"api::kMediaAccessNotDetermined", api::kMediaAccessNotDetermined, 14},
    {"api::kMediaAccessDenied", api::kMediaAccessDenied, 6},
    {"api::kMediaAccessRestricted", api::kMediaAccessRestricted, 10},
    {"api::kMediaAccessUnknown", api::kMediaAccessUnknown, 7},
    {"api::kNoDeviceAccessFactoryLog", api::kNoDeviceAccessFactoryLog, 40},
    {"api::kNoDeviceAccessInformationLog", api::kNoDeviceAccessInformationLog, 33},
    // The crash reporter.
    {"api::kStartCrashReporterExport", api::kStartCrashReporterExport, 5},
    {"api::kAddExtraParameterExport", api::kAddExtraParameterExport, 17},
    {"api::kRemoveExtraParameterExport", api::kRemoveExtraParameterExport, 20},
    {"api::kGetParametersExport", api::kGetParametersExport, 13},
    {"api::kGetUploadedReportsExport", api::kGetUploadedReportsExport, 18},
    {"api::kSetUploadToServerExport", api::kSetUploadToServerExport, 17},
    {"api::kGetUploadToServerExport", api::kGetUploadToServerExport, 17},
    {"api::kUploadedReportDateKey", api::kUploadedReportDateKey, 4},
    {"api::kUploadedReportIdKey", api::kUploadedReportIdKey, 2},
    // The application badge from pages.
    {"browser::kZeroBadgeBadMessage", browser::kZeroBadgeBadMessage, 85},
    // The desktop capturer.
    {"api::kCreateDesktopCapturerExport", api::kCreateDesktopCapturerExport, 21},
    {"api::kSystemPickerAvailableExport", api::kSystemPickerAvailableExport, 35},
    {"api::kSourceNameKey", api::kSourceNameKey, 4},
    {"api::kSourceIdKey", api::kSourceIdKey, 2},
    {"api::kSourceThumbnailKey", api::kSourceThumbnailKey, 9},
    {"api::kSourceDisplayIdKey", api::kSourceDisplayIdKey, 10},
    {"api::kSourceAppIconKey", api::kSourceAppIconKey, 7},
    {"api::kCaptureFailedMessage", api::kCaptureFailedMessage, 22},
    // Printing.
    {"api::kGetPrinterListExport", api::kGetPrinterListExport, 19},
    {"api::kPrinterNameKey", api::kPrinterNameKey, 4},
    {"api::kPrinterDisplayNameKey", api::kPrinterDisplayNameKey, 11},
    {"api::kPrinterDescriptionKey", api::kPrinterDescriptionKey, 11},
    {"api::kPrinterStatusKey", api::kPrinterStatusKey, 6},
    {"api::kPrinterIsDefaultKey", api::kPrinterIsDefaultKey, 9},
    {"api::kPrinterOptionsKey", api::kPrinterOptionsKey, 7},
    {"api::kEnumerationFailedLog", api::kEnumerationFailedLog, 28},
    // The application archive's format.
    {"archive::kChildTableKey", archive::kChildTableKey, 5},
    {"archive::kLinkTargetKey", archive::kLinkTargetKey, 4},
    {"archive::kContentLengthKey", archive::kContentLengthKey, 4},
    {"archive::kUnpackedKey", archive::kUnpackedKey, 8},
    {"archive::kDataPositionKey", archive::kDataPositionKey, 6},
    {"archive::kExecutableKey", archive::kExecutableKey, 10},
    {"archive::kIntegrityKey", archive::kIntegrityKey, 9},
    {"archive::kDigestAlgorithmKey", archive::kDigestAlgorithmKey, 9},
    {"archive::kWholeDigestKey", archive::kWholeDigestKey, 4},
    {"archive::kBlockSizeKey", archive::kBlockSizeKey, 9},
    {"archive::kBlockDigestsKey", archive::kBlockDigestsKey, 6},
    {"archive::kSha256AlgorithmName", archive::kSha256AlgorithmName, 6},
    {"archive::kArchiveExtension", archive::kArchiveExtension, 5},
    {"archive::kUnpackedFolderExtension", archive::kUnpackedFolderExtension, 8},
    // The archive module for scripts.
    {"api::kSplitFunctionName", api::kSplitFunctionName, 9},
    {"api::kIsArchiveKey", api::kIsArchiveKey, 6},
    {"api::kArchivePathKey", api::kArchivePathKey, 8},
    {"api::kInnerPathKey", api::kInnerPathKey, 8},
    {"api::kArchiveClassName", api::kArchiveClassName, 7},
    {"api::kPathIsInvalidMessage", api::kPathIsInvalidMessage, 28},
    {"api::kCannotOpenMessage", api::kCannotOpenMessage, 28},
    {"api::kNodeKindKey", api::kNodeKindKey, 4},
    // The renderer's context bridge.
    {"api::kPublishIntoWorldExport", api::kPublishIntoWorldExport, 16},
    {"api::kOverrideMainWorldValueExport", api::kOverrideMainWorldValueExport, 37},
    {"api::kOverrideMainWorldAccessorExport", api::kOverrideMainWorldAccessorExport, 40},
    {"api::kIsCallerInTheMainWorldExport", api::kIsCallerInTheMainWorldExport, 22},
    {"context_bridge::kProxiedFunctionKey", context_bridge::kProxiedFunctionKey, 34},
    {"context_bridge::kWrappedFunctionKey", context_bridge::kWrappedFunctionKey, 31},
    {"context_bridge::kWrappedReceiverKey", context_bridge::kWrappedReceiverKey, 40},
    {"context_bridge::kDynamicPropertiesKey", context_bridge::kDynamicPropertiesKey, 48},
    {"context_bridge::kNestingTooDeepMessage", context_bridge::kNestingTooDeepMessage, 23},
    {"context_bridge::kKeyAlreadyPresentMessage", context_bridge::kKeyAlreadyPresentMessage, 70},
    {"context_bridge::kCallThrewWithoutMessage", context_bridge::kCallThrewWithoutMessage, 110},
    {"context_bridge::kResultDidNotPassMessage", context_bridge::kResultDidNotPassMessage, 148},
    {"context_bridge::kFulfilmentDidNotPassMessage", context_bridge::kFulfilmentDidNotPassMessage, 221},
    {"context_bridge::kRejectionDidNotPassMessage", context_bridge::kRejectionDidNotPassMessage, 224},
    // The renderer's web utilities and crash reporter (whose names are the plain script runtime's).
    {"api::kFilePathOfFileExport", api::kFilePathOfFileExport, 14},
    {"api::kNotAFileObjectMessage", api::kNotAFileObjectMessage, 73},
    {"runtime::kSetCrashKeyFunctionName", runtime::kSetCrashKeyFunctionName, 17},
    {"runtime::kRemoveCrashKeyFunctionName", runtime::kRemoveCrashKeyFunctionName, 20},
    {"runtime::kGetCrashKeysFunctionName", runtime::kGetCrashKeysFunctionName, 13},
    // The renderer's IPC module.
    {"api::kRendererIpcTypeName", api::kRendererIpcTypeName, 11},
    {"api::kIpcUnboundMessage", api::kIpcUnboundMessage, 44},
    {"api::kTransferListMessage", api::kTransferListMessage, 26},
    // Native images and the clipboard.
    {"api::kNativeImageTypeName", api::kNativeImageTypeName, 11},
    {"api::kIconFileExtension", api::kIconFileExtension, 4},
    {"api::kImageLoadFailedPrefix", api::kImageLoadFailedPrefix, 32},
    {"api::kNotAPathOrImageMessage", api::kNotAPathOrImageMessage, 45},
    {"api::kNotABufferMessage", api::kNotABufferMessage, 28},
    {"api::kClipboardImageBeforeReadyMessage", api::kClipboardImageBeforeReadyMessage, 73},
    // The renderer's web-frame object and its script runners.
    {"api::kWebFrameExport", api::kWebFrameExport, 9},
    {"api::kRendererWebFrameTypeName", api::kRendererWebFrameTypeName, 16},
    {"api::kFrameGoneLead", api::kFrameGoneLead, 44},
    {"api::kFrameGoneTail", api::kFrameGoneTail, 18},
    {"api::kRunScriptName", api::kRunScriptName, 17},
    {"api::kRunScriptInWorldName", api::kRunScriptInWorldName, 32},
    {"api::kAsynchronousMode", api::kAsynchronousMode, 12},
    {"api::kAsynchronousBlockingLoadMode", api::kAsynchronousBlockingLoadMode, 26},
    {"api::kScriptCodeKey", api::kScriptCodeKey, 4},
    {"api::kScriptUrlKey", api::kScriptUrlKey, 3},
    {"api::kScriptWithoutCodeMessage", api::kScriptWithoutCodeMessage, 14},
    {"api::kNoResultMessage", api::kNoResultMessage, 100},
    {"api::kEmptyResultMessage", api::kEmptyResultMessage, 108},
    {"api::kResultNotCopiedMessage", api::kResultNotCopiedMessage, 68},
    {"api::kStyleSheetOriginKey", api::kStyleSheetOriginKey, 9},
    {"api::kReadPreferenceName", api::kReadPreferenceName, 16},
    {"api::kCommitTextName", api::kCommitTextName, 10},
    {"api::kWordIsMisspelledName", api::kWordIsMisspelledName, 16},
    {"api::kSuggestionsForWordName", api::kSuggestionsForWordName, 18},
    {"api::kHiddenPagePreference", api::kHiddenPagePreference, 10},
    {"api::kEmbedderElementNamesName", api::kEmbedderElementNamesName, 31},
    {"api::kSetZoomLevelName", api::kSetZoomLevelName, 12},
    {"api::kGetZoomLevelName", api::kGetZoomLevelName, 12},
    {"api::kZoomFactorTooSmallMessage", api::kZoomFactorTooSmallMessage, 46},
    {"api::kWorldSecurityOriginKey", api::kWorldSecurityOriginKey, 14},
    {"api::kWorldPolicyKey", api::kWorldPolicyKey, 3},
    {"api::kWorldNameKey", api::kWorldNameKey, 4},
    {"api::kPolicyWithoutOriginMessage", api::kPolicyWithoutOriginMessage, 60},
    // The renderer's frame services.
    {"renderer::kNoHiddenIpcObjectLog", renderer::kNoHiddenIpcObjectLog, 58},
    {"renderer::kNoSnapshotFileLog", renderer::kNoSnapshotFileLog, 40},
};

// For a deliberate change of a text, three places have to agree: the constant, the length in its
// row and the reference. Take api::kViewClassName with length 4: a new text of five characters
// fails the first check as 4 against 5, and also the second one until the reference contains it. A
// new text that again has four characters passes the first check, so the search in the reference
// is then the one that notices the change. The search goes from the table to the reference, so
// wording there that no row holds has no influence on the result.
TEST(RecordedNamesTest, EachNameHasItsFixedLengthAndIsRecorded) {
  // Holds the whole reference for the length of the test. It is declared outside the loop so that
  // the file is read once and not again for each row, and the rows only search it, so no row can
  // affect the result of a later one.
  std::string api_reference;
  // This must be the fatal form, which leaves the test at once when the read reports failure. With
  // an EXPECT the loop would go on, and if nothing had been read into the string, every row would
  // report its text as absent, hiding the one real cause under hundreds of failures. The location
  // comes from a macro and is thus fixed when the test is compiled: if the document moves, the
  // macro has to follow and the test has to be rebuilt.
  ASSERT_TRUE(base::ReadFileToString(base::FilePath(KESTRANE_API_REFERENCE_PATH), &api_reference));
  // The range is the array itself, so its size is taken from the initializer, and an added or
  // removed row needs no count to be kept up to date. The checks in the body are non-fatal, which
  // lets one run go through the table to its end and list all the rows that disagree, not just the
  // first. An ASSERT in the body would end the test at the first bad row.
  for (const RecordedName& name : kRecordedNames) {
    // All rows share the same two check lines, so without this trace a length failure would show
    // two numbers and a line, but not which constant they belong to. The trace lasts until the end
    // of the iteration, so it covers both checks and is gone before the next row sets its own. The
    // message has the form label = "text"; the quotes make a space at the start or end of a text
    // visible, which matters where a length is off by one. The view is turned into a std::string
    // explicitly because joining it to a std::string with + is not generally available.
    SCOPED_TRACE(std::string(name.constant) + " = \"" + std::string(name.text) + "\"");
    // Both sides are size_t, so the comparison is free of signed and unsigned mixing. For example,
    // the row api::kErrorEvent gives 5 on the left, and its text must have exactly 5 chars; 4 or 6
    // both fail, as the length is an exact value and not an upper limit. This check is also what
    // would catch a constant that became empty: an empty string is a substring of any text, so the
    // search below would accept it, while no row expects a length of 0.
    EXPECT_EQ(name.length, name.text.size());
    // A plain substring search: case, spaces and punctuation have to match exactly, but the text
    // may stand at any position in the reference, whatever the heading or the words around it. A
    // long message must therefore appear there in one unbroken piece; a line break put in the
    // middle of it, as when a paragraph is rewrapped, makes its row fail although the wording is
    // the same. The explicit std::string gives the matcher a string of its own, since a view does
    // not convert to one implicitly. On failure the output can include the searched document, so
    // the trace above is the quickest way to the row.
    EXPECT_THAT(api_reference, ::testing::HasSubstr(std::string(name.text)));
  }
}

}  // namespace
}  // namespace app
