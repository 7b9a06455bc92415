#include "src/archive/archive_url_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "engine/ipc/remote.h"
#include "engine/net/file_url.h"
#include "engine/net/net_errors.h"
#include "engine/net/url_loader_factory.h"
#include "src/archive/archive_url_loader_factory.h"
#include "src/archive/shared_archive.h"
#include "tests/support/archive_test_util.h"
#include "tests/support/test_url_loader_client.h"

namespace archive {
namespace {

using testing_support::ArchiveBuilder;

// Bytes whose every position differs from its neighbours', so that a slice at the wrong offset shows.
std::string Pattern(size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>('!' + (i * 7 + i / 89) % 90);
  return bytes;
}

const std::string kBig = Pattern(10000);                   // ten blocks of 1024 bytes and a short one
const std::string kMedium = Pattern(4000);                 // one block of 4096 bytes
const std::string kSmall = "plain text, " + Pattern(288);  // 300 bytes
const std::string kHtml = "<html><body>archived page</body></html>";
const std::string kWide = Pattern(9000);  // blocks of 2048 bytes: longer than the first read

struct Result {
  std::optional<net::UrlResponseHead> head;
  std::string body;
  int error = 1;
  int64_t decoded_body_length = -1;
  int responses = 0;
};

class ArchiveUrlLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    base::ThreadPoolInstance::Create("ArchiveUrlLoaderTest");
    base::ThreadPoolInstance::Get()->Start({4});
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    builder_.AddFile("index.html", kHtml, {.block_size = 1024})
        .AddFile("data/big.bin", kBig, {.block_size = 1024})
        .AddFile("data/medium.dat", kMedium, {.block_size = 4096})
        .AddFile("notes.txt", kSmall, {.block_size = 2048})
        .AddFile("page", kHtml, {.block_size = 1024})
        .AddFile("empty.txt", "", {.block_size = 1024})
        .AddFile("native/addon.node", "unpacked bytes", {.unpacked = true})
        .AddFile("gone.txt", "not beside the archive", {.unpacked = true})
        .AddDirectory("assets/img")
        .AddLink("latest", "data/medium.dat")
        .AddFile("data/wide.bin", kWide, {.block_size = 2048});
    archive_path_ = dir_.GetPath().Append("app.pelk");
  }

  void TearDown() override { base::ThreadPoolInstance::Destroy(); }

  // Writes the archive (with `tamper` applied to its bytes) and enters it in the shared table opened with a
  // checked header, so that the entries' integrity records are read and enforced.
  void WriteArchive(void (*tamper)(std::string* bytes, const ArchiveBuilder& builder) = nullptr) {
    builder_.WriteTo(archive_path_);
    ASSERT_TRUE(base::DeleteFile(dir_.GetPath().Append("app.pelk.unpacked").Append("gone.txt")));
    if (tamper) {
      std::string bytes = builder_.Build();
      tamper(&bytes, builder_);
      ASSERT_TRUE(base::WriteFile(archive_path_, bytes));
    }
    ASSERT_TRUE(OpenSharedArchive(archive_path_, testing_support::FuseOnCheckExpecting(builder_.IndexText())));
  }

  net::Url UrlOf(std::string_view inner) const {
    return net::FilePathToFileUrl(inner.empty() ? archive_path_ : archive_path_.Append(inner));
  }

  Result Load(const net::Url& url, std::optional<std::string> range = std::nullopt,
              scoped_refptr<net::HttpResponseHeaders> headers = base::MakeRefCounted<net::HttpResponseHeaders>()) {
    net::ResourceRequest request;
    request.url = url;
    if (range) request.headers.SetHeader("Range", *range);
    testing_support::TestUrlLoaderClient client;
    ipc::Remote<net::UrlLoader> loader;
    ArchiveUrlLoader::CreateAndStart(request, loader.BindNewPipeAndPassReceiver(), client.BindNewRemote(), headers);
    client.RunUntilComplete();
    Result result;
    result.head = client.head();
    result.body = client.body();
    result.error = client.completion()->error_code;
    result.decoded_body_length = client.completion()->decoded_body_length;
    result.responses = client.response_count();
    EXPECT_EQ(client.completion_count(), 1);
    return result;
  }

