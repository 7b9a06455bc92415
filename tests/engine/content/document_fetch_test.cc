/*
 * Tests a fetch whose loader reports completion before any of the body has been written. The fake
 * factory is also the loader: it sends a response head with the reading end of a pipe, completes,
 * drops its client, and writes the body only in a later task. DocumentFetch must therefore wait
 * for the end of the pipe as well as for the completion. Everything runs on one thread, and the
 * fetch's callback stops the loop.
 */
#include "engine/content/browser/document_fetch.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/task_runner.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/net/net_errors.h"

namespace content {
namespace {

// A loader that reports its response and its completion and lets go of its client at once, while the body is
// still on its way: the bytes come in a later task, as from a loader on another thread.
class CompletesBeforeItsBodyFactory : public net::UrlLoaderFactory, public net::UrlLoader {
 public:
  explicit CompletesBeforeItsBodyFactory(std::string body) : body_(std::move(body)) {}

  void CreateLoaderAndStart(ipc::PendingReceiver<net::UrlLoader> loader, int32_t, uint32_t, const net::ResourceRequest&,
                            ipc::PendingRemote<net::UrlLoaderClient> pending_client,
                            const net::TrafficAnnotation&) override {
    // The receiver is a member, so the loader stays connected after this call although the client
    // does not.
    receiver_.Bind(std::move(loader));
    ipc::Remote<net::UrlLoaderClient> client(std::move(pending_client));
    ipc::DataPipeConsumerHandle consumer;
    ipc::CreateDataPipe(nullptr, producer_, consumer);
    net::UrlResponseHead head;
    head.mime_type = "text/html";
    client->OnReceiveResponse(std::move(head), std::move(consumer), std::nullopt);
    client->OnComplete(net::UrlLoaderCompletionStatus(net::OK));
    // A fetch that took the completion or this disconnect for the end of the body would deliver an
    // empty one.
    client.reset();
    // The task holds a plain pointer, so the factory has to live until it has run. In the test the
    // loop ends only with the result, which needs the body this task writes.
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
        [](CompletesBeforeItsBodyFactory* self) {
          size_t written = 0;
          self->producer_.WriteData(
              std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(self->body_.data()), self->body_.size()),
              &written);
          // Closing the writing end is what tells the reader that the body is over.
          self->producer_.reset();
        },
        this));
  }
  void Clone(ipc::PendingReceiver<net::UrlLoaderFactory>) override {}
  void FollowRedirect(std::vector<std::string>, net::HttpRequestHeaders) override {}
  void SetPriority(int32_t, int32_t) override {}
  void PauseReadingBodyFromNet() override {}
  void ResumeReadingBodyFromNet() override {}

 private:
  const std::string body_;
  ipc::Receiver<net::UrlLoader> receiver_{this};
  ipc::DataPipeProducerHandle producer_;
};

TEST(DocumentFetchTest, ALoaderThatCompletedAndWentStillDeliversTheRestOfItsBody) {
  base::SingleThreadTaskExecutor executor;
  CompletesBeforeItsBodyFactory factory("<title>late</title>");
  std::optional<DocumentFetch::Result> result;
  base::RunLoop run_loop;
  net::ResourceRequest request;
  request.url = net::Url("test://page/");
  // The callback stores into result through a pointer, so result is declared before the fetch and
  // outlives it.
  DocumentFetch fetch(
      &factory, request, base::BindRepeating([](const net::Url&) { return true; }),
      base::BindOnce(
          [](std::optional<DocumentFetch::Result>* out, base::OnceClosure quit, DocumentFetch::Result result) {
            *out = std::move(result);
            std::move(quit).Run();
          },
          &result, run_loop.QuitClosure()));
  run_loop.Run();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->net_error, net::OK);
  EXPECT_EQ(std::string(result->body.begin(), result->body.end()), "<title>late</title>");
  EXPECT_EQ(result->mime_type, "text/html");
}

}  // namespace
}  // namespace content
