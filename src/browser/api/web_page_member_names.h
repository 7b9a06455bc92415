#pragma once

// The script names of the page class's members, in binding order.

namespace api::page_members {

inline constexpr char kIsDestroyed[] = "isPageDestroyed";
inline constexpr char kDestroy[] = "destroy";
inline constexpr char kClose[] = "close";
inline constexpr char kGetProcessId[] = "getProcessId";
inline constexpr char kGetOsProcessId[] = "getOSProcessId";
inline constexpr char kEquals[] = "equal";
inline constexpr char kGetUrl[] = "getURL";
inline constexpr char kGetTitle[] = "getTitle";
inline constexpr char kIsLoading[] = "isLoading";
inline constexpr char kIsLoadingMainFrame[] = "isLoadingMainFrame";
inline constexpr char kIsWaitingForResponse[] = "isWaitingForResponse";
inline constexpr char kStop[] = "stop";
inline constexpr char kSetUserAgent[] = "setUserAgent";
inline constexpr char kGetUserAgent[] = "getUserAgent";
inline constexpr char kIsOffscreen[] = "isOffscreen";
inline constexpr char kGetType[] = "getType";
inline constexpr char kGetPreloadPaths[] = "_getPreloadPaths";
inline constexpr char kId[] = "id";
inline constexpr char kSession[] = "session";

}  // namespace api::page_members
