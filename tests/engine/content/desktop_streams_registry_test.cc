/*
 * Checks that a stream id gives back its source only to the frame, origin and capture type it was
 * registered for, and only once.
 */
#include "engine/content/browser/desktop_streams_registry.h"

#include <gtest/gtest.h>

#include "engine/net/url.h"

namespace content {
namespace {

TEST(DesktopStreamsRegistryTest, AStreamIsForItsFrameAndOriginOnce) {
  DesktopStreamsRegistry* registry = DesktopStreamsRegistry::GetInstance();
  DesktopMediaID page{DesktopMediaID::Type::kWebContents};
  page.web_contents_id = {7, 1};
  const net::Origin origin = net::Origin::Create(net::Url("https://example.test/a"));
  const std::string id = registry->RegisterStream(3, 1, origin, page, DesktopStreamsRegistry::kTabCapture);
  EXPECT_EQ(id.size(), 32u);
  // The same arguments must still give a new id.
  EXPECT_NE(registry->RegisterStream(3, 1, origin, page, DesktopStreamsRegistry::kTabCapture), id);

  const net::Origin other = net::Origin::Create(net::Url("https://other.test/"));
  // These requests differ from the registration in the frame, the origin and the type in turn.
  // None may use up the id, since the matching request after them has to succeed.
  EXPECT_FALSE(registry->RequestMediaForStreamId(id, 3, 2, origin, DesktopStreamsRegistry::kTabCapture));
  EXPECT_FALSE(registry->RequestMediaForStreamId(id, 3, 1, other, DesktopStreamsRegistry::kTabCapture));
  EXPECT_FALSE(registry->RequestMediaForStreamId(id, 3, 1, origin, DesktopStreamsRegistry::kDesktopCapture));
  std::optional<DesktopMediaID> source =
      registry->RequestMediaForStreamId(id, 3, 1, origin, DesktopStreamsRegistry::kTabCapture);
  ASSERT_TRUE(source);
  EXPECT_EQ(*source, page);
  EXPECT_EQ(source->ToString(), "web-contents:7:1");
  // The successful request has consumed the id.
  EXPECT_FALSE(registry->RequestMediaForStreamId(id, 3, 1, origin, DesktopStreamsRegistry::kTabCapture));
}

}  // namespace
}  // namespace content
