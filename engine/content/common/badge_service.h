#pragma once

// What pages and service workers use to set the application's badge: a count, or a flag (a badge without a
// number), and to clear it. The embedder implements it; the engine binds a frame's or a worker's requests to it.

#include <cstdint>
#include <optional>

#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"
#include "engine/ipc/param_traits.h"

namespace content {

struct BadgeValue {
  static BadgeValue Flag() { return BadgeValue{}; }
  static BadgeValue Number(uint64_t number) { return BadgeValue{number}; }

  bool is_flag() const { return !number.has_value(); }

  // Empty for a flag.
  std::optional<uint64_t> number;
};

}  // namespace content

// Written before the interface whose calls carry it.
namespace ipc {

template <>
struct ParamTraits<content::BadgeValue> {
  static void Write(PayloadWriter& writer, content::BadgeValue& value) {
    ParamTraits<std::optional<uint64_t>>::Write(writer, value.number);
  }
  static bool Read(PayloadReader& reader, content::BadgeValue* value) {
    return ParamTraits<std::optional<uint64_t>>::Read(reader, &value->number);
  }
};

}  // namespace ipc

namespace content {

class BadgeService {
 public:
  class Proxy;
  static constexpr char kName[] = "content.BadgeService";

  virtual ~BadgeService() = default;
  virtual void SetBadge(BadgeValue value) = 0;
  virtual void ClearBadge() = 0;

  using Methods = ipc::MethodList<&BadgeService::SetBadge, &BadgeService::ClearBadge>;
};

class BadgeService::Proxy : public ipc::InterfaceProxy<BadgeService> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void SetBadge(BadgeValue value) override { Post(&BadgeService::SetBadge, value); }
  void ClearBadge() override { Post(&BadgeService::ClearBadge); }
};

}  // namespace content
