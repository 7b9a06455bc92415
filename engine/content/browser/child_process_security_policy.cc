/*
 * Answers, per child id, which URLs, isolated file systems and paths a child may use. URLs are
 * first reduced to a lower-case scheme and origin; grants are stored in that form and looked up by
 * exact match, while paths match by prefix. The grant methods for schemes, origins and paths go
 * through Grant, which drops empty values and unknown children. One mutex guards the child table
 * and the web-safe schemes.
 */
#include "engine/content/browser/child_process_security_policy.h"

#include "engine/base/strings/string_util.h"

namespace content {

namespace {

// The scheme of `url` in lower case; empty when it has none (no ':' or nothing before it).
std::string SchemeOf(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  return base::ToLowerASCII(url.substr(0, colon));
}

}  // namespace

ChildProcessSecurityPolicy* ChildProcessSecurityPolicy::GetInstance() {
  // Never destroyed: other threads may still ask while the process ends.
  static ChildProcessSecurityPolicy* const instance = new ChildProcessSecurityPolicy();
  return instance;
}

ChildProcessSecurityPolicy::ChildProcessSecurityPolicy()
    : web_safe_schemes_{"http", "https", "ws", "wss", "data", "blob"} {}

std::string ChildProcessSecurityPolicy::OriginOf(std::string_view url) {
  std::string scheme = SchemeOf(url);
  if (scheme.empty()) return {};
  // Lower-casing keeps the length, so the scheme's size still indexes into the original URL.
  std::string_view rest = url.substr(scheme.size() + 1);
  if (rest.substr(0, 2) != "//") return {};
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // The last '@' ends the user information, so what precedes it is never taken for the host.
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.empty()) return {};
  return scheme + "://" + base::ToLowerASCII(authority);
}

void ChildProcessSecurityPolicy::Add(int child_id) {
  std::lock_guard lock(mutex_);
  // Adding a child that is already known keeps its grants.
  children_.try_emplace(child_id);
}

void ChildProcessSecurityPolicy::Remove(int child_id) {
  std::lock_guard lock(mutex_);
  children_.erase(child_id);
}

void ChildProcessSecurityPolicy::RegisterWebSafeScheme(std::string_view scheme) {
  std::lock_guard lock(mutex_);
  web_safe_schemes_.insert(base::ToLowerASCII(scheme));
}

bool ChildProcessSecurityPolicy::IsWebSafeScheme(std::string_view scheme) const {
  std::lock_guard lock(mutex_);
  return web_safe_schemes_.count(base::ToLowerASCII(scheme)) != 0;
}

void ChildProcessSecurityPolicy::Grant(int child_id, std::set<std::string> ChildGrants::*grants, std::string value) {
  // Catches origins that OriginOf could not parse. CanReadWritePath also relies on it: it calls
  // back() on each granted path, which must not be empty.
  if (value.empty()) return;
  std::lock_guard lock(mutex_);
  if (auto child = children_.find(child_id); child != children_.end()) (child->second.*grants).insert(std::move(value));
}

void ChildProcessSecurityPolicy::GrantRequestScheme(int child_id, std::string_view scheme) {
  Grant(child_id, &ChildGrants::request_schemes, base::ToLowerASCII(scheme));
}

void ChildProcessSecurityPolicy::GrantRequestOrigin(int child_id, std::string_view origin) {
  Grant(child_id, &ChildGrants::request_origins, OriginOf(origin));
}

void ChildProcessSecurityPolicy::GrantCommitOrigin(int child_id, std::string_view origin) {
  Grant(child_id, &ChildGrants::commit_origins, OriginOf(origin));
}

bool ChildProcessSecurityPolicy::CanRequestURL(int child_id, std::string_view url) const {
  const std::string scheme = SchemeOf(url);
  if (scheme.empty()) return false;
  const std::string origin = OriginOf(url);
  std::lock_guard lock(mutex_);
  auto child = children_.find(child_id);
  if (child == children_.end()) return false;
  // A scheme grant covers every URL of that scheme, including those without an origin.
  if (web_safe_schemes_.count(scheme) || child->second.request_schemes.count(scheme)) return true;
  if (origin.empty()) return false;
  return child->second.request_origins.count(origin) || child->second.commit_origins.count(origin);
}

bool ChildProcessSecurityPolicy::CanCommitURL(int child_id, std::string_view url) const {
  const std::string scheme = SchemeOf(url);
  if (scheme.empty()) return false;
  const std::string origin = OriginOf(url);
  std::lock_guard lock(mutex_);
  auto child = children_.find(child_id);
  if (child == children_.end()) return false;
  if (web_safe_schemes_.count(scheme)) return true;
  return !origin.empty() && child->second.commit_origins.count(origin);
}

void ChildProcessSecurityPolicy::GrantFileSystem(int child_id, const std::string& file_system_id,
                                                 FileSystemPermission permission) {
  std::lock_guard<std::mutex> hold(mutex_);
  auto child = children_.find(child_id);
  if (child == children_.end() || file_system_id.empty()) return;
  // Permissions add up: a new entry starts at 0, so granting read (1) and then write (2) leaves 3.
  child->second.file_systems[file_system_id] |= permission;
}

int ChildProcessSecurityPolicy::FileSystemPermissions(int child_id, const std::string& file_system_id) const {
  std::lock_guard<std::mutex> hold(mutex_);
  auto child = children_.find(child_id);
  if (child == children_.end()) return 0;
  auto found = child->second.file_systems.find(file_system_id);
  return found == child->second.file_systems.end() ? 0 : found->second;
}

void ChildProcessSecurityPolicy::GrantReadWritePath(int child_id, std::string_view path) {
  Grant(child_id, &ChildGrants::paths, std::string(path));
}

bool ChildProcessSecurityPolicy::CanReadWritePath(int child_id, std::string_view path) const {
  std::lock_guard<std::mutex> hold(mutex_);
  auto child = children_.find(child_id);
  if (child == children_.end()) return false;
  for (const std::string& granted : child->second.paths) {
    // The prefix must end at a path separator: a grant of "/a/b" covers "/a/b" and "/a/b/c" but
    // not "/a/bc". A grant that ends in '/', such as "/a/", already has its separator and covers
    // "/a/x".
    if (path == granted || (path.size() > granted.size() && path.substr(0, granted.size()) == granted &&
                            (granted.back() == '/' || path[granted.size()] == '/'))) {
      return true;
    }
  }
  return false;
}

}  // namespace content
