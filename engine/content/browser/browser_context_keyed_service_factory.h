#pragma once

// Makes and keeps one service of its kind per browser context. A factory is a process-wide object, usually a
// function-static singleton, registered by name with the dependency manager when made; the manager destroys a
// context's services when the context goes (BrowserContext::DestroyKeyedServices).
//
//   class BadgeManagerFactory : public content::BrowserContextKeyedServiceFactory {
//     BadgeManagerFactory() : BrowserContextKeyedServiceFactory("BadgeManager") {}
//     std::unique_ptr<content::KeyedService> BuildServiceInstanceFor(content::BrowserContext*) const override;
//   };
//
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/memory/no_destructor.h"
#include "engine/content/browser/browser_context.h"
#include "engine/content/browser/keyed_service.h"

namespace content {

class BrowserContextKeyedServiceFactory {
 public:
  BrowserContextKeyedServiceFactory(const BrowserContextKeyedServiceFactory&) = delete;
  BrowserContextKeyedServiceFactory& operator=(const BrowserContextKeyedServiceFactory&) = delete;

  const std::string& name() const { return name_; }

  // The context's service; made now when there is none and `create` is true (and the context's services have
  // not been destroyed); else null.
  KeyedService* GetServiceForBrowserContext(BrowserContext* context, bool create);

 protected:
  explicit BrowserContextKeyedServiceFactory(std::string name);
  virtual ~BrowserContextKeyedServiceFactory();

  // Null when the context gets no such service.
  virtual std::unique_ptr<KeyedService> BuildServiceInstanceFor(BrowserContext* context) const = 0;

 private:
  friend class KeyedServiceDependencyManager;

  void ContextShutdown(BrowserContext* context);
  void ContextDestroyed(BrowserContext* context);
  void ContextGone(BrowserContext* context);

  const std::string name_;
  std::map<BrowserContext*, std::unique_ptr<KeyedService>> services_;
  std::vector<BrowserContext*> destroyed_contexts_;
};

class KeyedServiceDependencyManager {
 public:
  static KeyedServiceDependencyManager* GetInstance();

  KeyedServiceDependencyManager(const KeyedServiceDependencyManager&) = delete;
  KeyedServiceDependencyManager& operator=(const KeyedServiceDependencyManager&) = delete;

  // Null when no factory of that name exists.
  BrowserContextKeyedServiceFactory* FindFactory(const std::string& name) const;

 private:
  friend class base::NoDestructor<KeyedServiceDependencyManager>;
  friend class BrowserContext;
  friend class BrowserContextKeyedServiceFactory;

  KeyedServiceDependencyManager() = default;
  ~KeyedServiceDependencyManager() = default;

  void RegisterFactory(BrowserContextKeyedServiceFactory* factory);
  void UnregisterFactory(BrowserContextKeyedServiceFactory* factory);
  // Every factory's Shutdown for the context, in registration order, then every destruction in reverse.
  void DestroyServicesFor(BrowserContext* context);
  // The context itself is gone.
  void ContextGone(BrowserContext* context);

  std::vector<BrowserContextKeyedServiceFactory*> factories_;
};

}  // namespace content
