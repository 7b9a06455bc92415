/*
 * Holds the process's one ContentClient pointer, which SetContentClient swaps and GetContentClient
 * reads; nothing here owns or deletes it, and it is null until first set.
 */
#include "engine/content/content_client.h"

namespace content {

namespace {
ContentClient* g_content_client = nullptr;
}  // namespace

ContentClient::ContentClient() = default;
ContentClient::~ContentClient() = default;

void ContentClient::AddAdditionalSchemes(ContentSchemes* schemes) {}

ContentClient* GetContentClient() { return g_content_client; }

ContentClient* SetContentClient(ContentClient* client) {
  ContentClient* previous = g_content_client;
  g_content_client = client;
  return previous;
}

}  // namespace content
