// The browser client's schemes, URL-loader factories and process policy, over stand-in renderers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/process/command_line.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/thread_pool.h"
#include "engine/content/browser/browser_context.h"
#include "engine/content/browser/child_process_security_policy.h"
#include "engine/content/browser/entry_registry.h"
#include "engine/content/browser/navigation_controller.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/common/content_client.h"
#include "engine/content/common/content_plugin_info.h"
#include "engine/content/common/url_constants.h"
#include "engine/content/test/test_browser_context.h"
#include "engine/ipc/remote.h"
#include "engine/net/file_url.h"
#include "engine/net/net_errors.h"
#include "src/browser/browser_client.h"
#include "src/browser/net/process_file_loader_factory.h"
#include "tests/support/child_launch_test.h"
#include "tests/support/page_test_harness.h"
#include "tests/support/test_url_loader_client.h"

namespace browser {
namespace {

using ::testing::ElementsAre;

// A profile on disk (not in memory only).
class DiskBrowserContext : public content::BrowserContext {
 public:
  // Keyed services go while this derived object is still whole. Once the base destructor runs,
  // virtual calls such as GetPath() no longer reach the overrides below.
  ~DiskBrowserContext() override { DestroyKeyedServices(); }
  bool IsOffTheRecord() const override { return false; }
  base::FilePath GetPath() const override { return base::FilePath("/profile"); }
};

// One internal plugin, as the runtime's content client lists its document viewer.
class PluginContentClient : public content::ContentClient {
 public:
  // Only the first plugin is marked internal. The second leaves that flag at its default, so its
  // MIME type has to stay out of the list that the handler test compares.
  void AddPlugins(std::vector<content::ContentPluginInfo>* plugins) override {
    content::ContentPluginInfo viewer;
    viewer.is_internal = true;
    viewer.mime_types.push_back({"application/x-kestrane-pdf-view", {"pdf"}, ""});
    plugins->push_back(viewer);
    content::ContentPluginInfo outside;
    outside.mime_types.push_back({"application/x-outside", {}, ""});
    plugins->push_back(outside);
  }
};

// The client under test is browser_client_, which comes from ChildLaunchTest. This fixture adds a
// profile, the entry registry of that profile and renderers that answer navigations.
class BrowserClientSchemesTest : public testing_support::ChildLaunchTest<BrowserClient> {
 protected:
  void SetUp() override {
    // The two schemes named here reach the client through the command line. The first test expects
    // app and docs among the standard schemes because of this switch.
    const char* const argv[] = {"/usr/bin/kestrane", "--privileged-standard=app,docs"};
    // The command line is process-wide, so one left over from elsewhere is cleared before this
    // argv is installed. It is in place before the base set-up runs and is cleared again only
    // after the base tear-down.
    base::CommandLine::Reset();
    ASSERT_TRUE(base::CommandLine::Init(std::size(argv), argv));
    ChildLaunchTest::SetUp();
    registry_ = &content::EntryRegistry::CreateFor(&context_);
  }
  void TearDown() override {
    // Tasks already posted to this thread get their turn while the base fixture is still up; after
    // its tear-down they would run against state that has gone.
    base::RunLoop().RunUntilIdle();
    ChildLaunchTest::TearDown();
    base::CommandLine::Reset();
  }

  // A page of `context_` whose main frame committed `url` (the stand-in renderer answers).
  std::unique_ptr<content::WebContents> LoadedPage(const std::string& url) {
    auto page = content::WebContents::Create(content::WebContents::CreateParams(&context_));
    // The log is attached before the load starts, so that no early notice is missed. RunUntil()
    // then keeps the loop going until the page reports that it stopped loading.
    testing_support::PageLog log(page.get());
    page->GetController().LoadURLWithParams(content::NavigationController::LoadURLParams(net::Url(url)));
    log.RunUntil("DidStopLoading");
    // The document came from the factory of its scheme, not as an error page.
    EXPECT_THAT(log.lines, ::testing::Contains(::testing::HasSubstr("committed=1 error=0")));
    // The caller owns the page. It was created for `context_`, so it must be destroyed before the
    // fixture is; the tests hold it in a local variable.
    return page;
  }

