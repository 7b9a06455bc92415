#pragma once

// What pages and service workers use to set the application's badge: a count, or a flag (a badge without a
// number), and to clear it. The embedder implements it; the engine binds a frame's or a worker's requests to it.

#include <cstdint>
#include <optional>

#include "engine/ipc/interface_proxy.h"

namespace content {

struct BadgeValue {
  static BadgeValue Flag() { return BadgeValue{}; }
  static BadgeValue Number(uint64_t number) { return BadgeValue{number}; }

  bool is_flag() const { return !number.has_value(); }

  // Empty for a flag.
  std::optional<uint64_t> number;
};

class BadgeService {
 public:
  class Proxy;
  static constexpr char kName[] = "content.BadgeService";

  virtual ~BadgeService() = default;
  virtual void SetBadge(BadgeValue value) = 0;
  virtual void ClearBadge() = 0;
};

class BadgeService::Proxy : public ipc::InterfaceProxy<BadgeService> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void SetBadge(BadgeValue value) override { Post(&BadgeService::SetBadge, value); }
  void ClearBadge() override { Post(&BadgeService::ClearBadge); }
};

}  // namespace content
