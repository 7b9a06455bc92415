/*
 * Keeps each factory's services in a map keyed by context address and takes them down together
 * when a context ends. Factories enter themselves in the manager's list on construction, and that
 * list's order drives the teardown. A context passes through DestroyKeyedServices, which shuts
 * down and deletes its services and marks its address as refused, and then its destructor, which
 * lifts the mark.
 */
#include "engine/content/browser/browser_context_keyed_service_factory.h"

#include <algorithm>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"

namespace content {

BrowserContext::~BrowserContext() {
  // Deriving classes must have called DestroyKeyedServices by now: here their part of the object
  // is already destroyed, and services could no longer use it.
  CHECK(services_destroyed_) << "a browser context went without DestroyKeyedServices";
  KeyedServiceDependencyManager::GetInstance()->ContextGone(this);
}

void BrowserContext::DestroyKeyedServices() {
  DCHECK_ON_MAIN_THREAD();
  if (services_destroyed_) return;
  // Set before the work, so a nested or repeated call returns at once.
  services_destroyed_ = true;
  KeyedServiceDependencyManager::GetInstance()->DestroyServicesFor(this);
}

BrowserContextKeyedServiceFactory::BrowserContextKeyedServiceFactory(std::string name) : name_(std::move(name)) {
  KeyedServiceDependencyManager::GetInstance()->RegisterFactory(this);
}

BrowserContextKeyedServiceFactory::~BrowserContextKeyedServiceFactory() {
  KeyedServiceDependencyManager::GetInstance()->UnregisterFactory(this);
}

KeyedService* BrowserContextKeyedServiceFactory::GetServiceForBrowserContext(BrowserContext* context, bool create) {
  DCHECK_ON_MAIN_THREAD();
  auto found = services_.find(context);
  // Looked up before the refusal below, so during the shutdown pass services can still reach one
  // another.
  if (found != services_.end()) return found->second.get();
  if (!create ||
      std::find(destroyed_contexts_.begin(), destroyed_contexts_.end(), context) != destroyed_contexts_.end()) {
    return nullptr;
  }
  std::unique_ptr<KeyedService> service = BuildServiceInstanceFor(context);
  // A null result is not stored, so the next creating request calls BuildServiceInstanceFor again.
  if (!service) return nullptr;
  return services_.emplace(context, std::move(service)).first->second.get();
}

void BrowserContextKeyedServiceFactory::ContextShutdown(BrowserContext* context) {
  auto found = services_.find(context);
  if (found != services_.end()) found->second->Shutdown();
}

void BrowserContextKeyedServiceFactory::ContextDestroyed(BrowserContext* context) {
  services_.erase(context);
  // No service is made again for a context on its way out.
  destroyed_contexts_.push_back(context);
}

void BrowserContextKeyedServiceFactory::ContextGone(BrowserContext* context) {
  // A later context at the same address is a new one.
  destroyed_contexts_.erase(std::remove(destroyed_contexts_.begin(), destroyed_contexts_.end(), context),
                            destroyed_contexts_.end());
}

// static
KeyedServiceDependencyManager* KeyedServiceDependencyManager::GetInstance() {
  static base::NoDestructor<KeyedServiceDependencyManager> manager;
  return manager.get();
}

BrowserContextKeyedServiceFactory* KeyedServiceDependencyManager::FindFactory(const std::string& name) const {
  auto found = std::find_if(factories_.begin(), factories_.end(),
                            [&](BrowserContextKeyedServiceFactory* factory) { return factory->name() == name; });
  return found == factories_.end() ? nullptr : *found;
}

void KeyedServiceDependencyManager::RegisterFactory(BrowserContextKeyedServiceFactory* factory) {
  // FindFactory identifies factories by name alone, so a duplicate would be unreachable through
  // it.
  CHECK(!FindFactory(factory->name())) << "a second keyed-service factory named " << factory->name();
  factories_.push_back(factory);
}

void KeyedServiceDependencyManager::UnregisterFactory(BrowserContextKeyedServiceFactory* factory) {
  factories_.erase(std::remove(factories_.begin(), factories_.end(), factory), factories_.end());
}

void KeyedServiceDependencyManager::ContextGone(BrowserContext* context) {
  for (BrowserContextKeyedServiceFactory* factory : factories_) factory->ContextGone(context);
}

void KeyedServiceDependencyManager::DestroyServicesFor(BrowserContext* context) {
  // Two full passes: no service is deleted until all have had Shutdown. With factories A then B
  // registered, the order is A shutdown, B shutdown, B's service deleted, A's service deleted, so
  // a later-registered factory's service may still use an earlier one while it is destroyed.
  for (BrowserContextKeyedServiceFactory* factory : factories_) factory->ContextShutdown(context);
  for (auto it = factories_.rbegin(); it != factories_.rend(); ++it) (*it)->ContextDestroyed(context);
}

}  // namespace content
