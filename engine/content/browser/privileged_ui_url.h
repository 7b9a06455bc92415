#pragma once

// Whether a URL is one of the engine's privileged user-interface pages, as the browser client decides: it is
// asked about the URL's scheme and told whether that scheme is among the user-interface schemes it lists
// (ContentBrowserClient::ListStandardAndUiSchemes). A renderer that serves such a page serves no other page,
// and no other renderer serves one.
//
// UI thread.

#include "engine/net/url.h"

namespace content {

class ContentBrowserClient;

// False without a client and for an invalid URL.
bool IsPrivilegedUiUrl(ContentBrowserClient* client, const net::Url& url);

}  // namespace content
