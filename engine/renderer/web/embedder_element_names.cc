/*
 * Keeps a plain count of the live scopes, so nested ones stay active until the outermost ends.
 */
#include "engine/renderer/web/embedder_element_names.h"

namespace web {
namespace {

int g_depth = 0;

}  // namespace

EmbedderElementNameScope::EmbedderElementNameScope() { ++g_depth; }
EmbedderElementNameScope::~EmbedderElementNameScope() { --g_depth; }

bool EmbedderElementNameScope::IsActive() { return g_depth > 0; }

}  // namespace web
