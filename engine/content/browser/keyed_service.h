#pragma once

// A service that belongs to one browser context (a browsing profile), made by its factory
// (browser_context_keyed_service_factory.h) on first request and destroyed with the context: Shutdown first,
// while every service of the context still exists, then the destructor.

namespace content {

class KeyedService {
 public:
  KeyedService(const KeyedService&) = delete;
  KeyedService& operator=(const KeyedService&) = delete;
  virtual ~KeyedService() = default;

  virtual void Shutdown() {}

 protected:
  KeyedService() = default;
};

}  // namespace content
