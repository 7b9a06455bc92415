// Requests and upload bodies towards script, post data back, the chunked-body reader and the body pipe holder.

#include "src/binding/upload_body_converter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/pending_remote.h"
#include "engine/ipc/receiver.h"
#include "engine/net/chunked_data_pipe_getter.h"
#include "engine/net/data_pipe_getter.h"
#include "engine/net/resource_request.h"
#include "src/binding/body_pipe_holder.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

// A chunked body the test writes by hand.
class TestChunkedGetter : public net::ChunkedDataPipeGetter {
 public:
  explicit TestChunkedGetter(ipc::PendingReceiver<net::ChunkedDataPipeGetter> receiver)
      : receiver_(this, std::move(receiver)) {}

  // The callback is kept instead of answered, so a test decides whether the size comes before the
  // bytes, after them or not at all.
  void GetSize(GetSizeCallback callback) override { size_callback_ = std::move(callback); }
  void StartReading(ipc::DataPipeProducerHandle pipe) override { producer_ = std::move(pipe); }

  bool started() const { return producer_.is_valid(); }
  // Expects the pipe to take all the bytes in one call, which suits the few bytes written here. A
  // failed ASSERT leaves only this helper, and the test itself goes on.
  void Write(std::string_view bytes) {
    size_t written = 0;
    ASSERT_EQ(producer_.WriteData(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &written),
              ipc::Result::kOk);
    ASSERT_EQ(written, bytes.size());
  }
  // Can run once per GetSize() call and only after that call has arrived, so tests pump after the
  // first read before they report. Running moves the stored callback out.
  void ReportSize(int32_t status, uint64_t size) { std::move(size_callback_).Run(status, size); }
  void ClosePipe() { producer_.reset(); }
  void Disconnect() { receiver_.reset(); }

 private:
  ipc::Receiver<net::ChunkedDataPipeGetter> receiver_;
  GetSizeCallback size_callback_;
  ipc::DataPipeProducerHandle producer_;
};

// A body of fixed bytes, announced as `announced` bytes.
class TestDataPipeGetter : public net::DataPipeGetter {
 public:
  // The announced size is separate from the bytes so that a body can fall short of it: "short"
  // holds 5 bytes but is announced as 10.
  TestDataPipeGetter(ipc::PendingReceiver<net::DataPipeGetter> receiver, std::string bytes, uint64_t announced,
                     int32_t status = 0)
      : receiver_(this, std::move(receiver)), bytes_(std::move(bytes)), announced_(announced), status_(status) {}

  void Read(ipc::DataPipeProducerHandle pipe, ReadCallback callback) override {
    std::move(callback).Run(status_, announced_);
    size_t written = 0;
    if (!bytes_.empty()) {
      pipe.WriteData(std::span(reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size()), &written);
    }
    // `pipe` closes here: the body ends.
  }
  void Clone(ipc::PendingReceiver<net::DataPipeGetter>) override {}

 private:
  ipc::Receiver<net::DataPipeGetter> receiver_;
  std::string bytes_;
  uint64_t announced_;
  int32_t status_;
};

// Drives a reader from both ends: script calls read() and records how each promise settles, while
// the test plays the writer through the getter. Messages cross the pipes only while tasks run, so
// calls alternate with Pump().
class UploadBodyConverterTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // record() formats a result when the promise settles, from just the first count bytes of the
    // view, so a wrong count shows up in the text. The view is a parameter, so giving the global a
    // new view later does not change what an earlier entry prints.
    Run(R"(
      globalThis.results = [];
      globalThis.record = (promise, view) => promise.then(
          (count) => results.push(count + ':' + Buffer.from(view.buffer, view.byteOffset, count).toString()),
          (error) => results.push('rejected:' + error.message));
    )");
  }

  // Engine tasks and the fixture's pending tasks can each queue work for the other, as when a pipe
  // message settles a promise. One drain of each could stop halfway, hence three rounds.
  void Pump() {
    for (int i = 0; i < 3; ++i) {
      base::RunLoop().RunUntilIdle();
      RunPendingTasks();
    }
  }

  // Entries stand in the order the promises settled, which can differ from the order of the calls.
  // A read that ends the body shows as "0:" with nothing after it.
  std::string Results() { return RunToString("results.join(' ')"); }

  // A body of one chunked element, its reader as the global `reader`, and the getter behind it.
  std::unique_ptr<TestChunkedGetter> MakeChunkedBody() {
    // The receiving end has to be taken before the remote is moved into the body. body_ keeps the
    // element so that a test can convert it a second time.
    ipc::PendingRemote<net::ChunkedDataPipeGetter> remote;
    auto getter = std::make_unique<TestChunkedGetter>(remote.InitWithNewPipeAndPassReceiver());
    body_ = base::MakeRefCounted<net::ResourceRequestBody>();
    body_->AppendChunkedDataPipe(std::move(remote));
    SetGlobal("elements", ConvertToScript(isolate(), body_));
    Run("globalThis.reader = elements[0].body;");
    return getter;
  }

  base::SingleThreadTaskExecutor executor_;
  scoped_refptr<net::ResourceRequestBody> body_;
};

