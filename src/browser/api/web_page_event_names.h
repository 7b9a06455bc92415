#pragma once

// The names of a page's events and of their keys.

namespace api::page_events {

inline constexpr char kDidStartLoading[] = "did-start-loading";
inline constexpr char kDidStopLoading[] = "did-stop-loading";
inline constexpr char kDomReady[] = "dom-ready";
inline constexpr char kDidFrameFinishLoad[] = "did-frame-finish-load";
inline constexpr char kDidFinishLoad[] = "did-finish-load";
inline constexpr char kDidFailLoad[] = "did-fail-load";
inline constexpr char kDidStartNavigation[] = "did-start-navigation";
inline constexpr char kDidRedirectNavigation[] = "did-redirect-navigation";
inline constexpr char kDidFailProvisionalLoad[] = "did-fail-provisional-load";
inline constexpr char kDidNavigateInPage[] = "did-navigate-in-page";
inline constexpr char kDidFrameNavigate[] = "did-frame-navigate";
inline constexpr char kDidNavigate[] = "did-navigate";
inline constexpr char kLoadCommit[] = "load-commit";
inline constexpr char kPageTitleUpdated[] = "page-title-updated";
inline constexpr char kRenderProcessGone[] = "render-process-gone";
// The page asked to close; it goes after the event, whatever the listeners do.
inline constexpr char kClose[] = "close";
// The before-unload listeners answered a close: (proceed).
inline constexpr char kBeforeUnloadAnswer[] = "before-unload-answer";

// Messages from the page's frames, the runtime's own first; the event object carries the reply channel of an
// invoke or synchronous message and, while the sending frame exists, its routing id and renderer's id.
inline constexpr char kIpcMessage[] = "-ipc-message";
inline constexpr char kIpcInvoke[] = "-ipc-invoke";
inline constexpr char kIpcMessageSync[] = "-ipc-message-sync";
inline constexpr char kIpcPostMessage[] = "-ipc-ports";
inline constexpr char kIpcMessageHost[] = "-ipc-to-embedder";
inline constexpr char kIpcReplyChannelKey[] = "_replyChannel";
inline constexpr char kIpcFrameIdKey[] = "frameId";
inline constexpr char kIpcProcessIdKey[] = "processId";

// The navigation events' object.
inline constexpr char kNavigationUrlKey[] = "url";
inline constexpr char kNavigationSameDocumentKey[] = "isSameDocument";
inline constexpr char kNavigationMainFrameKey[] = "isMainFrame";

// The details of the renderer's end.
inline constexpr char kProcessGoneReasonKey[] = "reason";
inline constexpr char kProcessGoneExitCodeKey[] = "exitCode";

// The process warning of a load that failed: lead-in, URL, middle, error text.
inline constexpr char kLoadFailureWarningType[] = "kestrane";
inline constexpr char kLoadFailureWarningLeadIn[] = "Failed to load URL: ";
inline constexpr char kLoadFailureWarningMiddle[] = " with error: ";

}  // namespace api::page_events