  base::SingleThreadTaskExecutor main_executor_;
  base::ScopedTempDir dir_;
  ArchiveBuilder builder_;
  base::FilePath archive_path_;
};

struct ServedCase {
  std::string_view inner_path;
  std::optional<std::string_view> range;
  std::string expected_body;
  std::string_view mime_type;
  bool sniffed;
};

TEST_F(ArchiveUrlLoaderTest, ServesEntriesAndRanges) {
  WriteArchive();
  const ServedCase cases[] = {
      {"index.html", std::nullopt, kHtml, "text/html", false},
      {"notes.txt", std::nullopt, kSmall, "text/plain", false},  // all from the first read
      {"data/big.bin", std::nullopt, kBig, "text/plain", true},  // streamed; no type for ".bin", sniffed
      {"page", std::nullopt, kHtml, "text/html", true},          // no extension: sniffed from the bytes
      {"empty.txt", std::nullopt, "", "text/plain", false},
      {"latest", std::nullopt, kMedium, "text/plain", true},  // a link serves its target
      {"native/addon.node", std::nullopt, "unpacked bytes", "text/plain", true},
      {"notes.txt", "bytes=0-0", kSmall.substr(0, 1), "text/plain", false},
      {"notes.txt", "bytes=10-19", kSmall.substr(10, 10), "text/plain", false},
      {"notes.txt", "bytes=290-", kSmall.substr(290), "text/plain", false},
      {"notes.txt", "bytes=-5", kSmall.substr(295), "text/plain", false},
      {"notes.txt", "bytes=250-9999", kSmall.substr(250), "text/plain", false},         // the end is clipped
      {"data/big.bin", "bytes=1000-1100", kBig.substr(1000, 101), "text/plain", true},  // across the first read
      {"data/big.bin", "bytes=1500-1600", kBig.substr(1500, 101), "text/plain", true},  // in block 1
      {"data/big.bin", "bytes=7000-7100", kBig.substr(7000, 101), "text/plain", true},  // in block 6
      {"data/big.bin", "bytes=5000-", kBig.substr(5000), "text/plain", true},
      {"data/big.bin", "bytes=-1500", kBig.substr(8500), "text/plain", true},
      {"data/big.bin", "bytes=2048-3071", kBig.substr(2048, 1024), "text/plain", true},        // exactly block 2
      {"data/medium.dat", "bytes=2000-2999", kMedium.substr(2000, 1000), "text/plain", true},  // inside block 0
      {"data/wide.bin", "bytes=5000-", kWide.substr(5000), "text/plain", true},  // block 0 rest, skip into block 2
      {"data/wide.bin", "bytes=1500-1600", kWide.substr(1500, 101), "text/plain", true},  // block 0 past the read
      {"data/wide.bin", std::nullopt, kWide, "text/plain", true},
      {"native/addon.node", "bytes=9-", "bytes", "text/plain", true},
  };
  for (const ServedCase& c : cases) {
    SCOPED_TRACE(std::string(c.inner_path) + " " + std::string(c.range.value_or("(whole)")));
    auto headers = base::MakeRefCounted<net::HttpResponseHeaders>();
    const Result result =
        Load(UrlOf(c.inner_path), c.range ? std::optional<std::string>(*c.range) : std::nullopt, headers);
    ASSERT_EQ(result.error, net::OK);
    ASSERT_TRUE(result.head);
    EXPECT_EQ(result.body, c.expected_body);
    EXPECT_EQ(result.head->content_length, static_cast<int64_t>(c.expected_body.size()));
    EXPECT_EQ(result.decoded_body_length, static_cast<int64_t>(c.expected_body.size()));
    EXPECT_EQ(result.head->mime_type, c.mime_type);
    EXPECT_EQ(result.head->did_mime_sniff, c.sniffed);
    EXPECT_EQ(result.head->headers, headers);
    EXPECT_EQ(headers->GetNormalizedHeader("content-type"), std::string(c.mime_type));
  }
}

struct FailureCase {
  std::string_view inner_path;
  std::optional<std::string_view> range;
  int error;
};

