#pragma once

// One call on a message pipe, as it travels: run on the receiver's implementation when both ends are in this
// process, written out as a frame when the receiver is in another one, and made again from the frame there.

#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback.h"
#include "engine/base/logging.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"
#include "engine/ipc/connection.h"
#include "engine/ipc/method_list.h"
#include "engine/ipc/param_traits.h"

namespace ipc::internal {

template <typename Interface>
class CallMessage {
 public:
  virtual ~CallMessage() = default;
  virtual void Dispatch(Interface* impl) = 0;
  // Writes the call out on `endpoint`; its reply, if it has one, runs on `reply_runner`.
  virtual void Send(Connection& connection, uint32_t endpoint,
                    scoped_refptr<base::SequencedTaskRunner> reply_runner) = 0;
  // Blocks until the reply and runs the reply callback here. False when no reply came.
  virtual bool SendSync(Connection& connection, uint32_t endpoint) = 0;
};

template <typename Tuple, size_t... I>
bool ReadElements(PayloadReader& reader, Tuple& values, std::index_sequence<I...>) {
  return (ParamTraits<std::tuple_element_t<I, Tuple>>::Read(reader, &std::get<I>(values)) && ...);
}

template <typename Tuple, size_t... I>
void WriteElements(PayloadWriter& writer, Tuple& values, std::index_sequence<I...>) {
  (ParamTraits<std::tuple_element_t<I, Tuple>>::Write(writer, std::get<I>(values)), ...);
}

template <typename Callback>
struct ReplyOf;
template <typename... R>
struct ReplyOf<base::OnceCallback<void(R...)>> {
  using Values = std::tuple<std::decay_t<R>...>;
  using Callback = base::OnceCallback<void(R...)>;

  static void RunWith(Callback callback, Values values) {
    std::apply([&](auto&... value) { std::move(callback).Run(std::move(value)...); }, values);
  }

  // Reads the reply's values and runs `callback` with them, on `runner` (here when it is null or current).
  static Connection::ReplyHandler MakeHandler(Callback callback, scoped_refptr<base::SequencedTaskRunner> runner) {
    return base::BindOnce(
        [](Callback callback, scoped_refptr<base::SequencedTaskRunner> runner, PayloadReader& reader) {
          Values values;
          if (!ReadElements(reader, values, std::index_sequence_for<R...>{}) || !reader.AtEnd()) return false;
          if (!runner || runner->RunsTasksInCurrentSequence()) {
            RunWith(std::move(callback), std::move(values));
          } else {
            runner->PostTask(base::BindOnce(&RunWith, std::move(callback), std::move(values)));
          }
          return true;
        },
        std::move(callback), std::move(runner));
  }

  static Callback StoreInto(std::optional<Values>* out) {
    return base::BindOnce([](std::optional<Values>* out, R... values) { out->emplace(std::forward<R>(values)...); },
                          out);
  }

  // The receiving side's reply callback: writes the values out through `responder`; destroyed unrun, the
  // responder tells the caller that no reply will come.
  static Callback MakeResponderCallback(std::unique_ptr<Responder> responder) {
    return base::BindOnce(
        [](std::unique_ptr<Responder> responder, R... values) {
          PayloadWriter writer = responder->MakeWriter();
          Values copies(std::forward<R>(values)...);
          WriteElements(writer, copies, std::index_sequence_for<R...>{});
          responder->Reply(std::move(writer));
        },
        std::move(responder));
  }
};

template <typename Interface, typename Method, typename... Args>
class BoundCall final : public CallMessage<Interface> {
 public:
  template <typename... Given>
  explicit BoundCall(Method method, Given&&... args) : method_(method), args_(std::forward<Given>(args)...) {}

  void Dispatch(Interface* impl) override {
    std::apply([&](auto&... args) { (impl->*method_)(std::move(args)...); }, args_);
  }

