/*
 * Looks for the URL's scheme among the user-interface schemes the client lists, then leaves the
 * verdict to the client, which may also accept an unlisted scheme or refuse a listed one.
 */
#include "engine/content/browser/privileged_ui_url.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/browser/content_browser_client.h"

namespace content {

bool IsPrivilegedUiUrl(ContentBrowserClient* client, const net::Url& url) {
  if (!client || !url.is_valid()) return false;
  std::vector<std::string> ui_schemes;
  client->ListStandardAndUiSchemes(&ui_schemes);
  const bool listed = std::find(ui_schemes.begin(), ui_schemes.end(), url.scheme()) != ui_schemes.end();
  return client->IsPrivilegedUiScheme(url.scheme(), listed);
}

}  // namespace content