TEST_F(UploadBodyConverterTest, RequestsAndTheirElements) {
  net::ResourceRequest request;
  request.method = "POST";
  request.url = net::Url("https://example.com/upload");
  request.referrer = net::Url("https://example.com/");
  request.headers.SetHeader("Content-Type", "text/plain");
  SetGlobal("request", ConvertToScript(isolate(), request));
  EXPECT_EQ(RunToString("JSON.stringify(request)"),
            R"({"method":"POST","url":"https://example.com/upload","referrer":"https://example.com/",)"
            R"("headers":{"Content-Type":"text/plain"}})");
  SetGlobal("none", ConvertToScript(isolate(), scoped_refptr<net::ResourceRequestBody>()));
  EXPECT_TRUE(RunToBool("none === null"));

  request.request_body = base::MakeRefCounted<net::ResourceRequestBody>();
  request.request_body->AppendBytes({'a', 'b'});
  // An element without bytes is kept as an entry of its own, with a Buffer of length 0, so
  // positions in the list match those in the body.
  request.request_body->AppendBytes({});
  // The offset is above the signed 32-bit limit of 2147483647 and the length above the unsigned
  // one of 4294967295, so passing them through an int would change both.
  request.request_body->AppendFileRange(base::FilePath("/big/file"), 3000000000ULL, 5000000000ULL,
                                        base::Time::UnixEpoch() + base::TimeDelta::FromSeconds(1700000000));
  request.request_body->AppendFileRange(base::FilePath("/whole"), 0, net::DataElement::File::kToEndOfFile,
                                        base::Time());
  SetGlobal("request", ConvertToScript(isolate(), request));
  EXPECT_EQ(RunToString("Object.keys(request).join()"), "method,url,referrer,headers,uploadData");
  EXPECT_EQ(RunToString("request.uploadData.map((e) => Object.keys(e).join()).join('|')"),
            "type,bytes|type,bytes|type,file,filePath,offset,length,modificationTime|"
            "type,file,filePath,offset,length,modificationTime");
  EXPECT_EQ(RunToString("const [a, b, c, d] = request.uploadData; "
                        "[a.type, Buffer.isBuffer(a.bytes), a.bytes.toString(), b.bytes.length, c.type, c.file, "
                        "c.filePath, c.offset, c.length, c.modificationTime, d.length, d.modificationTime].join()"),
            "rawData,true,ab,0,file,/big/file,/big/file,3000000000,5000000000,1700000000,Infinity,0");
}

