/*
 * Carries badge requests from frames and service workers to the application's badge count. The
 * static bind functions find the profile's manager and put the connection into its receiver set,
 * which then calls SetBadge or ClearBadge on that manager. The count passed on has three forms: no
 * value for a badge without a number, 0 for a clear, and a positive number otherwise. The factory
 * makes the manager on the first request for a profile.
 */
#include "src/browser/system/badge_manager.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/main_thread.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/ui/builtin_strings.h"
#include "engine/ui/resource_bundle.h"
#include "src/browser/app/browser_application.h"

namespace browser {

BadgeManager::BadgeManager(BrowserApplication* application) : application_(application) {}

BadgeManager::~BadgeManager() = default;

// static
void BadgeManager::BindForFrame(content::RenderFrameHost* frame, ipc::PendingReceiver<content::BadgeService> receiver) {
  content::RenderProcessHost* process = frame->GetProcess();
  // `receiver` is held by value, so leaving here drops it and the page's connection closes.
  if (!process) return;
  BindFrameReceiver(process->GetBrowserContext(), process->GetID(), frame->GetRoutingID(), std::move(receiver));
}

// static
void BadgeManager::BindFrameReceiver(content::BrowserContext* profile, int32_t process_id, int32_t routing_id,
                                     ipc::PendingReceiver<content::BadgeService> receiver) {
  BadgeManager* manager = BadgeManagerFactory::GetForBrowserContext(profile);
  // Without a manager the pending end goes, which closes the pipe.
  if (!manager) return;
  // The set is a member of the object it dispatches to, so the raw `manager` pointer is valid for
  // as long as the set holds the connection.
  manager->receivers_.Add(manager, std::move(receiver), FrameContext{process_id, routing_id});
}

// static
void BadgeManager::BindWorkerReceiver(content::BrowserContext* profile, int32_t process_id, const net::Url& scope,
                                      ipc::PendingReceiver<content::BadgeService> receiver) {
  BadgeManager* manager = BadgeManagerFactory::GetForBrowserContext(profile);
  if (!manager) return;
  manager->receivers_.Add(manager, std::move(receiver), WorkerContext{process_id, scope});
}

// static
std::string BadgeManager::FormatBadgeText(std::optional<int> count) {
  if (!count) return "\u2022";
  // 99 still shows as "99"; 100 is the first count to take the saturated message.
  if (*count > kMaxBadgeContentValue) {
    std::u16string text = ui::ResourceBundle::GetSharedInstance().GetLocalizedString(ui::kSaturatedCountMessageId);
    // The translation decides where the number stands, so only the two characters of "$1" are
    // replaced; a message without them is shown as it is.
    const size_t placeholder = text.find(u"$1");
    if (placeholder != std::u16string::npos) {
      text.replace(placeholder, 2, base::NumberToString16(kMaxBadgeContentValue));
    }
    return base::UTF16ToUTF8(text);
  }
  return base::NumberToString(*count);
}

void BadgeManager::SetBadge(content::BadgeValue value) {
  DCHECK_ON_MAIN_THREAD();
  if (value.is_flag()) {
    application_->SetBadgeCount(std::nullopt);
    return;
  }
  // Passing 0 on would clear the badge, since that is the count ClearBadge sends.
  if (*value.number == 0) {
    receivers_.ReportBadMessage(kZeroBadgeBadMessage);
    return;
  }
  // Cutting to the low 32 bits would turn 2^32 into a clear and larger numbers into negative counts.
  constexpr uint64_t kLargest = std::numeric_limits<int32_t>::max();
  // The minimum is taken in 64 bits, before the cast: 5 stays 5, and 4294967296 becomes
  // 2147483647.
  application_->SetBadgeCount(static_cast<int32_t>(std::min(*value.number, kLargest)));
}

void BadgeManager::ClearBadge() {
  DCHECK_ON_MAIN_THREAD();
  application_->SetBadgeCount(0);
}

// static
BadgeManagerFactory* BadgeManagerFactory::GetInstance() {
  static base::NoDestructor<BadgeManagerFactory> factory;
  return factory.get();
}

// static
BadgeManager* BadgeManagerFactory::GetForBrowserContext(content::BrowserContext* profile) {
  // A renderer without a profile (the engine allows one) has no manager.
  if (!profile) return nullptr;
  // The cast holds because BuildServiceInstanceFor makes no other type; a null service stays null.
  return static_cast<BadgeManager*>(GetInstance()->GetServiceForBrowserContext(profile, /*create=*/true));
}

BadgeManagerFactory::BadgeManagerFactory() : BrowserContextKeyedServiceFactory(kFactoryName) {}
BadgeManagerFactory::~BadgeManagerFactory() = default;

std::unique_ptr<content::KeyedService> BadgeManagerFactory::BuildServiceInstanceFor(
    content::BrowserContext* /*profile*/) const {
  BrowserApplication* application = BrowserApplication::Get();
  // SetBadge and ClearBadge use the application pointer without a check, so no manager may exist
  // without one.
  if (!application) return nullptr;
  return std::make_unique<BadgeManager>(application);
}

}  // namespace browser
