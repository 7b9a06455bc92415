// The permission manager's own bookkeeping, where no page reaches: request numbers, one answer per type, what
// clearing the handler answers, what a check of no frame tells the handler, and the ids capture devices get.

#include "src/browser/permissions/permission_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/net/origin.h"
#include "src/browser/permissions/media_device_salt.h"
#include "src/browser/permissions/pending_request_table.h"

namespace browser {
namespace {

using content::PermissionStatus;
using content::PermissionType;

// What the request handler was given, and each request's answer once it came.
struct Recorder {
  // One question to the handler together with its unanswered reply. Keeping the reply lets a test
  // answer late, in another order, or after the manager is gone.
  struct Call {
    PermissionType type;
    PermissionManager::StatusCallback reply;
    base::Value details;
  };
  std::vector<Call> calls;

  // The handler holds a plain pointer to this object, so the recorder has to stay alive and in
  // place as long as a manager may call it.
  PermissionManager::RequestHandler Handler() {
    return base::BindRepeating(
        [](Recorder* recorder, content::WebContents*, PermissionType type, PermissionManager::StatusCallback reply,
           const base::Value& details) {
          // The details arrive by reference and base::Value has no implicit copy, hence the Clone.
          recorder->calls.push_back({type, std::move(reply), details.Clone()});
        },
        this);
  }
};

// Asks for `types` on behalf of a remote page and writes the statuses to `*answer` when they come,
// which can be before this returns. An optional that stays unset means no answer yet, as distinct
// from an answer with no entries. The callback keeps only the pointer, so `answer` has to outlive
// the request.
std::optional<std::vector<PermissionStatus>>* Request(PermissionManager& manager, std::vector<PermissionType> types,
                                                      std::optional<std::vector<PermissionStatus>>* answer) {
  manager.RequestPermissions(nullptr, {std::move(types), false, net::Url("https://a.test/")},
                             base::BindOnce([](std::optional<std::vector<PermissionStatus>>* answer,
                                               const std::vector<PermissionStatus>& statuses) { *answer = statuses; },
                                            answer));
  return answer;
}

TEST(PendingRequestTableTest, NumbersRequestsInOrderAndNeverAgain) {
  PendingRequestTable table;
  std::vector<int32_t> ids;
  for (int i = 0; i < 3; ++i) {
    ids.push_back(table.Add(PendingPermissionRequest(std::nullopt, {}, {PermissionType::kNotifications})));
    // Completed before the next comes: its number is not given out again.
    ASSERT_TRUE(table.Answer(ids.back(), 0, PermissionStatus::kGranted).has_value());
  }
  // The table was empty before each Add, so the numbers cannot come from its size or from a free
  // place. A late answer to request 1 therefore never reaches request 2.
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_TRUE(table.empty());
}

TEST(PendingRequestTableTest, CountsOneAnswerPerType) {
  PendingRequestTable table;
  const int32_t id = table.Add(
      PendingPermissionRequest(std::nullopt, {}, {PermissionType::kAudioCapture, PermissionType::kVideoCapture}));
  // No value means the request still waits. The answer that completes it is the one that returns
  // the request.
  EXPECT_FALSE(table.Answer(id, 0, PermissionStatus::kGranted).has_value());
  // The same type again, and an index beyond the request, leave it waiting for the second type.
  EXPECT_FALSE(table.Answer(id, 0, PermissionStatus::kDenied).has_value());
  EXPECT_FALSE(table.Answer(id, 2, PermissionStatus::kGranted).has_value());
  EXPECT_TRUE(table.Contains(id));
  // The last open type: Answer now takes the request out of the table and hands it over with its
  // results in the order the types were asked.
  std::optional<PendingPermissionRequest> done = table.Answer(id, 1, PermissionStatus::kDenied);
  ASSERT_TRUE(done.has_value());
  // The first entry is still kGranted, so neither the repeated kDenied nor the answer to index 2
  // wrote anything.
  EXPECT_EQ(done->results, (std::vector<PermissionStatus>{PermissionStatus::kGranted, PermissionStatus::kDenied}));
  // The number is no longer in the table, so a request cannot complete twice and its caller is not
  // answered twice.
  EXPECT_FALSE(table.Answer(id, 1, PermissionStatus::kGranted).has_value());
}

TEST(PermissionManagerTest, WithoutAHandlerOnlyTheApplicationsOwnContentIsGranted) {
  PermissionManager manager(nullptr);
  std::optional<std::vector<PermissionStatus>> answer;
  // Written out because Request uses a remote address, and this case needs a file: one.
  manager.RequestPermissions(nullptr, {{PermissionType::kNotifications}, false, net::Url("file:///app/index.html")},
                             base::BindOnce([](std::optional<std::vector<PermissionStatus>>* answer,
                                               const std::vector<PermissionStatus>& statuses) { *answer = statuses; },
                                            &answer));
  // Read straight after the call: without a handler the answer comes before RequestPermissions
  // returns.
  EXPECT_EQ(answer, (std::vector<PermissionStatus>{PermissionStatus::kGranted}));
  // A remote origin, for each type asked.
  Request(manager, {PermissionType::kNotifications, PermissionType::kGeolocation}, &answer);
  EXPECT_EQ(answer, (std::vector<PermissionStatus>{PermissionStatus::kDenied, PermissionStatus::kDenied}));
  EXPECT_TRUE(manager.QueryWithDetails(PermissionType::kVideoCapture, nullptr, net::Url("file:///a"), {}));
  // A data: address names no remote host either, but it does not count as the application's own
  // content.
  EXPECT_FALSE(manager.QueryWithDetails(PermissionType::kVideoCapture, nullptr, net::Url("data:text/html,x"), {}));
}

TEST(PermissionManagerTest, AsksOncePerTypeAndClearingAnswersWhatItHas) {
  PermissionManager manager(nullptr);
  Recorder recorder;
  manager.SetRequestHandler(recorder.Handler());

  // No types: answered at once, nobody asked.
  std::optional<std::vector<PermissionStatus>> empty;
  Request(manager, {}, &empty);
  // A request that waits for no types would never get the answer that completes it, so it must not
  // be left waiting. The empty vector here is an answer; an unset optional would not equal it.
  EXPECT_EQ(empty, std::vector<PermissionStatus>());
  EXPECT_TRUE(recorder.calls.empty());

  std::optional<std::vector<PermissionStatus>> answer;
  manager.RequestPermissions(nullptr, {{PermissionType::kAudioCapture, PermissionType::kVideoCapture}, false, {}},
                             base::BindOnce([](std::optional<std::vector<PermissionStatus>>* answer,
                                               const std::vector<PermissionStatus>& statuses) { *answer = statuses; },
                                            &answer));
  // Checked fatally, because the lines below index both calls.
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[0].type, PermissionType::kAudioCapture);
  EXPECT_EQ(recorder.calls[1].type, PermissionType::kVideoCapture);
  // Both questions belong to one request and carry equal details; the type is what tells them
  // apart.
  EXPECT_EQ(recorder.calls[0].details, recorder.calls[1].details);
  // The second type is answered first, to show that each reply fills its own place and that the
  // request still waits for the other.
  std::move(recorder.calls[1].reply).Run(PermissionStatus::kGranted);
  EXPECT_FALSE(answer.has_value());
  // An empty handler removes the old one. The request is completed during this call: the type
  // still open becomes kDenied, and the kGranted already received is kept.
  manager.SetRequestHandler({});
  EXPECT_EQ(answer, (std::vector<PermissionStatus>{PermissionStatus::kDenied, PermissionStatus::kGranted}));
  // The first type's late answer finds nothing to change.
  std::move(recorder.calls[0].reply).Run(PermissionStatus::kGranted);
  // Unchanged, since the request left the table when the handler was cleared and its number finds
  // nothing.
  EXPECT_EQ(answer, (std::vector<PermissionStatus>{PermissionStatus::kDenied, PermissionStatus::kGranted}));
}

TEST(PermissionManagerTest, AnswersThatComeAfterTheManagerChangeNothing) {
  Recorder recorder;
  std::optional<std::vector<PermissionStatus>> answer;
  {
    // The manager alone lives in this block; the recorder and the answer outlast it, and with them
    // a reply that points to a request of a manager that no longer exists.
    PermissionManager manager(nullptr);
    manager.SetRequestHandler(recorder.Handler());
    Request(manager, {PermissionType::kNotifications}, &answer);
  }
  ASSERT_EQ(recorder.calls.size(), 1u);
  // The reply has to notice that its manager is gone; one that held on to it blindly would use
  // freed memory here.
  std::move(recorder.calls[0].reply).Run(PermissionStatus::kGranted);
  // Unlike clearing the handler, neither the manager's end nor the late reply gives the caller an
  // answer.
  EXPECT_FALSE(answer.has_value());
}

TEST(PermissionManagerTest, ACheckOfNoFrameTellsTheHandlerSo) {
  PermissionManager manager(nullptr);
  base::Value seen;
  manager.SetCheckHandler(base::BindRepeating(
      [](base::Value* seen, content::WebContents*, PermissionType, const net::Url&, const base::Value& details) {
        *seen = details.Clone();
        return true;
      },
      &seen));
  base::Value::Dict details;
  // Contradicts the type on purpose: the check is for video capture, so the manager has to write
  // "camera" over what the caller put in.
  details.Set("medium", "microphone");
  EXPECT_TRUE(manager.QueryWithDetails(PermissionType::kVideoCapture, nullptr, net::Url("https://a.test/"),
                                       std::move(details)));
  base::Value::Dict expected;
  expected.Set("medium", "camera");
  expected.Set("topFrame", false);
  // The whole value is compared, so any further key, for instance one describing a frame that is
  // not there, fails too.
  EXPECT_EQ(seen, base::Value(std::move(expected)));
}

TEST(MediaDeviceSaltTest, IdsAreTheHmacOfRawIdAndOrigin) {
  const std::string salt = "0123456789abcdef0123456789abcdef";
  // The salt and the raw id are the same in both checks, so the two ids differ through the origin
  // alone. A page of another origin cannot match them to recognise the same device.
  EXPECT_EQ(MediaDeviceIdFor(salt, net::Origin::Create(net::Url("file:///a.html")), "audio-0"),
            "e0947018f19888f22aa12103240b1a955d53e30bd3a42af39d1816e02a60730a");
  // A data: address has an opaque origin, unique each time it is made. A fixed id is expected all
  // the same, so nothing unique to this one origin object may enter the HMAC.
  EXPECT_EQ(MediaDeviceIdFor(salt, net::Origin::Create(net::Url("data:text/html,x")), "audio-0"),
            "7c4c8fa77de2e6eeea98f3acfb27224a8a412b49e6eca618a28ff43b3879d62f");
}

}  // namespace
}  // namespace browser
