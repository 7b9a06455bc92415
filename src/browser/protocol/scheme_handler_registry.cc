/*
 * Keeps two independent maps from scheme to handler and makes loader factories out of the first.
 * AddTo and FindIn do the work for both maps; InstallLoaderFactories and MakeNavigationFactory
 * read served_, while overridden_ is merely looked up for others. A factory gets its own copy of
 * the kind and handler, so removing or replacing an entry affects factories made later and leaves
 * the existing ones as they are.
 */
#include "src/browser/protocol/scheme_handler_registry.h"

#include <utility>

#include "build_fuses.h"
#include "engine/base/task/main_thread.h"
#include "src/archive/archive_url_loader_factory.h"
#include "src/browser/protocol/custom_scheme_loader_factory.h"
#include "src/browser/session/session_context.h"

namespace browser {
namespace {

bool AddTo(SchemeHandlerRegistry::HandlerMap& map, const std::string& scheme, SchemeHandlerKind kind,
           const SchemeHandlerCallback& handler) {
  DCHECK_ON_MAIN_THREAD();
  // emplace does not overwrite, so a new handler for a scheme needs the old one removed first.
  return map.emplace(scheme, SchemeHandlerEntry{kind, handler}).second;
}

const SchemeHandlerEntry* FindIn(const SchemeHandlerRegistry::HandlerMap& map, const std::string& scheme) {
  auto found = map.find(scheme);
  // Points into the map's own node, which adding or removing other schemes does not move.
  return found == map.end() ? nullptr : &found->second;
}

}  // namespace

SchemeHandlerRegistry::SchemeHandlerRegistry() = default;
SchemeHandlerRegistry::~SchemeHandlerRegistry() = default;

// static
SchemeHandlerRegistry* SchemeHandlerRegistry::ForContext(SessionContext* context) { return context->scheme_handlers(); }

bool SchemeHandlerRegistry::AddServed(const std::string& scheme, SchemeHandlerKind kind,
                                      const SchemeHandlerCallback& handler) {
  return AddTo(served_, scheme, kind, handler);
}

bool SchemeHandlerRegistry::RemoveServed(const std::string& scheme) { return served_.erase(scheme) > 0; }

const SchemeHandlerEntry* SchemeHandlerRegistry::FindServed(const std::string& scheme) const {
  return FindIn(served_, scheme);
}

bool SchemeHandlerRegistry::AddOverride(const std::string& scheme, SchemeHandlerKind kind,
                                        const SchemeHandlerCallback& handler) {
  return AddTo(overridden_, scheme, kind, handler);
}

bool SchemeHandlerRegistry::RemoveOverride(const std::string& scheme) { return overridden_.erase(scheme) > 0; }

const SchemeHandlerEntry* SchemeHandlerRegistry::FindOverride(const std::string& scheme) const {
  return FindIn(overridden_, scheme);
}

void SchemeHandlerRegistry::InstallLoaderFactories(content::NonNetworkUrlLoaderFactoryMap* factories,
                                                   bool allow_file_access) const {
  // Runs before the served schemes, so a handler served as "file" cannot take a slot filled here.
  // With the fuse off, a "file" entry already present stays.
  if (fuses::kFileSchemePrivileges) {
    auto file = factories->find("file");
    if (file != factories->end()) {
      // Assigned, as emplace would keep the factory already there.
      file->second = archive::ArchiveUrlLoaderFactory::Create();
    } else if (allow_file_access) {
      factories->emplace("file", archive::ArchiveUrlLoaderFactory::Create());
    }
  }
  for (const auto& [scheme, entry] : served_) {
    // A scheme the table serves already keeps its factory; none is made for it.
    if (!factories->count(scheme))
      factories->emplace(scheme, CustomSchemeLoaderFactory::Create(entry.kind, entry.handler));
  }
}

ipc::PendingRemote<net::UrlLoaderFactory> SchemeHandlerRegistry::MakeNavigationFactory(
    const std::string& scheme) const {
  // The fuse alone decides for "file"; a handler served under that name is not asked.
  if (scheme == "file") {
    return fuses::kFileSchemePrivileges ? archive::ArchiveUrlLoaderFactory::Create()
                                        : ipc::PendingRemote<net::UrlLoaderFactory>();
  }
  const SchemeHandlerEntry* entry = FindServed(scheme);
  return entry ? CustomSchemeLoaderFactory::Create(entry->kind, entry->handler)
               : ipc::PendingRemote<net::UrlLoaderFactory>();
}

}  // namespace browser
