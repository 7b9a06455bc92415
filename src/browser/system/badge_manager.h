#pragma once

// The application badge as pages and their service workers set it: one manager per browsing profile (a keyed
// service made by BadgeManagerFactory), holding the badge-service connections of that profile's frames and
// workers, each with who is at the other end. Every set or clear changes the application's badge count
// (BrowserApplication::SetBadgeCount); which frame or worker asked does not matter, the badge is the
// application's.
//
// A number badge of 0 is not a badge (clearing is its own request): the connection that sent it is closed as
// one that sent a bad message, and the badge stays. Numbers beyond the 32-bit range saturate. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/content/browser/browser_context.h"
#include "engine/content/browser/browser_context_keyed_service_factory.h"
#include "engine/content/browser/keyed_service.h"
#include "engine/content/common/badge_service.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/receiver_set.h"
#include "engine/net/url.h"

namespace content {
class RenderFrameHost;
}  // namespace content

namespace browser {

class BrowserApplication;

// The text a badge shows: the bullet U+2022 for a badge without a number, "99+" (the toolkit's message
// ui::kSaturatedCountMessageId) above kMaxBadgeContentValue, else the number.
inline constexpr int kMaxBadgeContentValue = 99;
// The reason a connection that set a badge of 0 is closed with.
inline constexpr char kZeroBadgeBadMessage[] =
    "A badge of 0 was set through the badge service; clearing the badge is its own request";

class BadgeManager : public content::KeyedService, public content::BadgeService {
 public:
  struct FrameContext {
    int32_t process_id = 0;
    int32_t routing_id = 0;
  };
  struct WorkerContext {
    int32_t process_id = 0;
    net::Url scope;
  };
  using BindingContext = std::variant<FrameContext, WorkerContext>;

  // `application` must outlive the manager.
  explicit BadgeManager(BrowserApplication* application);
  ~BadgeManager() override;

  // Binds a frame's connection to the manager of the profile of the frame's renderer process; closed when
  // there is none.
  static void BindForFrame(content::RenderFrameHost* frame, ipc::PendingReceiver<content::BadgeService> receiver);
  // Binds a frame's connection (the frame's renderer process and routing id) to the manager of `profile`; the
  // connection is closed when the profile has none.
  static void BindFrameReceiver(content::BrowserContext* profile, int32_t process_id, int32_t routing_id,
                                ipc::PendingReceiver<content::BadgeService> receiver);
  // The same for a service worker of `scope` in renderer process `process_id`.
  static void BindWorkerReceiver(content::BrowserContext* profile, int32_t process_id, const net::Url& scope,
                                 ipc::PendingReceiver<content::BadgeService> receiver);

  static std::string FormatBadgeText(std::optional<int> count);

  // content::BadgeService:
  void SetBadge(content::BadgeValue value) override;
  void ClearBadge() override;

  size_t connection_count() const { return receivers_.size(); }

 private:
  BrowserApplication* const application_;
  ipc::ReceiverSet<content::BadgeService, BindingContext> receivers_;
};

class BadgeManagerFactory : public content::BrowserContextKeyedServiceFactory {
 public:
  static constexpr char kFactoryName[] = "BadgeManager";

  static BadgeManagerFactory* GetInstance();
  // Made on first request; null when the profile has none (it is going, or there is no application object)
  // and for no profile.
  static BadgeManager* GetForBrowserContext(content::BrowserContext* profile);

 private:
  friend class base::NoDestructor<BadgeManagerFactory>;

  BadgeManagerFactory();
  ~BadgeManagerFactory() override;

  std::unique_ptr<content::KeyedService> BuildServiceInstanceFor(content::BrowserContext* profile) const override;
};

}  // namespace browser