TEST_F(ArchiveUrlLoaderTest, FailuresCompleteWithTheirCode) {
  WriteArchive();
  const FailureCase cases[] = {
      {"missing.txt", std::nullopt, net::ERR_FILE_NOT_FOUND},
      {"data", std::nullopt, net::ERR_FILE_NOT_FOUND},  // a directory has no content
      {"assets/img", std::nullopt, net::ERR_FILE_NOT_FOUND},
      {"gone.txt", std::nullopt, net::ERR_FILE_NOT_FOUND},  // unpacked, but not on the disk
      {"data/medium.dat", "bytes=5000-", net::ERR_REQUESTED_RANGE_NOT_SATISFIABLE},
      {"data/medium.dat", "bytes=4000-4000", net::ERR_REQUESTED_RANGE_NOT_SATISFIABLE},
      {"data/medium.dat", "bytes=0-1,5-6", net::ERR_REQUESTED_RANGE_NOT_SATISFIABLE},
      {"data/medium.dat", "bytes=9-2", net::ERR_REQUESTED_RANGE_NOT_SATISFIABLE},
      {"data/medium.dat", "lines=1-2", net::ERR_REQUESTED_RANGE_NOT_SATISFIABLE},
      {"empty.txt", "bytes=0-", net::ERR_REQUESTED_RANGE_NOT_SATISFIABLE},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(std::string(c.inner_path) + " " + std::string(c.range.value_or("(whole)")));
    const Result result = Load(UrlOf(c.inner_path), c.range ? std::optional<std::string>(*c.range) : std::nullopt);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.responses, 0);
  }
}

TEST_F(ArchiveUrlLoaderTest, MissingArchiveAndNonFileUrls) {
  WriteArchive();
  EXPECT_EQ(Load(net::FilePathToFileUrl(dir_.GetPath().Append("other.pelk").Append("a.txt"))).error,
            net::ERR_FILE_NOT_FOUND);
  EXPECT_EQ(Load(net::Url("https://example.com/app.pelk/index.html")).error, net::ERR_FAILED);
  EXPECT_EQ(Load(net::Url("file://server/share/app.pelk/index.html")).error, net::ERR_FAILED);
}

TEST_F(ArchiveUrlLoaderTest, FilesOutsideArchivesGoToTheEngineFileLoading) {
  WriteArchive();
  const base::FilePath plain = dir_.GetPath().Append("plain file.css");
  ASSERT_TRUE(base::WriteFile(plain, "body { color: red }"));

  auto headers = base::MakeRefCounted<net::HttpResponseHeaders>();
  Result result = Load(net::FilePathToFileUrl(plain), "bytes=7-", headers);
  ASSERT_EQ(result.error, net::OK);
  EXPECT_EQ(result.body, "color: red }");
  EXPECT_EQ(result.head->mime_type, "text/css");
  EXPECT_EQ(result.head->headers, headers);  // the same header set travels on

  // The archive file itself does not split: it is served as a plain file.
  result = Load(UrlOf(""));
  ASSERT_EQ(result.error, net::OK);
  EXPECT_EQ(result.body, builder_.Build());

  EXPECT_EQ(Load(net::FilePathToFileUrl(dir_.GetPath().Append("absent.txt"))).error, net::ERR_FILE_NOT_FOUND);
}

TEST_F(ArchiveUrlLoaderTest, WithoutHeaderSetNoContentTypeIsSet) {
  WriteArchive();
  const Result result = Load(UrlOf("index.html"), std::nullopt, nullptr);
  ASSERT_EQ(result.error, net::OK);
  EXPECT_EQ(result.head->mime_type, "text/html");
  EXPECT_EQ(result.head->headers, nullptr);
}

TEST_F(ArchiveUrlLoaderTest, FactoryServesRequestsAndClones) {
  WriteArchive();
  ipc::Remote<net::UrlLoaderFactory> factory(ArchiveUrlLoaderFactory::Create());
  ipc::Remote<net::UrlLoaderFactory> clone;
  factory->Clone(clone.BindNewPipeAndPassReceiver());
  factory.reset();  // the clone keeps the factory alive

  net::ResourceRequest request;
  request.url = UrlOf("data/big.bin");
  request.headers.SetHeader("Range", "bytes=9990-");
  testing_support::TestUrlLoaderClient client;
  ipc::Remote<net::UrlLoader> loader;
  clone->CreateLoaderAndStart(loader.BindNewPipeAndPassReceiver(), 1, 0, request, client.BindNewRemote(), {});
  client.RunUntilComplete();
  ASSERT_EQ(client.completion()->error_code, net::OK);
  EXPECT_EQ(client.body(), kBig.substr(9990));
  // The factory's own header set carries the type.
  EXPECT_EQ(client.head()->headers->GetNormalizedHeader("Content-Type"), std::string("text/plain"));
  // With its last receiver gone the factory deletes itself (the sanitizer build's leak check sees it).
  clone.reset();
  base::RunLoop().RunUntilIdle();
}

