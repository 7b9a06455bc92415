// The observer that a utility child's URL-loader factory is handed: every endpoint made of it, first ones and
// the network service's clones alike, reaches the one object and closes with it.

#include "src/browser/net/script_request_network_observer.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/ipc/remote.h"

namespace browser {
namespace {

// One endpoint as the network service holds it, with whether the observer's end has gone.
struct HeldEndpoint {
  explicit HeldEndpoint(ipc::PendingRemote<net::RequestObserver> pending) : remote(std::move(pending)) {
    remote.set_disconnect_handler(base::BindOnce([](bool* gone) { *gone = true; }, &gone));
  }
  ipc::Remote<net::RequestObserver> remote;
  bool gone = false;
};

class ScriptRequestNetworkObserverTest : public testing::Test {
 protected:
  base::SingleThreadTaskExecutor executor_;
  std::unique_ptr<ScriptRequestNetworkObserver> observer_ = std::make_unique<ScriptRequestNetworkObserver>();
};

TEST_F(ScriptRequestNetworkObserverTest, EveryRemoteAndEveryCloneReachesTheOneObserverUntilItGoes) {
  std::vector<std::unique_ptr<HeldEndpoint>> endpoints;
  for (int i = 0; i < 3; ++i) endpoints.push_back(std::make_unique<HeldEndpoint>(observer_->BindNewRemote()));
  EXPECT_EQ(observer_->endpoint_count(), 3u);

  // A clone asked through each remote joins only if that remote's calls reach the observer.
  for (int i = 0; i < 3; ++i) {
    ipc::PendingRemote<net::RequestObserver> clone;
    endpoints[i]->remote->Clone(clone.InitWithNewPipeAndPassReceiver());
    endpoints.push_back(std::make_unique<HeldEndpoint>(std::move(clone)));
  }
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(observer_->endpoint_count(), 6u);

  // An endpoint the service lets go leaves; the others stay bound.
  endpoints.erase(endpoints.begin());
  base::RunLoop().RunUntilIdle();
  EXPECT_EQ(observer_->endpoint_count(), 5u);
  for (const auto& endpoint : endpoints) EXPECT_FALSE(endpoint->gone);

  observer_.reset();
  base::RunLoop().RunUntilIdle();
  for (const auto& endpoint : endpoints) {
    EXPECT_TRUE(endpoint->gone);
    EXPECT_FALSE(endpoint->remote.is_connected());
  }
}

TEST_F(ScriptRequestNetworkObserverTest, KeepsTheChildsProcessIdAndItsWeakPointersEndWithIt) {
  EXPECT_EQ(observer_->process_id(), 0) << "no child is named before its launch is reported";
  observer_->set_process_id(48213);
  EXPECT_EQ(observer_->process_id(), 48213);

  base::WeakPtr<ScriptRequestNetworkObserver> weak = observer_->GetWeakPtr();
  ASSERT_TRUE(weak);
  EXPECT_EQ(weak.get(), observer_.get());
  observer_.reset();
  EXPECT_FALSE(weak);
}

}  // namespace
}  // namespace browser
