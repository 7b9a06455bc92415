/*
 * Checks the encryption and decryption functions behind safe storage against a real component
 * whose key file lies in a temporary directory. The functions take the component and the ready
 * flag as arguments, so availability and readiness can be combined freely. The tests fix the order
 * of the checks: first availability, then the argument's type, then the version tag, and last the
 * component's own decryption. ErrorOf turns a thrown script error into its message, so that
 * failures can be compared as text.
 */
#include "src/browser/system/api/safe_storage.h"

#include <gtest/gtest.h>
#include <node_buffer.h>
#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>

#include "engine/base/files/scoped_temp_dir.h"
#include "engine/os_crypt/os_crypt.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

class SafeStorageTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
    // Built in SetUp and not as a plain member, because its path depends on the directory created
    // just before.
    component_.emplace(temp_dir_.GetPath().Append("safe-storage-key"));
  }

  v8::Local<v8::Value> Bytes(const std::string& bytes) {
    return node::Buffer::Copy(isolate(), bytes.data(), bytes.size()).ToLocalChecked();
  }

  // Takes the length from the buffer, since cipher text may contain zero bytes that would cut a C
  // string short.
  std::string BytesOf(v8::Local<v8::Value> buffer) {
    return std::string(node::Buffer::Data(buffer), node::Buffer::Length(buffer));
  }

  // The message of the Error the call threw; empty when it threw nothing.
  template <typename Call>
  std::string ErrorOf(Call call) {
    // Catches the exception so that it doesn't stay pending in the isolate and disturb the next
    // call.
    v8::TryCatch try_catch(isolate());
    call();
    if (!try_catch.HasCaught()) return std::string();
    EXPECT_TRUE(try_catch.Exception()->IsNativeError());
    v8::String::Utf8Value message(
        isolate(),
        try_catch.Exception().As<v8::Object>()->Get(context(), gin::StringToV8(isolate(), "message")).ToLocalChecked());
    return *message;
  }

  base::ScopedTempDir temp_dir_;
  std::optional<os_crypt::OsCrypt> component_;
};

TEST_F(SafeStorageTest, AnAvailableComponentWorksBeforeTheApplicationIsReady) {
  v8::Local<v8::Value> cipher_text;
  // The ready flag is false here, yet the call succeeds: the flag only chooses the error once the
  // component is unavailable.
  EXPECT_EQ(ErrorOf([&] { cipher_text = EncryptStringWith(isolate(), &*component_, false, "early"); }), "");
  ASSERT_TRUE(node::Buffer::HasInstance(cipher_text));
  std::string plain_text;
  EXPECT_EQ(ErrorOf([&] { plain_text = DecryptStringWith(isolate(), &*component_, false, cipher_text); }), "");
  EXPECT_EQ(plain_text, "early");
}

TEST_F(SafeStorageTest, UnavailabilityIsToldByTheReadyFlag) {
  // A component whose key file others may read is not available.
  os_crypt::OsCrypt refused(temp_dir_.GetPath().Append("shared-key"));
  {
    const std::string path = refused.key_file().value();
    FILE* file = fopen(path.c_str(), "w");
    ASSERT_TRUE(file);
    // The file gets a key of the full expected size, which leaves its permissions as the reason
    // for the refusal.
    fputs(std::string(os_crypt::OsCrypt::kKeySize, 'k').c_str(), file);
    fclose(file);
    // Mode 0644 lets group and others read. It is set explicitly because the mode fopen gives
    // depends on the process's umask.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  }
  struct Case {
    os_crypt::OsCrypt* component;
    bool ready;
    const char* decrypt_error;
    const char* encrypt_error;
  };
  // Not ready gives one error for both directions, while ready gives each direction its own. A
  // missing component and a refused one are told alike.
  const Case cases[] = {
      {nullptr, false, kSafeStorageNotReadyError, kSafeStorageNotReadyError},
      {&refused, false, kSafeStorageNotReadyError, kSafeStorageNotReadyError},
      {nullptr, true, kDecryptionUnavailableError, kEncryptionUnavailableError},
      {&refused, true, kDecryptionUnavailableError, kEncryptionUnavailableError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.component ? "refused key" : "no component") << ", ready " << c.ready);
    // The availability test comes first: even an empty buffer or a non-buffer gets it.
    EXPECT_EQ(ErrorOf([&] { DecryptStringWith(isolate(), c.component, c.ready, Bytes("")); }), c.decrypt_error);
    // Null would be a wrong argument type, but the availability error wins over it.
    EXPECT_EQ(ErrorOf([&] { DecryptStringWith(isolate(), c.component, c.ready, v8::Null(isolate())); }),
              c.decrypt_error);
    EXPECT_EQ(ErrorOf([&] { EncryptStringWith(isolate(), c.component, c.ready, "text"); }), c.encrypt_error);
  }
}

TEST_F(SafeStorageTest, DecryptionChecksTheArgumentAndTheVersionTagBeforeTheComponent) {
  std::string ours;
  ASSERT_TRUE(component_->EncryptString("ours", &ours));
  struct Case {
    const char* what;
    v8::Local<v8::Value> argument;
    const char* error;
    const char* result;
  };
  // The rows follow the order of the checks. An empty buffer decrypts to an empty text without an
  // error, while one or two bytes are too short for the three-byte tag. A bare "v10" passes the
  // tag check and fails only in the component. The last row flips the lowest bit of the final
  // byte, and a single changed bit is enough to make decryption fail.
  const Case cases[] = {
      {"our cipher text", Bytes(ours), "", "ours"},
      {"empty buffer", Bytes(""), "", ""},
      {"a text", gin::StringToV8(isolate(), ours), kDecryptArgumentNotBufferError, ""},
      {"undefined", v8::Undefined(isolate()), kDecryptArgumentNotBufferError, ""},
      {"one byte", Bytes("v"), kCipherTextNotEncryptedError, ""},
      {"two bytes", Bytes("v1"), kCipherTextNotEncryptedError, ""},
      {"v10 not at the start", Bytes("xv10" + ours), kCipherTextNotEncryptedError, ""},
      {"upper case", Bytes("V10" + ours.substr(3)), kCipherTextNotEncryptedError, ""},
      {"bare v10", Bytes("v10"), kDecryptFailedError, ""},
      {"v10 goes to the component", Bytes("v10" + ours.substr(3)), kDecryptFailedError, ""},
      {"changed byte", Bytes(ours.substr(0, ours.size() - 1) + static_cast<char>(ours.back() ^ 1)), kDecryptFailedError,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The starting value shows that the function returns an empty string on failure too, instead
    // of leaving the result untouched.
    std::string result = "unset";
    EXPECT_EQ(ErrorOf([&] { result = DecryptStringWith(isolate(), &*component_, true, c.argument); }), c.error);
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(SafeStorageTest, EncryptionGivesABufferThatStartsWithTheVersionTag) {
  // Even an empty text is encrypted to a tagged buffer, so it can be told from an empty buffer,
  // and it comes back empty.
  v8::Local<v8::Value> cipher_text = EncryptStringWith(isolate(), &*component_, true, "");
  ASSERT_TRUE(node::Buffer::HasInstance(cipher_text));
  EXPECT_EQ(BytesOf(cipher_text).substr(0, 3), kCipherTextVersion11);
  EXPECT_EQ(DecryptStringWith(isolate(), &*component_, true, cipher_text), "");
}

}  // namespace
}  // namespace api
