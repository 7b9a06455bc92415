#pragma once

// A browser client that serves the "test" scheme from a test's table (workers' scripts from a table of their
// own), and notes each factory's wrap.

#include <map>
#include <string>
#include <vector>

#include "engine/content/browser/content_browser_client.h"
#include "engine/content/browser/render_process_host.h"
#include "tests/support/test_url_loader_factory.h"

namespace content {

// Serves the "test" scheme from a test's table, for documents and sub-resources alike.
class TestSchemeBrowserClient : public ContentBrowserClient {
 public:
  ipc::PendingRemote<net::UrlLoaderFactory> CreateNonNetworkNavigationLoaderFactory(const std::string& scheme,
                                                                                    int) override {
    return scheme == "test" ? loaders.MakeRemote() : ipc::PendingRemote<net::UrlLoaderFactory>();
  }
  void RegisterNonNetworkSubresourceLoaderFactories(int, int, NonNetworkUrlLoaderFactoryMap* factories) override {
    factories->emplace("test", loaders.MakeRemote());
  }
  void RegisterNonNetworkWorkerLoaderFactories(BrowserContext*, NonNetworkUrlLoaderFactoryMap* factories) override {
    factories->emplace("test", worker_loaders.MakeRemote());
  }
  void WillCreateURLLoaderFactory(BrowserContext*, RenderFrameHost*, int, UrlLoaderFactoryType type,
                                  ipc::PendingRemote<net::UrlLoaderFactory>*) override {
    switch (type) {
      case UrlLoaderFactoryType::kNavigation:
        wrapped.push_back("navigation");
        break;
      case UrlLoaderFactoryType::kDocumentSubResource:
        wrapped.push_back("sub-resource");
        break;
      case UrlLoaderFactoryType::kWorkerMainResource:
        wrapped.push_back("worker");
        break;
    }
  }
  testing_support::TestUrlLoaderFactory loaders;
  testing_support::TestUrlLoaderFactory worker_loaders;
  std::vector<std::string> wrapped;
};

// As above, and a renderer that served a scheme fits only URLs of that scheme (as a renderer of the engine's
// entries fits only entry URLs).
class SchemePerRendererBrowserClient : public TestSchemeBrowserClient {
 public:
  void NoteSiteProcess(BrowserContext*, const net::Url& site_url, int process_id) override {
    schemes_.emplace(process_id, site_url.scheme());
  }
  bool IsProcessSuitableForUrl(RenderProcessHost* host, const net::Url& site_url) override {
    auto it = schemes_.find(host->GetID());
    return it == schemes_.end() || it->second == site_url.scheme();
  }

 private:
  std::map<int, std::string> schemes_;
};

}  // namespace content