enum class Packed { kBig, kNotes, kWide };

// Where a packed entry starts in the data area: entries are stored in the order they were added.
size_t DataPositionOf(Packed entry) {
  switch (entry) {
    case Packed::kBig:
      return kHtml.size();
    case Packed::kNotes:
      return kHtml.size() + kBig.size() + kMedium.size();
    case Packed::kWide:
      return kHtml.size() + kBig.size() + kMedium.size() + kSmall.size() + kHtml.size();
  }
  return 0;
}

// Flips the byte at `kOffset` of a packed entry.
template <Packed kEntry, size_t kOffset>
void FlipByte(std::string* bytes, const ArchiveBuilder& builder) {
  const size_t data_start = bytes->size() - builder.data().size();
  (*bytes)[data_start + DataPositionOf(kEntry) + kOffset] ^= 0x20;
}

struct TamperCase {
  void (*tamper)(std::string*, const ArchiveBuilder&);
  std::string_view inner_path;
  std::optional<std::string_view> range;
};

// A changed byte anywhere in a block that a request touches stops the process, and it does so before the
// request is reported complete: reaching the completion exits cleanly, which the death test counts as a failure.
TEST_F(ArchiveUrlLoaderTest, ChangedBytesStopTheProcessBeforeCompletion) {
  const TamperCase cases[] = {
      {&FlipByte<Packed::kNotes, 150>, "notes.txt", std::nullopt},           // served from the first read alone
      {&FlipByte<Packed::kNotes, 150>, "notes.txt", "bytes=0-0"},            // a range that misses the byte, same block
      {&FlipByte<Packed::kBig, 6000>, "data/big.bin", std::nullopt},         // streamed
      {&FlipByte<Packed::kBig, 1500>, "data/big.bin", "bytes=1400-1401"},    // skipped bytes before the range
      {&FlipByte<Packed::kBig, 7050>, "data/big.bin", "bytes=7000-7001"},    // the rest of the last block touched
      {&FlipByte<Packed::kBig, 500>, "data/big.bin", "bytes=9000-"},         // block 0, checked whole first
      {&FlipByte<Packed::kWide, 1500>, "data/wide.bin", "bytes=5000-5001"},  // block 0 beyond the first read
      {&FlipByte<Packed::kWide, 4500>, "data/wide.bin", "bytes=5000-5001"},  // the skipped start of block 2
      {&FlipByte<Packed::kWide, 8999>, "data/wide.bin", "bytes=8500-8501"},  // the entry's last byte, in the last block
  };
  for (const TamperCase& c : cases) {
    SCOPED_TRACE(std::string(c.inner_path) + " " + std::string(c.range.value_or("(whole)")));
    EXPECT_DEATH(
        {
          WriteArchive(c.tamper);
          Load(UrlOf(c.inner_path), c.range ? std::optional<std::string>(*c.range) : std::nullopt);
          std::_Exit(0);
        },
        "does not match its integrity record");
  }
}

TEST_F(ArchiveUrlLoaderTest, UnchangedBlocksBesideAChangedOneStillServe) {
  WriteArchive(&FlipByte<Packed::kBig, 6000>);
  // Blocks 0, 1 and 2 are whole; block 5 holds the changed byte and is never touched.
  const Result result = Load(UrlOf("data/big.bin"), "bytes=2000-2100");
  ASSERT_EQ(result.error, net::OK);
  EXPECT_EQ(result.body, kBig.substr(2000, 101));
}

TEST_F(ArchiveUrlLoaderTest, BlocksShorterThanTheFirstReadAreRefused) {
  builder_.AddFile("tiny-blocks.txt", Pattern(3000), {.block_size = 16});
  WriteArchive();
  EXPECT_EQ(Load(UrlOf("tiny-blocks.txt")).error, net::ERR_FAILED);
}

}  // namespace
}  // namespace archive