  // The schemes the sub-resource map of `page`'s main frame holds after the hook.
  std::vector<std::string> SubresourceSchemes(content::WebContents* page,
                                              content::NonNetworkUrlLoaderFactoryMap factories = {}) {
    // The hook is given the frame as a process id and a routing id, and it adds to the map in
    // place. The map is taken by value, so a test can seed it and move it in. Only the keys are
    // reported, in the map's own order, and the ElementsAre checks depend on that order.
    content::RenderFrameHost* frame = page->GetPrimaryMainFrame();
    browser_client_.RegisterNonNetworkSubresourceLoaderFactories(frame->GetProcess()->GetID(), frame->GetRoutingID(),
                                                                 &factories);
    std::vector<std::string> schemes;
    for (const auto& [scheme, factory] : factories) schemes.push_back(scheme);
    return schemes;
  }

  // Members are destroyed in reverse order, so the renderers go first and the profile, which the
  // registry pointer refers to, goes last.
  DiskBrowserContext context_;
  content::EntryRegistry* registry_ = nullptr;
  testing_support::StandInRenderers renderers_;
};

TEST_F(BrowserClientSchemesTest, SchemeListsAndPrivilegedUserInterfaceSchemes) {
  // The list starts with an entry to show that the method appends: the given "chrome" stays in
  // front, app and docs follow, then devtools and a second "chrome". Duplicates are not removed.
  std::vector<std::string> schemes = {"chrome"};
  browser_client_.ListStandardAndUiSchemes(&schemes);
  EXPECT_THAT(schemes, ElementsAre("chrome", "app", "docs", "devtools", "chrome"));
  std::vector<std::string> devtools;
  browser_client_.ListDevtoolsScheme(&devtools);
  EXPECT_THAT(devtools, ElementsAre("devtools"));

  struct Case {
    const char* scheme;
    bool ui_scheme_allowed;
    bool privileged;
  };
  // For "chrome" the answer follows the flag: false gives false, true gives true. The extension
  // scheme is privileged even with the flag off, while "devtools" and the capitalised
  // "Engine-Extension" are refused even with it on.
  const Case cases[] = {
      {"chrome", false, false},          {"chrome", true, true},    {content::kExtensionScheme, false, true},
      {"Engine-Extension", true, false}, {"devtools", true, false},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(std::string(test_case.scheme) + (test_case.ui_scheme_allowed ? " allowed" : ""));
    EXPECT_EQ(browser_client_.IsPrivilegedUiScheme(test_case.scheme, test_case.ui_scheme_allowed),
              test_case.privileged);
  }
}

TEST_F(BrowserClientSchemesTest, AProcessThatServesAnEntryFitsEntryUrlsOnly) {
  // The host part of an entry URL is looked up as an entry id. With only "viewer" registered, the
  // URL with host "nobody" has the right scheme and still belongs to no entry.
  registry_->Add({.id = "viewer"});
  const net::Url entry_url(std::string(content::kExtensionScheme) + "://viewer/index.html");
  const net::Url web_url("https://example.com/");
  EXPECT_TRUE(browser_client_.IsRegistryEntryUrl(&context_, entry_url));
  EXPECT_FALSE(browser_client_.IsRegistryEntryUrl(
      &context_, net::Url(std::string(content::kExtensionScheme) + "://nobody/index.html")));
  EXPECT_FALSE(browser_client_.IsRegistryEntryUrl(&context_, web_url));

  content::RenderProcessHost entry_process(&context_);
  content::RenderProcessHost web_process(&context_);
  // Only the first of these two calls concerns an entry, so entry_process alone becomes tied to
  // one. A process and a URL then fit when both belong to an entry or neither does, which the four
  // checks below go through.
  browser_client_.NoteSiteProcess(&context_, entry_url, entry_process.GetID());
  browser_client_.NoteSiteProcess(&context_, web_url, web_process.GetID());
  EXPECT_TRUE(browser_client_.IsProcessSuitableForUrl(&entry_process, entry_url));
  EXPECT_FALSE(browser_client_.IsProcessSuitableForUrl(&entry_process, web_url));
  EXPECT_FALSE(browser_client_.IsProcessSuitableForUrl(&web_process, entry_url));
  EXPECT_TRUE(browser_client_.IsProcessSuitableForUrl(&web_process, web_url));
  // A URL that does not parse is no entry's.
  EXPECT_TRUE(browser_client_.IsProcessSuitableForUrl(&web_process, net::Url("not a url")));
  EXPECT_FALSE(browser_client_.IsProcessSuitableForUrl(&entry_process, net::Url("not a url")));

  // An in-memory profile never records the processes of its entries; a profile without a registry has none.
  content::TestBrowserContext in_memory;
  // The same id is registered here too, so the empty record list comes from the profile being in
  // memory and not from an unknown entry.
  content::EntryRegistry::CreateFor(&in_memory).Add({.id = "viewer"});
  content::RenderProcessHost in_memory_process(&in_memory);
  browser_client_.NoteSiteProcess(&in_memory, entry_url, in_memory_process.GetID());
  EXPECT_TRUE(content::EntryProcessMap::Get(&in_memory).records().empty());
  // CreateFor() is not called for this profile, so the URL that matched in `context_` has to be
  // refused without a registry to ask.
  DiskBrowserContext without_registry;
  EXPECT_FALSE(browser_client_.IsRegistryEntryUrl(&without_registry, entry_url));
}

TEST_F(BrowserClientSchemesTest, AnEntryPageLoadsThroughTheEntryFactoryAndGetsItsSubResourceFactories) {
  const std::string entry_url = std::string(content::kExtensionScheme) + "://viewer/index.html";
  // The resource is keyed by the URL's path with its leading slash. LoadedPage() insists on a
  // commit without an error, so the entry must be able to answer /index.html.
  registry_->Add({.id = "viewer",
                  .flag = true,
                  .kind = content::kEntryKindComponentPage,
                  .location = content::kEntryLocationBuiltIn,
                  .resources = {{"/index.html", {"text/html", "<p>viewer"}}}});
  registry_->SetFileAccessAllowed("viewer", true);
  std::unique_ptr<content::WebContents> page = LoadedPage(entry_url);
  EXPECT_EQ(page->GetLastCommittedURL().spec(), entry_url);
  // The navigation was noted: the page's renderer now serves the entry.
  EXPECT_TRUE(content::EntryProcessMap::Get(&context_).Contains(page->GetPrimaryMainFrameProcess()->GetID()));

  // The map starts out empty here, so the hook itself supplied all three schemes.
  EXPECT_THAT(SubresourceSchemes(page.get()), ElementsAre("chrome", content::kExtensionScheme, "file"));
  // A factory the map already has for any of them stays: the map gains none of those schemes again.
  content::NonNetworkUrlLoaderFactoryMap given;
  for (const char* scheme : {"chrome", content::kExtensionScheme, "file"}) {
    // Opening a pipe turns the remote into a connected one that can be put in the map. Its
    // receiving end is dropped at once, because no request is ever sent through these factories.
    ipc::PendingRemote<net::UrlLoaderFactory> remote;
    (void)remote.InitWithNewPipeAndPassReceiver();
    given.emplace(scheme, std::move(remote));
  }
  EXPECT_THAT(SubresourceSchemes(page.get(), std::move(given)),
              ElementsAre("chrome", content::kExtensionScheme, "file"));

  // A page that is no entry's gets the entry scheme (and, with the fuse, "file") but no user-interface scheme.
  std::unique_ptr<content::WebContents> other = LoadedPage("data:text/html,<p>x");
  // The schemes are counted one by one instead of being compared as a whole list, since the
  // presence of "file" hinges on the fuse.
  std::vector<std::string> other_schemes = SubresourceSchemes(other.get());
  EXPECT_EQ(std::count(other_schemes.begin(), other_schemes.end(), "chrome"), 0);
  EXPECT_EQ(std::count(other_schemes.begin(), other_schemes.end(), content::kExtensionScheme), 1);

  // Without a live process the map stays as it is.
  content::NonNetworkUrlLoaderFactoryMap untouched;
  browser_client_.RegisterNonNetworkSubresourceLoaderFactories(-1, 1, &untouched);
  EXPECT_TRUE(untouched.empty());
  // Workers of the profile get the entry scheme and no "file".
  content::NonNetworkUrlLoaderFactoryMap worker;
  browser_client_.RegisterNonNetworkWorkerLoaderFactories(&context_, &worker);
  // This has to be an ASSERT: with an empty map, the next line would dereference begin() of a map
  // without elements.
  ASSERT_EQ(worker.size(), 1u);
  EXPECT_EQ(worker.begin()->first, content::kExtensionScheme);
}

TEST_F(BrowserClientSchemesTest, ExternalHandlerMimeTypesAreTheEntriesAndTheInternalPlugins) {
  PluginContentClient plugins;
  // The replacement leads back to the same browser client, so code that asks the process-wide
  // content client still ends up at the object under test.
  plugins.set_browser_client(&browser_client_);
  // From here on the process-wide client is a local of this test, so the previous one must be put
  // back before the function ends. The check in between is an EXPECT, which does not return early
  // on failure and so cannot skip that step.
  content::ContentClient* previous = content::SetContentClient(&plugins);
  registry_->Add({.id = "a", .handled_mime_types = {"text/csv", "application/pdf"}});
  registry_->Add({.id = "b", .handled_mime_types = {"application/pdf"}});
  // Both entries handle application/pdf, yet it is expected once, and the result is in sorted
  // order across entries and plugins. The type of the plugin that is not internal is missing.
  EXPECT_THAT(browser_client_.GetExternalHandlerMimeTypes(&context_),
              ElementsAre("application/pdf", "application/x-kestrane-pdf-view", "text/csv"));
  content::SetContentClient(previous);
}

TEST_F(BrowserClientSchemesTest, TheProcessFileFactoryServesOnlyWhatThePolicyLetsItsProcessRequest) {
  // The pool serves this test alone: it is started before the first request and taken down in the
  // last lines.
  base::ThreadPoolInstance::Create("ProcessFileLoaderFactoryTest");
  base::ThreadPoolInstance::Get()->Start({1});
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath path = dir.GetPath().Append("f.txt");
  ASSERT_TRUE(base::WriteFile(path, "file text"));
  content::RenderProcessHost allowed(&context_);
  content::RenderProcessHost refused(&context_);
  // This grant is the one difference between the two hosts. Both ask for the same existing file,
  // so the outcome of each case hangs on the policy and not on the path.
  content::ChildProcessSecurityPolicy::GetInstance()->GrantRequestScheme(allowed.GetID(), "file");
  struct Case {
    int process_id;
    int error;
    std::string body;
  };
  const Case cases[] = {{allowed.GetID(), net::OK, "file text"}, {refused.GetID(), net::ERR_ACCESS_DENIED, ""}};
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.process_id);
    // The process id is fixed when the factory is created. The request below names only a URL, so
    // the factory has to judge it by the id it was made with.
    ipc::Remote<net::UrlLoaderFactory> factory(ProcessFileLoaderFactory::Create(test_case.process_id));
    net::ResourceRequest request;
    request.url = net::FilePathToFileUrl(path);
    testing_support::TestUrlLoaderClient client;
    // The loader and the client stay in scope until RunUntilComplete() has returned, so neither
    // end of the exchange closes while the load is under way.
    ipc::Remote<net::UrlLoader> loader;
    factory->CreateLoaderAndStart(loader.BindNewPipeAndPassReceiver(), 0, 0, request, client.BindNewRemote(),
                                  net::TrafficAnnotation());
    client.RunUntilComplete();
    EXPECT_EQ(client.completion()->error_code, test_case.error);
    EXPECT_EQ(client.body(), test_case.body);
  }
  // Replies waiting on this thread run first, then the pool is shut down and destroyed. The hosts
  // and the temporary directory go only when the function returns, so no pool thread is left to
  // read the file while it is being deleted.
  base::RunLoop().RunUntilIdle();
  base::ThreadPoolInstance::Get()->Shutdown();
  base::ThreadPoolInstance::Destroy();
}

}  // namespace
}  // namespace browser
