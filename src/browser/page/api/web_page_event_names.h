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
// What the engine only reports: a console message (level, message, line, source; preventing it keeps the
// engine from logging it), a frame made ({frame}), a renderer's view gone (process id; the second event too when
// it was the page's current one), the first non-empty layout of the page's main frame.
inline constexpr char kConsoleMessage[] = "console-message";
inline constexpr char kFrameCreated[] = "frame-created";
inline constexpr char kFrameCreatedFrameKey[] = "frame";
inline constexpr char kRenderViewDeleted[] = "render-view-deleted";
inline constexpr char kCurrentRenderViewDeleted[] = "current-render-view-deleted";
inline constexpr char kReadyToShow[] = "ready-to-show";
// The URL under the pointer; a zoom request of the page ("in" or "out"); a context menu (its parameters).
inline constexpr char kUpdateTargetUrl[] = "update-target-url";
inline constexpr char kZoomChanged[] = "zoom-changed";
inline constexpr char kZoomIn[] = "in";
inline constexpr char kZoomOut[] = "out";
inline constexpr char kContextMenu[] = "context-menu";
// Sound ({audible}), a plugin process gone (name, version), media playing and paused, the input focus.
inline constexpr char kAudioStateChanged[] = "audio-state-changed";
inline constexpr char kAudibleKey[] = "audible";
inline constexpr char kPluginCrashed[] = "plugin-crashed";
inline constexpr char kMediaStartedPlaying[] = "media-started-playing";
inline constexpr char kMediaPaused[] = "media-paused";
inline constexpr char kFocus[] = "focus";
inline constexpr char kBlur[] = "blur";
// The document's theme colour ("#rrggbb" or null) and icons (their URLs, sorted, each once).
inline constexpr char kDidChangeThemeColor[] = "did-change-theme-color";
inline constexpr char kPageFaviconUpdated[] = "page-favicon-updated";
// The developer tools' front end asked to reload the page; its page took the input focus.
inline constexpr char kDevToolsReloadPage[] = "devtools-reload-page";
inline constexpr char kDevToolsFocused[] = "devtools-focused";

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

// Requests of the page: a window asked for, the engine's question before it makes the page, the page made.
inline constexpr char kWindowOpen[] = "window-open";
inline constexpr char kWillCreateWindow[] = "will-create-new-window";
inline constexpr char kDidCreateWindow[] = "did-create-window";
// The page asks to move or resize its window: (rectangle); preventing keeps the window as it is.
inline constexpr char kContentBoundsUpdated[] = "content-bounds-updated";
// The page's renderer left its input unanswered too long, and answers again.
inline constexpr char kUnresponsive[] = "unresponsive";
inline constexpr char kResponsive[] = "responsive";
// The page's document entered or left full screen.
inline constexpr char kEnterHtmlFullScreen[] = "enter-html-full-screen";
inline constexpr char kLeaveHtmlFullScreen[] = "leave-html-full-screen";
// A key on its way to the document; preventing keeps it from there.
inline constexpr char kBeforeInputEvent[] = "before-input-event";
// Input sent to the page's widget.
inline constexpr char kInputEvent[] = "input-event";
inline constexpr char kNavigationEntryCommitted[] = "navigation-entry-committed";

// Find answers: the request's id, the number of matches, the selection, the active match, final.
inline constexpr char kFoundInPage[] = "found-in-page";
inline constexpr char kFindRequestIdKey[] = "requestId";
inline constexpr char kFindMatchesKey[] = "matches";
inline constexpr char kFindSelectionAreaKey[] = "selectionArea";
inline constexpr char kFindActiveMatchOrdinalKey[] = "activeMatchOrdinal";
inline constexpr char kFindFinalUpdateKey[] = "finalUpdate";

// Dialogs of the page's scripts: { frame, dialogType, messageText, defaultPromptText } and the answer
// function; the leave-page question of a before-unload listener (preventing lets the page go).
inline constexpr char kShowDialog[] = "show-dialog";
inline constexpr char kDialogFrameKey[] = "frame";
inline constexpr char kDialogTypeKey[] = "dialogType";
inline constexpr char kDialogMessageKey[] = "messageText";
inline constexpr char kDialogDefaultPromptKey[] = "defaultPromptText";
inline constexpr char kAlertDialogType[] = "alert";
inline constexpr char kConfirmDialogType[] = "confirm";
inline constexpr char kPromptDialogType[] = "prompt";
inline constexpr char kWillPreventUnload[] = "will-prevent-unload";

}  // namespace api::page_events
