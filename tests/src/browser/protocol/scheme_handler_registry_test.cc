// The profile's scheme handlers and the factory tables the engine gets from them: served schemes enter the
// tables unless an entry is there already, "file" goes to the archives under the fuse, overridden schemes never
// enter them.

#include "src/browser/protocol/scheme_handler_registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "build_fuses.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/net/net_errors.h"
#include "tests/src/browser/protocol/recording_loader_client.h"

namespace browser {
namespace {

// A factory the engine had put into the table itself.
class EngineFactory : public net::UrlLoaderFactory {
 public:
  void CreateLoaderAndStart(ipc::PendingReceiver<net::UrlLoader>, int32_t, uint32_t,
                            const net::ResourceRequest& request, ipc::PendingRemote<net::UrlLoaderClient>,
                            const net::TrafficAnnotation&) override {
    urls.push_back(request.url.spec());
  }
  void Clone(ipc::PendingReceiver<net::UrlLoaderFactory>) override {}

  ipc::Receiver<net::UrlLoaderFactory> receiver{this};
  std::vector<std::string> urls;
};

class SchemeHandlerRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    base::ThreadPoolInstance::Create("SchemeHandlerRegistryTest");
    base::ThreadPoolInstance::Get()->Start({1});
  }
  void TearDown() override { base::ThreadPoolInstance::Destroy(); }

  SchemeHandlerCallback Recording() {
    return base::BindRepeating([](std::vector<std::string>* seen, const net::ResourceRequest& request,
                                  SchemeAnswerCallback) { seen->push_back(request.url.spec()); },
                               &handled_);
  }

  // Loads `url` through `factory` until it completes or the handler has seen it.
  std::optional<int> Load(ipc::PendingRemote<net::UrlLoaderFactory> factory, const std::string& url) {
    ipc::Remote<net::UrlLoaderFactory> remote(std::move(factory));
    net::ResourceRequest request;
    request.url = net::Url(url);
    RecordingLoaderClient client;
    ipc::Remote<net::UrlLoader> loader;
    remote->CreateLoaderAndStart(loader.BindNewPipeAndPassReceiver(), 0, 0, request,
                                 client.receiver.BindNewPipeAndPassRemote(), net::TrafficAnnotation());
    const size_t handled = handled_.size();
    for (int turn = 0; turn < 200 && !client.completion && handled_.size() == handled; ++turn) {
      base::RunLoop().RunUntilIdle();
      if (!client.completion && handled_.size() == handled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return client.completion;
  }

  base::SingleThreadTaskExecutor executor_;
  SchemeHandlerRegistry registry_;
  std::vector<std::string> handled_;
};

TEST_F(SchemeHandlerRegistryTest, EntriesAreKeptByTheirExactSchemeOncePerMap) {
  EXPECT_TRUE(registry_.AddServed("app", SchemeHandlerKind::kText, Recording()));
  EXPECT_FALSE(registry_.AddServed("app", SchemeHandlerKind::kBytes, Recording()));
  EXPECT_EQ(registry_.FindServed("app")->kind, SchemeHandlerKind::kText);
  EXPECT_TRUE(registry_.AddServed("App", SchemeHandlerKind::kFile, Recording()));
  EXPECT_TRUE(registry_.AddOverride("app", SchemeHandlerKind::kAny, Recording()));
  EXPECT_EQ(registry_.FindOverride("app")->kind, SchemeHandlerKind::kAny);
  EXPECT_TRUE(registry_.RemoveServed("app"));
  EXPECT_FALSE(registry_.RemoveServed("app"));
  EXPECT_EQ(registry_.FindServed("app"), nullptr);
  EXPECT_NE(registry_.FindServed("App"), nullptr);
  EXPECT_NE(registry_.FindOverride("app"), nullptr);
}

TEST_F(SchemeHandlerRegistryTest, ServedSchemesEnterTheTableAndRunTheirHandler) {
  registry_.AddServed("app", SchemeHandlerKind::kText, Recording());
  registry_.AddOverride("ovr", SchemeHandlerKind::kText, Recording());
  content::NonNetworkUrlLoaderFactoryMap table;
  registry_.InstallLoaderFactories(&table, /*allow_file_access=*/false);
  EXPECT_EQ(table.count("ovr"), 0u);
  ASSERT_EQ(table.count("app"), 1u);
  EXPECT_EQ(Load(std::move(table["app"]), "app://h/a"), std::nullopt);  // waits for the handler's answer
  EXPECT_EQ(handled_, std::vector<std::string>{"app://h/a"});

  EXPECT_TRUE(registry_.MakeNavigationFactory("app").is_valid());
  EXPECT_FALSE(registry_.MakeNavigationFactory("ovr").is_valid());
  EXPECT_FALSE(registry_.MakeNavigationFactory("other").is_valid());
}

TEST_F(SchemeHandlerRegistryTest, AnEntryTheEngineMadeKeepsItsFactory) {
  registry_.AddServed("app", SchemeHandlerKind::kText, Recording());
  EngineFactory engine;
  content::NonNetworkUrlLoaderFactoryMap table;
  table.emplace("app", engine.receiver.BindNewPipeAndPassRemote());
  registry_.InstallLoaderFactories(&table, /*allow_file_access=*/false);
  Load(std::move(table["app"]), "app://h/engine");
  EXPECT_EQ(engine.urls, std::vector<std::string>{"app://h/engine"});
  EXPECT_TRUE(handled_.empty());
}

TEST_F(SchemeHandlerRegistryTest, FileUrlsGoToTheArchivesUnderTheFuseEvenWhenFileIsServed) {
  registry_.AddServed("file", SchemeHandlerKind::kText, Recording());
  content::NonNetworkUrlLoaderFactoryMap given;
  EngineFactory engine;
  given.emplace("file", engine.receiver.BindNewPipeAndPassRemote());
  registry_.InstallLoaderFactories(&given, /*allow_file_access=*/false);
  content::NonNetworkUrlLoaderFactoryMap allowed, refused;
  registry_.InstallLoaderFactories(&allowed, /*allow_file_access=*/true);
  registry_.InstallLoaderFactories(&refused, /*allow_file_access=*/false);
  if (!fuses::kFileSchemePrivileges) {
    // "file" stays as the engine gave it, and the handler serves it where the engine gave none.
    EXPECT_EQ(Load(std::move(allowed["file"]), "file:///no/such/file"), std::nullopt);
    EXPECT_EQ(handled_.size(), 1u);
    return;
  }
  // The given entry is replaced and the added one is the archives': neither reaches the handler.
  EXPECT_EQ(Load(std::move(given["file"]), "file:///no/such/file"), net::ERR_FILE_NOT_FOUND);
  EXPECT_EQ(Load(std::move(allowed["file"]), "file:///no/such/file"), net::ERR_FILE_NOT_FOUND);
  EXPECT_EQ(Load(registry_.MakeNavigationFactory("file"), "file:///no/such/file"), net::ERR_FILE_NOT_FOUND);
  EXPECT_TRUE(engine.urls.empty());
  EXPECT_TRUE(handled_.empty());
  // Without file access and without an entry of the engine's, the handler is the only one to serve "file".
  EXPECT_EQ(Load(std::move(refused["file"]), "file:///no/such/file"), std::nullopt);
  EXPECT_EQ(handled_, std::vector<std::string>{"file:///no/such/file"});
}

}  // namespace
}  // namespace browser
