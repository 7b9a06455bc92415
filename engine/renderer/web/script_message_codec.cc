/*
 * Holds the codec pointer without synchronisation, which is why it must be set before workers read
 * it.
 */
#include "engine/renderer/web/script_message_codec.h"

namespace web {
namespace {

ScriptMessageCodec* g_codec = nullptr;

}  // namespace

void SetScriptMessageCodec(ScriptMessageCodec* codec) { g_codec = codec; }

ScriptMessageCodec* GetScriptMessageCodec() { return g_codec; }

}  // namespace web
