#pragma once

// A browser client that serves the "test" scheme from a test's table, and notes each factory's wrap.

#include <string>
#include <vector>

#include "engine/content/browser/content_browser_client.h"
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
  void WillCreateURLLoaderFactory(BrowserContext*, RenderFrameHost*, int, UrlLoaderFactoryType type,
                                  ipc::PendingRemote<net::UrlLoaderFactory>*) override {
    wrapped.push_back(type == UrlLoaderFactoryType::kNavigation ? "navigation" : "sub-resource");
  }
  testing_support::TestUrlLoaderFactory loaders;
  std::vector<std::string> wrapped;
};

}  // namespace content