TEST_F(UploadBodyConverterTest, PostDataReadsBackExactly) {
  scoped_refptr<net::ResourceRequestBody> body;
  // The numbers cover the edges: 2 ** 53 is accepted exactly, half a second survives as 500
  // milliseconds, a missing or infinite length means to the end of the file, and a missing offset
  // or time becomes 0 or the null time.
  ASSERT_TRUE(ConvertFromScript(isolate(),
                                Run("[{ type: 'rawData', bytes: Buffer.from('xyz') }, "
                                    "{ type: 'file', filePath: '/big', offset: 3000000000, length: 2 ** 53, "
                                    "modificationTime: 1700000000.5 }, "
                                    "{ type: 'file', filePath: '/whole' }, "
                                    "{ type: 'file', filePath: '/rest', length: Infinity }, "
                                    "{ type: 'blob', blobUUID: '1' }]")
                                    .ToLocalChecked(),
                                &body));
  ASSERT_EQ(body->elements().size(), 4u);  // the blob entry is skipped
  EXPECT_EQ(body->elements()[0].bytes().bytes, (std::vector<uint8_t>{'x', 'y', 'z'}));
  const net::DataElement::File& big = body->elements()[1].file();
  EXPECT_EQ(big.path.value(), "/big");
  EXPECT_EQ(big.offset, 3000000000ULL);
  EXPECT_EQ(big.length, 9007199254740992ULL);
  EXPECT_EQ(big.expected_modification_time, base::Time::UnixEpoch() + base::TimeDelta::FromMilliseconds(1700000000500));
  const net::DataElement::File& whole = body->elements()[2].file();
  EXPECT_EQ(whole.offset, 0u);
  EXPECT_EQ(whole.length, net::DataElement::File::kToEndOfFile);
  EXPECT_TRUE(whole.expected_modification_time.is_null());
  EXPECT_EQ(body->elements()[3].file().length, net::DataElement::File::kToEndOfFile);

  // Round trip through script.
  SetGlobal("elements", ConvertToScript(isolate(), body));
  scoped_refptr<net::ResourceRequestBody> again;
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("elements").ToLocalChecked(), &again));
  ASSERT_EQ(again->elements().size(), 4u);
  EXPECT_EQ(again->elements()[1].file().offset, 3000000000ULL);
  EXPECT_EQ(again->elements()[1].file().expected_modification_time, big.expected_modification_time);
  EXPECT_EQ(again->elements()[2].file().length, net::DataElement::File::kToEndOfFile);

  // One bad entry refuses the whole list, whereas an entry of type blob is merely skipped. The
  // offset 2 ** 53 + 2 is the first double beyond the accepted limit: 2 ** 53 + 1 has no double of
  // its own and would round to 2 ** 53.
  for (const char* source : {
           "({ type: 'rawData' })",
           "[{ type: 'rawData', bytes: 'text' }]",
           "[{ type: 'rawData' }]",
           "[{ bytes: Buffer.from('x') }]",
           "['rawData']",
           "[{ type: 'file' }]",
           "[{ type: 'file', filePath: '/f', offset: -1 }]",
           "[{ type: 'file', filePath: '/f', length: 1.5 }]",
           "[{ type: 'file', filePath: '/f', offset: 2 ** 53 + 2 }]",
           "[{ type: 'file', filePath: '/f', modificationTime: 'yesterday' }]",
       }) {
    // Starts null for each source, so the second check shows that a refusal hands out no partly
    // filled body.
    scoped_refptr<net::ResourceRequestBody> untouched;
    EXPECT_FALSE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &untouched)) << source;
    EXPECT_FALSE(untouched) << source;
  }
}

// Ten bytes through views of 4 come out as 4, 4 and 2, and the next read gives 0. The writer stays
// open throughout, so it is the reported size of 10 that ends the body.
TEST_F(UploadBodyConverterTest, ChunkedBodyReadThroughASmallView) {
  auto getter = MakeChunkedBody();
  Run("globalThis.view = new Uint8Array(4); record(reader.read(view), view);");
  Pump();
  ASSERT_TRUE(getter->started());
  getter->ReportSize(0, 10);
  getter->Write("0123456789");
  Pump();
  for (int i = 0; i < 3; ++i) {
    Run("globalThis.view = new Uint8Array(4); record(reader.read(view), view);");
    Pump();
  }
  EXPECT_EQ(Results(), "4:0123 4:4567 2:89 0:");
}

// Seven bytes are handed out before the size of 5 arrives. The read that has resolved keeps its
// result, and the reader then stays failed: both later reads are rejected, not just the first.
TEST_F(UploadBodyConverterTest, ChunkedBodyLongerThanItsReportedSizeFails) {
  auto getter = MakeChunkedBody();
  Run("globalThis.view = new Uint8Array(16); record(reader.read(view), view);");
  Pump();
  getter->Write("1234567");
  Pump();
  getter->ReportSize(0, 5);
  Pump();
  Run("record(reader.read(view), view); record(reader.read(view), view);");
  Pump();
  EXPECT_EQ(Results(), "7:1234567 rejected:net::ERR_FAILED rejected:net::ERR_FAILED");
}

TEST_F(UploadBodyConverterTest, ChunkedBodyStopsAtAKnownSize) {
  auto getter = MakeChunkedBody();
  Run("globalThis.view = new Uint8Array(16); record(reader.read(view), view);");
  Pump();
  getter->ReportSize(0, 5);
  getter->Write("12345");
  Pump();
  Run("record(reader.read(view), view);");
  Pump();
  EXPECT_EQ(Results(), "5:12345 0:");
}

