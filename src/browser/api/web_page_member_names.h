/*
 * Holds the strings under which the page class's members appear to scripts, apart from the code
 * that binds them. The strings are the contract: a constant can be renamed freely within the
 * native code, but a changed string takes the member away from the scripts that call it. Several
 * constants differ from their strings in wording or capitals, so look a member up by its string
 * when starting from script code.
 */
#pragma once

// The script names of the page class's members, in binding order.

namespace api::page_members {

// The string says more than the constant: scripts call `isPageDestroyed`, not `isDestroyed`.
inline constexpr char kIsDestroyed[] = "isPageDestroyed";
inline constexpr char kDestroy[] = "destroy";
// The page's close event has a constant of the same name and the same string in page_events; the
// two namespaces keep the method and the event apart.
inline constexpr char kClose[] = "close";
inline constexpr char kGetBackgroundThrottling[] = "getBackgroundThrottling";
inline constexpr char kSetBackgroundThrottling[] = "setBackgroundThrottling";
inline constexpr char kGetProcessId[] = "getProcessId";
// Capitals follow the script spelling, `OS` here and `URL` or `PDF` further down, while the
// constants write such words as `Os`, `Url` and `Pdf`. Property lookup is case-sensitive, so the
// string must match exactly.
inline constexpr char kGetOsProcessId[] = "getOSProcessId";
// The script name is `equal`, without the final letter of the constant.
inline constexpr char kEquals[] = "equal";
// A leading underscore is part of the property name, and by script convention marks a member that
// is not meant for general use. Dropping it would make a different member.
inline constexpr char kLoadUrl[] = "_loadURL";
inline constexpr char kReload[] = "reload";
inline constexpr char kReloadIgnoringCache[] = "reloadIgnoringCache";
inline constexpr char kGetUrl[] = "getURL";
inline constexpr char kGetTitle[] = "getTitle";
inline constexpr char kIsLoading[] = "isLoading";
inline constexpr char kIsLoadingMainFrame[] = "isLoadingMainFrame";
inline constexpr char kIsWaitingForResponse[] = "isWaitingForResponse";
inline constexpr char kStop[] = "stop";
inline constexpr char kCanGoBack[] = "_canGoBack";
inline constexpr char kGoBack[] = "_goBack";
inline constexpr char kCanGoForward[] = "_canGoForward";
inline constexpr char kGoForward[] = "_goForward";
inline constexpr char kCanGoToOffset[] = "_canGoToOffset";
inline constexpr char kGoToOffset[] = "_goToOffset";
// The one history query of this group without an underscore; its partner `_goToIndex` has one, so
// the spelling cannot be derived from the neighbours.
inline constexpr char kCanGoToIndex[] = "canGoToIndex";
inline constexpr char kGoToIndex[] = "_goToIndex";
inline constexpr char kGetActiveIndex[] = "_getActiveIndex";
inline constexpr char kGetHistoryEntryAtIndex[] = "_getNavigationEntryAtIndex";
// Has no `get` in the script name, unlike the two index getters before it.
inline constexpr char kGetHistoryLength[] = "_historyLength";
inline constexpr char kClearHistory[] = "_clearHistory";
inline constexpr char kIsCrashed[] = "isCrashed";
inline constexpr char kCrashRenderer[] = "forcefullyCrashRenderer";
inline constexpr char kSetUserAgent[] = "setUserAgent";
inline constexpr char kGetUserAgent[] = "getUserAgent";
inline constexpr char kSavePage[] = "savePage";
inline constexpr char kOpenDevTools[] = "openDevTools";
inline constexpr char kCloseDevTools[] = "closeDevTools";
inline constexpr char kIsDevToolsOpened[] = "isDevToolsOpened";
inline constexpr char kIsDevToolsFocused[] = "isDevToolsFocused";
inline constexpr char kGetDevToolsTitle[] = "getDevToolsTitle";
inline constexpr char kSetDevToolsTitle[] = "setDevToolsTitle";
inline constexpr char kEnableDeviceEmulation[] = "enableDeviceEmulation";
inline constexpr char kDisableDeviceEmulation[] = "disableDeviceEmulation";
inline constexpr char kToggleDevTools[] = "toggleDevTools";
inline constexpr char kInspectElement[] = "inspectElement";
// Constant and string are worded differently: the script name speaks of menu shortcuts, the
// constant of key forwarding.
inline constexpr char kSetNoKeyForwarding[] = "setIgnoreMenuShortcuts";
inline constexpr char kSetAudioMuted[] = "setAudioMuted";
inline constexpr char kIsAudioMuted[] = "isAudioMuted";
inline constexpr char kIsCurrentlyAudible[] = "isCurrentlyAudible";
// The editing commands, in the order of the engine's editing group.
inline constexpr char kUndo[] = "undo";
inline constexpr char kRedo[] = "redo";
inline constexpr char kCut[] = "cut";
inline constexpr char kCopy[] = "copy";
inline constexpr char kCenterSelection[] = "centerSelection";
inline constexpr char kPaste[] = "paste";
inline constexpr char kPasteAndMatchStyle[] = "pasteAndMatchStyle";
// A reserved word in script, but allowed as a property name, so `page.delete()` parses.
inline constexpr char kDelete[] = "delete";
inline constexpr char kSelectAll[] = "selectAll";
inline constexpr char kUnselect[] = "unselect";
inline constexpr char kScrollToTop[] = "scrollToTop";
inline constexpr char kScrollToBottom[] = "scrollToBottom";
inline constexpr char kAdjustSelection[] = "adjustSelection";
inline constexpr char kReplace[] = "replace";
inline constexpr char kReplaceMisspelling[] = "replaceMisspelling";
inline constexpr char kFindInPage[] = "findInPage";
inline constexpr char kStopFindInPage[] = "stopFindInPage";
inline constexpr char kFocus[] = "focus";
inline constexpr char kIsFocused[] = "isFocused";
inline constexpr char kSendInputEvent[] = "sendInputEvent";
inline constexpr char kStartDrag[] = "startDrag";
inline constexpr char kIsOffscreen[] = "isOffscreen";
inline constexpr char kSetZoomLevel[] = "setZoomLevel";
inline constexpr char kGetZoomLevel[] = "getZoomLevel";
// Zoom level and zoom factor are separate pairs of members; mixing up their constants would still
// compile, as they are all plain character arrays.
inline constexpr char kSetZoomFactor[] = "setZoomFactor";
inline constexpr char kGetZoomFactor[] = "getZoomFactor";
inline constexpr char kGetType[] = "getType";
inline constexpr char kGetPreloadPaths[] = "_getPreloadPaths";
inline constexpr char kGetLastWebPreferences[] = "getLastWebPreferences";
// The script name says `BrowserWindow` where the constant says window object; the setter near the
// end is `_setOwnerWindow`, so the two strings do not mirror each other.
inline constexpr char kGetOwnerWindowObject[] = "getOwnerBrowserWindow";
inline constexpr char kInspectServiceWorker[] = "inspectServiceWorker";
inline constexpr char kInspectSharedWorker[] = "inspectSharedWorker";
inline constexpr char kInspectSharedWorkerById[] = "inspectSharedWorkerById";
inline constexpr char kGetAllSharedWorkers[] = "getAllSharedWorkers";
inline constexpr char kPrint[] = "_print";
inline constexpr char kPrintToPdf[] = "_printToPDF";
inline constexpr char kSetNextChildPreferences[] = "_setNextChildWebPreferences";
// Scripts know this pair as workspaces, written with a capital S in the middle: `addWorkSpace` and
// `removeWorkSpace`.
inline constexpr char kAddDevToolsFileSystem[] = "addWorkSpace";
inline constexpr char kRemoveDevToolsFileSystem[] = "removeWorkSpace";
// Bound to a function that does nothing, for scripts that still call it.
inline constexpr char kDoNothing[] = "_reservedForFormerFunction";
inline constexpr char kCapturePage[] = "capturePage";
// The policy and port range setters come first and their getters follow after the media source id,
// since the list keeps binding order and does not group pairs. The strings name the peer
// connection, the constants the renderer.
inline constexpr char kSetRendererPolicyText[] = "setPeerConnectionIpPolicy";
inline constexpr char kSetRendererPortRange[] = "setPeerMediaPortRange";
inline constexpr char kGetMediaSourceId[] = "getMediaSourceId";
inline constexpr char kGetRendererPolicyText[] = "getPeerConnectionIpPolicy";
inline constexpr char kGetRendererPortRange[] = "getPeerMediaPortRange";
inline constexpr char kGetProcessMemoryInfo[] = "_getProcessMemoryInfo";
// From here to the main frame the names are properties, read without a call.
inline constexpr char kId[] = "id";
inline constexpr char kSession[] = "session";
inline constexpr char kMainFrame[] = "mainFrame";
// After the properties.
inline constexpr char kSetOwnerWindowFromScript[] = "_setOwnerWindow";

}  // namespace api::page_members
