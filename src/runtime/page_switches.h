#pragma once

// What a page's renderer learns from its command line beyond the engine's own switches. The main process
// writes them from the page's web preferences; the renderer's clients read them.

namespace runtime {

// Workers of the renderer's pages get script-runtime environments.
inline constexpr char kScriptRuntimeInWorkerSwitch[] = "node-integration-in-worker";

// The main process's taskbar identity, which the renderer takes for its own so that its windows group with the
// application's.
inline constexpr char kAppUserModelIdSwitch[] = "app-user-model-id";

// The page type text that makes a page an embedded web view: the "type" preference of such a page, and what
// the renderer compares at start.
inline constexpr char kWebViewTypeText[] = "webview";

}  // namespace runtime
