/*
 * Gives each history entry an id from one counter shared by all pages, starting at 1 and rising
 * with every construction.
 */
#include "engine/content/browser/navigation_entry.h"

namespace content {

namespace {
int g_next_unique_id = 1;
}  // namespace

NavigationEntry::NavigationEntry(net::Url url, Referrer referrer, PageTransition transition)
    : unique_id_(g_next_unique_id++), url_(std::move(url)), referrer_(std::move(referrer)), transition_(transition) {}

NavigationEntry::~NavigationEntry() = default;

}  // namespace content