  void Send(Connection& connection, uint32_t endpoint, scoped_refptr<base::SequencedTaskRunner> reply_runner) override {
    if constexpr (CrossesProcesses<Interface>) {
      const uint32_t ordinal = Ordinal();
      PayloadWriter writer = connection.MakeWriter();
      WriteElements(writer, args_, std::make_index_sequence<kPlainArgs>{});
      if constexpr (kHasReply) {
        auto handler =
            ReplyOf<ReplyCallback>::MakeHandler(std::move(std::get<kPlainArgs>(args_)), std::move(reply_runner));
        connection.SendRequest(endpoint, ordinal, std::move(writer), std::move(handler));
      } else {
        connection.Send(endpoint, ordinal, std::move(writer));
      }
    } else {
      CHECK(false) << "an interface without a method list stays in its process";
    }
  }

  bool SendSync(Connection& connection, uint32_t endpoint) override {
    if constexpr (CrossesProcesses<Interface> && kHasReply) {
      PayloadWriter writer = connection.MakeWriter();
      WriteElements(writer, args_, std::make_index_sequence<kPlainArgs>{});
      Frame reply;
      if (!connection.SendSyncRequest(endpoint, Ordinal(), std::move(writer), &reply)) return false;
      PayloadReader reader(reply, &connection);
      auto handler = ReplyOf<ReplyCallback>::MakeHandler(std::move(std::get<kPlainArgs>(args_)), nullptr);
      const bool read = std::move(handler).Run(reader);
      connection.CloseUntakenEndpoints(reply);
      return read;
    } else {
      CHECK(false) << "a synchronous call needs a method with a reply on a pipe to another process";
      return false;
    }
  }

 private:
  static constexpr bool kHasReply = LastIsReply<Args...>::value;
  static constexpr size_t kPlainArgs = sizeof...(Args) - (kHasReply ? 1 : 0);
  using ReplyCallback = std::tuple_element_t<sizeof...(Args), std::tuple<void, Args...>>;  // void without args

  uint32_t Ordinal() const {
    const uint32_t ordinal = OrdinalOf<Interface>(method_);
    CHECK(ordinal != 0) << "a method missing from its interface's method list";
    return ordinal;
  }

  Method method_;
  std::tuple<Args...> args_;
};

template <typename Interface, auto kMethod>
std::unique_ptr<CallMessage<Interface>> DecodeOne(PayloadReader& reader, std::unique_ptr<Responder>& responder) {
  using Traits = MethodTraits<decltype(kMethod)>;
  typename Traits::Args args;
  constexpr size_t kPlain = Traits::kArity - (Traits::kHasReply ? 1 : 0);
  // A request for a one-way method, or a one-way frame for a method with a reply, is the peer's lie.
  if (Traits::kHasReply != (responder != nullptr)) return nullptr;
  if (!ReadElements(reader, args, std::make_index_sequence<kPlain>{}) || !reader.AtEnd()) return nullptr;
  if constexpr (Traits::kHasReply) {
    using Reply = std::tuple_element_t<Traits::kArity - 1, typename Traits::Args>;
    std::get<Traits::kArity - 1>(args) = ReplyOf<Reply>::MakeResponderCallback(std::move(responder));
  }
  return std::apply(
      [](auto&... values) -> std::unique_ptr<CallMessage<Interface>> {
        return std::make_unique<BoundCall<Interface, decltype(kMethod), std::decay_t<decltype(values)>...>>(
            kMethod, std::move(values)...);
      },
      args);
}

template <typename Interface, auto... kMethods>
std::unique_ptr<CallMessage<Interface>> DecodeIn(MethodList<kMethods...>, uint32_t ordinal, PayloadReader& reader,
                                                 std::unique_ptr<Responder>& responder) {
  std::unique_ptr<CallMessage<Interface>> call;
  uint32_t position = 0;
  ((++position == ordinal ? (call = DecodeOne<Interface, kMethods>(reader, responder), 0) : 0), ...);
  return call;
}

// The call a frame holds, or null when it does not decode (an unknown ordinal included).
template <typename Interface>
std::unique_ptr<CallMessage<Interface>> DecodeCall(uint32_t ordinal, PayloadReader& reader,
                                                   std::unique_ptr<Responder> responder) {
  return DecodeIn<Interface>(typename Interface::Methods{}, ordinal, reader, responder);
}

}  // namespace ipc::internal
