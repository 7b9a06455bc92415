/*
 * Records the outcome of a load for a test to inspect. BindNewRemote() comes first and gives the
 * loader its end of the pipe; the response and the completion then arrive as calls on the
 * receiver, while the body bytes come separately through the data pipe. The completion can come
 * before or after the end of the body, so both paths call MaybeQuit(), which stops the loop
 * RunUntilComplete() waits in once Done() holds.
 */
#pragma once

// A URL-loader client for tests: keeps the response head, reads the body pipe on the test's thread and keeps
// the completion; RunUntilComplete() spins the thread's loop until the completion and the end of the body are in.

#include <optional>
#include <string>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/receiver.h"
#include "engine/net/url_loader_client.h"

namespace testing_support {

class TestUrlLoaderClient : public net::UrlLoaderClient {
 public:
  TestUrlLoaderClient() = default;

  ipc::PendingRemote<net::UrlLoaderClient> BindNewRemote() { return receiver_.BindNewPipeAndPassRemote(); }

  void OnReceiveResponse(net::UrlResponseHead head, ipc::DataPipeConsumerHandle body,
                         std::optional<std::string>) override {
    // head_ keeps just the latest response, so a repeated one shows up in this count.
    ++response_count_;
    head_ = std::move(head);
    body_pipe_ = std::move(body);
    body_pipe_.SetReadableCallback(base::BindRepeating(&TestUrlLoaderClient::ReadBody, base::Unretained(this)));
  }
  void OnComplete(const net::UrlLoaderCompletionStatus& status) override {
    ++completion_count_;
    completion_ = status;
    MaybeQuit();
  }

  void RunUntilComplete() {
    // When the load is already done, this returns without entering the loop.
    if (Done()) return;
    run_loop_.Run();
  }

  const std::optional<net::UrlResponseHead>& head() const { return head_; }
  const std::string& body() const { return body_; }
  bool body_ended() const { return body_ended_; }
  const std::optional<net::UrlLoaderCompletionStatus>& completion() const { return completion_; }
  int response_count() const { return response_count_; }
  int completion_count() const { return completion_count_; }

 private:
  void ReadBody() {
    char buffer[4096];
    size_t read = 0;
    // Reads until a result other than kOk: kFailedPrecondition marks the end of the body, and
    // other results leave the pipe in place for a later readable callback.
    while (true) {
      const ipc::Result result =
          body_pipe_.ReadData(std::span<uint8_t>(reinterpret_cast<uint8_t*>(buffer), sizeof(buffer)), &read);
      if (result == ipc::Result::kOk) {
        body_.append(buffer, read);
        continue;
      }
      if (result == ipc::Result::kFailedPrecondition) {
        body_ended_ = true;
        body_pipe_.reset();
        MaybeQuit();
      }
      return;
    }
  }

  // With no head there is no body to wait for, and a non-zero error_code ends the wait even if the
  // body never ended, so body() may then be partial. After a head, a completion with error_code 0
  // still waits for body_ended_.
  bool Done() const { return completion_ && (!head_ || body_ended_ || completion_->error_code != 0); }
  void MaybeQuit() {
    if (Done()) run_loop_.Quit();
  }

  ipc::Receiver<net::UrlLoaderClient> receiver_{this};
  base::RunLoop run_loop_;
  std::optional<net::UrlResponseHead> head_;
  ipc::DataPipeConsumerHandle body_pipe_;
  std::string body_;
  bool body_ended_ = false;
  std::optional<net::UrlLoaderCompletionStatus> completion_;
  int response_count_ = 0;
  int completion_count_ = 0;
};

}  // namespace testing_support