// The three bytes received can only be judged complete once the size of 3 is known, so the second
// read stays pending across the first comparison and resolves with 0 after ReportSize().
TEST_F(UploadBodyConverterTest, ChunkedBodyEndsWhenTheSizeArrivesAfterTheWriterClosed) {
  auto getter = MakeChunkedBody();
  Run("globalThis.view = new Uint8Array(16); record(reader.read(view), view);");
  Pump();
  getter->Write("abc");
  getter->ClosePipe();
  Pump();
  Run("record(reader.read(view), view);");  // waits: the closed pipe alone does not end the body
  Pump();
  EXPECT_EQ(Results(), "3:abc");
  getter->ReportSize(0, 3);
  Pump();
  EXPECT_EQ(Results(), "3:abc 0:");
}

TEST_F(UploadBodyConverterTest, ChunkedBodyFailures) {
  {
    // A writer that closes before the size it announced.
    auto getter = MakeChunkedBody();
    Run("globalThis.view = new Uint8Array(16); record(reader.read(view), view);");
    Pump();
    // Only 3 of the 10 announced bytes come before the close. They are still delivered, and the
    // shortfall appears as a rejection of the next read.
    getter->ReportSize(0, 10);
    getter->Write("abc");
    getter->ClosePipe();
    Pump();
    Run("record(reader.read(view), view);");
    Pump();
    EXPECT_EQ(Results(), "3:abc rejected:net::ERR_FAILED");
  }
  Run("results.length = 0;");
  {
    // A getter that goes away before telling the size.
    auto getter = MakeChunkedBody();
    Run("globalThis.view = new Uint8Array(16); record(reader.read(view), view);");
    Pump();
    getter->Disconnect();
    Pump();
    EXPECT_EQ(Results(), "rejected:net::ERR_FAILED");
  }
}

// One read may wait at a time. The second is refused without disturbing the first, so its
// rejection is recorded before the first read's bytes, and its view keeps its zeros.
TEST_F(UploadBodyConverterTest, ASecondWaitingReadIsRejectedAndTheFirstCompletes) {
  auto getter = MakeChunkedBody();
  Run("globalThis.first = new Uint8Array(4); globalThis.second = new Uint8Array(4); "
      "record(reader.read(first), first); record(reader.read(second), second);");
  Pump();
  EXPECT_EQ(Results(), "rejected:net::ERR_FAILED");
  getter->Write("wxyz");
  Pump();
  EXPECT_EQ(Results(), "rejected:net::ERR_FAILED 4:wxyz");
  EXPECT_EQ(RunToString("Buffer.from(second).toString('hex')"), "00000000");
}

TEST_F(UploadBodyConverterTest, AWaitingViewDetachedMeanwhileStaysUnwritten) {
  auto getter = MakeChunkedBody();
  // record() would not do here, because it builds a Buffer on view.buffer, which is detached by
  // then. The transfer moves the memory to the global moved while the read waits, so the last
  // check would reveal bytes written into the old memory.
  Run("globalThis.view = new Uint8Array(4); "
      "reader.read(view).then((n) => results.push('resolved:' + n), (e) => results.push('rejected:' + e.message)); "
      "globalThis.moved = structuredClone(view.buffer, { transfer: [view.buffer] });");
  Pump();
  EXPECT_EQ(RunToNumber("view.byteLength"), 0);
  getter->Write("data");
  Pump();
  EXPECT_EQ(Results(), "rejected:net::ERR_FAILED");
  EXPECT_EQ(RunToString("Buffer.from(moved).toString('hex')"), "00000000");
}

TEST_F(UploadBodyConverterTest, AGetterTakenByAnotherReaderFails) {
  auto getter = MakeChunkedBody();
  // The same body converted again gives a second reader of the same element.
  SetGlobal("again", ConvertToScript(isolate(), body_));
  // The first read takes the getter of the shared element, so the second reader fails. Two bytes
  // then resolve the first read although its view holds 4: a read returns what has come and does
  // not wait to fill the view.
  Run("globalThis.view = new Uint8Array(4); record(reader.read(view), view); "
      "record(again[0].body.read(view), view);");
  Pump();
  EXPECT_EQ(Results(), "rejected:net::ERR_FAILED");
  getter->Write("ok");
  Pump();
  EXPECT_EQ(Results(), "rejected:net::ERR_FAILED 2:ok");
}

