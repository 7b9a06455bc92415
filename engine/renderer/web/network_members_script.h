#pragma once

// The script half of a frame context's network members (network_members.h): fetch with Headers, Request,
// Response, FormData, AbortController and AbortSignal; XMLHttpRequest; EventSource; WebSocket.

namespace web {

extern const char kNetworkMembersScript[];

}  // namespace web
