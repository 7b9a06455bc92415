#pragma once

// The fetch answer of a custom-scheme handler ({href, verb, referrer, bodyParts}): the response is another URL's,
// loaded through the main process's network service. Its redirects are followed out of the page's sight (the
// page's URL stays the custom one) and its head and body go to the page as the server sent them; the body's pipe
// is handed on whole, so a slow page holds the server back.

#include <v8.h>

#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/pending_remote.h"
#include "engine/net/resource_request.h"
#include "engine/net/traffic_annotation.h"
#include "engine/net/url_loader.h"
#include "engine/net/url_loader_client.h"

namespace browser {

// The request starts in a task of its own: a loader dropped before it makes no request. With
// `allow_every_origin` the response lets every origin read it, unless the server named who may.
void StartFetchResponse(v8::Isolate* isolate, v8::Local<v8::Object> answer, const net::ResourceRequest& request,
                        ipc::PendingReceiver<net::UrlLoader> loader, ipc::PendingRemote<net::UrlLoaderClient> client,
                        const net::TrafficAnnotation& traffic_annotation, bool allow_every_origin);

}  // namespace browser
