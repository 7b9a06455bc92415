/*
 * Keeps the process's content client in one plain pointer and gives the embedder's hooks defaults
 * that add nothing and find nothing, so an embedder overrides just the ones it has answers for.
 */
#include "engine/content/common/content_client.h"

#include "engine/base/task/main_thread.h"

namespace content {

namespace {
ContentClient* g_content_client = nullptr;
}  // namespace

ContentClient::ContentClient() = default;
ContentClient::~ContentClient() = default;

void ContentClient::AddAdditionalSchemes(ContentSchemes* schemes) {}

void ContentClient::AddPlugins(std::vector<ContentPluginInfo>* plugins) {}

std::u16string ContentClient::GetLocalizedString(int message_id) { return {}; }

std::string_view ContentClient::GetDataResource(int resource_id, ui::ResourceScaleFactor scale_factor) { return {}; }

scoped_refptr<base::RefCountedBytes> ContentClient::GetDataResourceBytes(int resource_id) { return nullptr; }

gfx::Image ContentClient::GetNativeImageNamed(int resource_id) { return gfx::Image(); }

ContentClient* GetContentClient() { return g_content_client; }

ContentClient* SetContentClient(ContentClient* client) {
  DCHECK_ON_MAIN_THREAD();
  // Handing back the old pointer lets a caller reinstall it later; the replaced client is not
  // deleted here.
  ContentClient* previous = g_content_client;
  g_content_client = client;
  return previous;
}

}  // namespace content
