/*
 * Turns debugging messages from JSON into AgentRequest values and answers back into JSON text.
 * ParseAgentRequest comes first, and the id it finds is handed to whichever function builds the
 * answer, so that the sender can match the two. Successes pass through Reply, which puts them
 * under "result"; AgentError puts its message under "error" instead. An evaluation is answered
 * through a callback, the other requests by a returned string.
 */
#include "engine/content/renderer/devtools_agent.h"

#include <utility>

#include "engine/base/values/json_reader.h"
#include "engine/base/values/json_writer.h"
#include "engine/base/values/values.h"
#include "engine/ui/gfx/document_painter.h"

namespace content {

namespace {

// The width the agent lays a document out at: a renderer knows no view size.
constexpr double kLayoutWidth = 800;

std::string Reply(int id, base::Value::Dict result) {
  base::Value::Dict reply;
  reply.Set("id", id);
  reply.Set("result", std::move(result));
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(reply)), &json);
  return json;
}

std::string NodeName(const gfx::DocumentBlock& block) {
  switch (block.kind) {
    case gfx::DocumentBlock::Kind::kHeading:
      return "H" + std::to_string(block.heading_level);
    case gfx::DocumentBlock::Kind::kPreformatted:
      return "PRE";
    case gfx::DocumentBlock::Kind::kCaption:
    case gfx::DocumentBlock::Kind::kParagraph:
      break;
  }
  return "P";
}

}  // namespace

std::optional<AgentRequest> ParseAgentRequest(std::string_view message) {
  std::optional<base::Value> parsed = base::JSONReader::Read(message);
  // Text that is not JSON and JSON whose top value is not an object both end as a null dict here,
  // and so as no request.
  const base::Value::Dict* dict = parsed ? parsed->GetIfDict() : nullptr;
  if (!dict) return std::nullopt;
  std::optional<int> id = dict->FindInt("id");
  const std::string* method = dict->FindString("method");
  if (!id || !method) return std::nullopt;
  AgentRequest request{*id, *method};
  if (const base::Value::Dict* params = dict->FindDict("params")) {
    if (const std::string* expression = params->FindString("expression")) request.expression = *expression;
    // Missing params are no error: the expression stays empty and the point stays at 0, 0.
    request.x = params->FindInt("x").value_or(0);
    request.y = params->FindInt("y").value_or(0);
  }
  return request;
}

std::string AgentResult(int id) { return Reply(id, base::Value::Dict()); }

std::string AgentError(int id, const std::string& message) {
  base::Value::Dict error;
  error.Set("message", message);
  base::Value::Dict reply;
  reply.Set("id", id);
  reply.Set("error", std::move(error));
  std::string json;
  base::JSONWriter::Write(base::Value(std::move(reply)), &json);
  return json;
}

void AgentEvaluationReply(int id, base::OnceCallback<void(std::string)> reply, bool failed, std::string json) {
  base::Value::Dict result;
  if (failed) {
    base::Value::Dict details;
    details.Set("text", "Uncaught");
    result.Set("exceptionDetails", std::move(details));
  } else {
    base::Value::Dict value;
    // The script's value arrives as JSON text and is parsed again, so that it nests in the reply
    // as a value and not as a quoted string. Empty or unreadable text leaves a default value.
    std::optional<base::Value> parsed = json.empty() ? std::nullopt : base::JSONReader::Read(json);
    value.Set("value", parsed ? std::move(*parsed) : base::Value());
    result.Set("result", std::move(value));
  }
  std::move(reply).Run(Reply(id, std::move(result)));
}

std::string AgentNodeForLocation(int id, const gfx::DocumentContent& content, int x, int y) {
  gfx::DocumentPainter painter(content, kLayoutWidth);
  base::Value::Dict result;
  result.Set("nodeName", "BODY");
  result.Set("text", "");
  for (size_t i = 0; i < content.blocks.size(); ++i) {
    std::optional<gfx::DocumentPainter::Placement> placement = painter.PlacementOf(i);
    // No early stop: the last block that starts at or above y wins. With tops at 0, 40 and 90, y =
    // 60 ends on the second block. A block without a placement is passed over.
    if (!placement || placement->top > y) continue;
    result.Set("nodeName", NodeName(content.blocks[i]));
    result.Set("text", content.blocks[i].text);
  }
  return Reply(id, std::move(result));
}

}  // namespace content
