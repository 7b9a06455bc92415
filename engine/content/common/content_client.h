#pragma once

// The embedder's answers that hold in every process type, and the process's pointers to the embedder's
// clients. ContentMain installs the content client for as long as it runs; the clients it points to belong
// to the main delegate.

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/ref_counted_memory.h"
#include "engine/content/common/content_plugin_info.h"
#include "engine/ui/image.h"
#include "engine/ui/resource_scale_factor.h"

namespace content {

class ContentBrowserClient;
class ContentGpuClient;
class ContentRendererClient;
class ContentUtilityClient;

// The scheme lists that the embedder adds to the engine's own, by position in the engine's record.
struct ContentSchemes {
  std::vector<std::string> standard_schemes;        // 1: parsed with a host, like http
  std::vector<std::string> referrer_schemes;        // 2: send a referrer
  std::vector<std::string> savable_schemes;         // 3: pages that may be saved
  std::vector<std::string> service_worker_schemes;  // 4: may register service workers
  std::vector<std::string> local_schemes;           // 5: local resources
  std::vector<std::string> no_access_schemes;       // 6: opaque origins
  std::vector<std::string> cors_enabled_schemes;    // 7: take part in cross-origin resource sharing
  std::vector<std::string> csp_bypassing_schemes;   // 8: exempt from content security policy
  std::vector<std::string> secure_schemes;          // 9: count as secure origins
};

class ContentClient {
 public:
  ContentClient();
  ContentClient(const ContentClient&) = delete;
  ContentClient& operator=(const ContentClient&) = delete;
  virtual ~ContentClient();

  // Called once per process, before the process type's main runs: appends the embedder's schemes.
  virtual void AddAdditionalSchemes(ContentSchemes* schemes);
  // Appends the embedder's built-in plugins.
  virtual void AddPlugins(std::vector<ContentPluginInfo>* plugins);

  // The embedder's resources; the defaults answer that there are none (empty text, bytes or image, null).
  virtual std::u16string GetLocalizedString(int message_id);
  virtual std::string_view GetDataResource(int resource_id, ui::ResourceScaleFactor scale_factor);
  virtual scoped_refptr<base::RefCountedBytes> GetDataResourceBytes(int resource_id);
  virtual gfx::Image GetNativeImageNamed(int resource_id);

  // Null until ContentMain has asked the main delegate for the client of this process type.
  ContentBrowserClient* browser() const { return browser_; }
  ContentRendererClient* renderer() const { return renderer_; }
  ContentUtilityClient* utility() const { return utility_; }
  ContentGpuClient* gpu() const { return gpu_; }

  void set_browser_client(ContentBrowserClient* client) { browser_ = client; }
  void set_renderer_client(ContentRendererClient* client) { renderer_ = client; }
  void set_utility_client(ContentUtilityClient* client) { utility_ = client; }
  void set_gpu_client(ContentGpuClient* client) { gpu_ = client; }

 private:
  ContentBrowserClient* browser_ = nullptr;
  ContentRendererClient* renderer_ = nullptr;
  ContentUtilityClient* utility_ = nullptr;
  ContentGpuClient* gpu_ = nullptr;
};

// The process's content client, null when none is installed. Set on the main thread before other threads
// start (ContentMain does it), read from any thread afterwards.
ContentClient* GetContentClient();
// Installs `client` (not owned; null removes it) and returns the one it replaces.
ContentClient* SetContentClient(ContentClient* client);

}  // namespace content