TEST_F(UploadBodyConverterTest, DataPipeElementsGoToHoldersReadOnce) {
  ipc::PendingRemote<net::DataPipeGetter> first_remote;
  TestDataPipeGetter first(first_remote.InitWithNewPipeAndPassReceiver(), "whole body", 10);
  ipc::PendingRemote<net::DataPipeGetter> short_remote;
  TestDataPipeGetter shorter(short_remote.InitWithNewPipeAndPassReceiver(), "short", 10);
  ipc::PendingRemote<net::DataPipeGetter> empty_remote;
  TestDataPipeGetter empty(empty_remote.InitWithNewPipeAndPassReceiver(), "", 0);
  auto body = base::MakeRefCounted<net::ResourceRequestBody>();
  body->AppendDataPipe(std::move(first_remote));
  body->AppendDataPipe(std::move(short_remote));
  body->AppendDataPipe(std::move(empty_remote));
  SetGlobal("elements", ConvertToScript(isolate(), body));
  EXPECT_EQ(RunToString("elements.map((e) => Object.keys(e).join() + '=' + e.type).join('|')"),
            "type,blobUUID,dataPipe=blob|type,blobUUID,dataPipe=blob|type,blobUUID,dataPipe=blob");
  EXPECT_TRUE(RunToBool("Number(elements[1].blobUUID) === Number(elements[0].blobUUID) + 1"));

  // Raw pointers are enough because the global elements keeps the converted entries, and with them
  // their holders, from being collected.
  std::vector<BodyPipeHolder*> holders;
  for (int i = 0; i < 3; ++i) {
    std::string id = RunToString("elements[" + std::to_string(i) + "].blobUUID");
    holders.push_back(BodyPipeHolder::From(isolate(), id));
    ASSERT_TRUE(holders.back()) << id;
  }
  EXPECT_FALSE(BodyPipeHolder::From(isolate(), "0"));
  EXPECT_FALSE(BodyPipeHolder::From(isolate(), "not an id"));

  SetGlobal("first", holders[0]->ReadAll(isolate()));
  // A second read of the same holder is refused, and the first still completes. The refusal
  // settles first, which is why again leads the results although it was asked later.
  SetGlobal("again", holders[0]->ReadAll(isolate()));
  SetGlobal("shorter", holders[1]->ReadAll(isolate()));
  SetGlobal("empty", holders[2]->ReadAll(isolate()));
  Run(R"(
    for (const name of ['first', 'again', 'shorter', 'empty']) {
      globalThis[name].then((bytes) => results.push(name + '=' + Buffer.isBuffer(bytes) + ':' + bytes.toString()),
                            (error) => results.push(name + ' rejected: ' + error.message));
    }
  )");
  Pump();
  EXPECT_EQ(Results(),
            "again rejected: Could not read the request body empty=true: first=true:whole body "
            "shorter rejected: Could not read the request body");
}

TEST_F(UploadBodyConverterTest, ACollectedHolderIsNoLongerFound) {
  ipc::PendingRemote<net::DataPipeGetter> remote;
  TestDataPipeGetter getter(remote.InitWithNewPipeAndPassReceiver(), "x", 1);
  std::string id;
  {
    // Local handles to the array and its entry would keep the holder alive until the test ends.
    // Closing this scope drops them, and only the id, a string, goes on to the later steps.
    v8::HandleScope scope(isolate());
    auto body = base::MakeRefCounted<net::ResourceRequestBody>();
    body->AppendDataPipe(std::move(remote));
    v8::Local<v8::Value> elements = ConvertToScript(isolate(), body);
    SetGlobal("holderId", elements.As<v8::Array>()
                              ->Get(context(), 0)
                              .ToLocalChecked()
                              .As<v8::Object>()
                              ->Get(context(), gin::StringToV8(isolate(), "blobUUID"))
                              .ToLocalChecked());
    id = RunToString("holderId");
    EXPECT_TRUE(BodyPipeHolder::From(isolate(), id));
  }
  {
    // Ids are looked up in their own isolate only.
    testing_support::SecondEnvironment second;
    EXPECT_FALSE(BodyPipeHolder::From(second.isolate(), id));
  }
  // Still found before the collection, so the failed lookup after it is due to the collection and
  // not to the closed scope.
  EXPECT_TRUE(BodyPipeHolder::From(isolate(), id));
  CollectAllGarbage();
  EXPECT_FALSE(BodyPipeHolder::From(isolate(), id));
}

}  // namespace
}  // namespace binding
