/*
 * Runs the file URL loader against real files in a temporary folder and checks what its client
 * receives. Each request goes through CreateFileUrlLoader with a fresh pipe and client, and the
 * client then spins the loop until completion is reported. A success is judged by body, lengths,
 * media type and response headers; a failure by its error code and by no response head having
 * arrived.
 */
#include "engine/net/file_url_loader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "engine/ipc/remote.h"
#include "engine/net/file_url.h"
#include "engine/net/net_errors.h"
#include "tests/support/test_url_loader_client.h"

namespace net {
namespace {

// Provides the files to serve, plus the executor and thread pool that must be running before a
// loader is created.
class FileUrlLoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    base::ThreadPoolInstance::Create("FileUrlLoaderTest");
    base::ThreadPoolInstance::Get()->Start({2});
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    ASSERT_TRUE(base::WriteFile(dir_.GetPath().Append("page.html"), "<p>hello</p>"));
    ASSERT_TRUE(base::WriteFile(dir_.GetPath().Append("LICENSE"), "Permission is granted"));
    // The file is 300003 bytes long. The range "bytes=299990-" therefore yields 13 bytes, ten x
    // and the final "end", which shows that the offset is exact.
    ASSERT_TRUE(base::WriteFile(dir_.GetPath().Append("big.dat"), std::string(300 * 1000, 'x') + "end"));
    ASSERT_TRUE(base::CreateDirectory(dir_.GetPath().Append("folder")));
  }
  void TearDown() override { base::ThreadPoolInstance::Destroy(); }

  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir dir_;
};

TEST_F(FileUrlLoaderTest, ServesFilesFromTheDisk) {
  // page.html holds 12 bytes, so bytes 3 to 7 are "hello" and "bytes=12-" starts just past the
  // end. The media type comes from the extension for .html and is sniffed from the content for
  // LICENSE and .dat. A folder is reported like a missing file.
  const struct {
    std::string_view name;
    std::optional<std::string_view> range;
    int error;
    std::string_view body;  // for big.dat: its last bytes
    std::string_view mime_type;
    bool sniffed;
  } cases[] = {
      {"page.html", std::nullopt, OK, "<p>hello</p>", "text/html", false},
      {"page.html", "bytes=3-7", OK, "hello", "text/html", false},
      {"LICENSE", "bytes=-7", OK, "granted", "text/plain", true},
      {"big.dat", "bytes=299990-", OK, "xxxxxxxxxxend", "text/plain", true},
      {"big.dat", std::nullopt, OK, "xxxend", "text/plain", true},
      {"page.html", "bytes=12-", ERR_REQUESTED_RANGE_NOT_SATISFIABLE, "", "", false},
      {"page.html", "bytes=0-1,3-4", ERR_REQUESTED_RANGE_NOT_SATISFIABLE, "", "", false},
      {"missing.txt", std::nullopt, ERR_FILE_NOT_FOUND, "", "", false},
      {"folder", std::nullopt, ERR_FILE_NOT_FOUND, "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::string(c.range.value_or("(whole)")));
    ResourceRequest request;
    request.url = FilePathToFileUrl(dir_.GetPath().Append(c.name));
    if (c.range) request.headers.SetHeader("Range", *c.range);
    // Handed to the loader empty; the loader fills in the Content-Type that is checked at the end.
    auto headers = base::MakeRefCounted<HttpResponseHeaders>();
    testing_support::TestUrlLoaderClient client;
    ipc::Remote<UrlLoader> loader;
    CreateFileUrlLoader(request, loader.BindNewPipeAndPassReceiver(), client.BindNewRemote(), headers);
    client.RunUntilComplete();
    ASSERT_EQ(client.completion()->error_code, c.error);
    if (c.error != OK) {
      // An error is told through the completion alone, so there is no head to inspect and the
      // remaining checks would dereference nothing.
      EXPECT_FALSE(client.head());
      continue;
    }
    // Compares the end only, so that the table need not hold all of big.dat. A mismatch prints the
    // size instead of the content.
    EXPECT_TRUE(client.body().ends_with(c.body)) << client.body().size();
    // For a range the length is that of the part served, not of the file: 5 for "bytes=3-7".
    EXPECT_EQ(client.head()->content_length, static_cast<int64_t>(client.body().size()));
    EXPECT_EQ(client.completion()->decoded_body_length, static_cast<int64_t>(client.body().size()));
    EXPECT_EQ(client.head()->mime_type, c.mime_type);
    EXPECT_EQ(client.head()->did_mime_sniff, c.sniffed);
    EXPECT_EQ(headers->GetNormalizedHeader(HttpResponseHeaders::kContentType), std::string(c.mime_type));
  }
}

TEST_F(FileUrlLoaderTest, UrlWithoutAPathFails) {
  ResourceRequest request;
  // The URL names another host, so it maps to no local path even though its path part may exist on
  // this machine. That gives the general ERR_FAILED, not the file-not-found error.
  request.url = Url("file://other-host/etc/hosts");
  testing_support::TestUrlLoaderClient client;
  ipc::Remote<UrlLoader> loader;
  CreateFileUrlLoader(request, loader.BindNewPipeAndPassReceiver(), client.BindNewRemote(), nullptr);
  client.RunUntilComplete();
  EXPECT_EQ(client.completion()->error_code, ERR_FAILED);
}

}  // namespace
}  // namespace net
