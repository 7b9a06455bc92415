#pragma once

// The renderer's debugging agent: the messages of the protocol (engine/content/browser/devtools_agent_host.h)
// that a frame answers, read and answered here; the renderer runs them.
//
//   Runtime.evaluate {expression}     -> {result: {value}} (the main world's completion value), or
//                                        {exceptionDetails: {text}} when it throws
//   DOM.getNodeForLocation {x, y}     -> {nodeName, text}: the block of text at that point of the document as
//                                        the painter lays it out 800 pixels wide (BODY with no text below it)
//   Page.reload                       -> {} and the frame loads its URL again

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/functional/callback.h"
#include "engine/ui/gfx/document_content.h"

namespace content {

inline constexpr char kAgentEvaluateMethod[] = "Runtime.evaluate";
inline constexpr char kAgentNodeForLocationMethod[] = "DOM.getNodeForLocation";
inline constexpr char kAgentReloadMethod[] = "Page.reload";

struct AgentRequest {
  int id = 0;
  std::string method;
  std::string expression;
  int x = 0;
  int y = 0;
};

// Nullopt for a message without an integer id and a method.
std::optional<AgentRequest> ParseAgentRequest(std::string_view message);

std::string AgentResult(int id);
std::string AgentError(int id, const std::string& message);
// The reply to an evaluation, from the script execution's (failed, completion value as JSON).
void AgentEvaluationReply(int id, base::OnceCallback<void(std::string)> reply, bool failed, std::string json);
std::string AgentNodeForLocation(int id, const gfx::DocumentContent& content, int x, int y);

}  // namespace content
