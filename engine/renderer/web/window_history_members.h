#pragma once

// The window's `location` and `history`. location gives every part of the document's URL (href, origin,
// protocol, host, hostname, port, pathname, search, hash) and navigates when assigned (href, each part,
// assign, replace, reload): to another document through the frame client (the page's navigation road), to
// another fragment of this one as a move within the document, with a `hashchange` event. history keeps the
// entries this document made in its page's history (its load, pushState, fragment moves) with their states:
// pushState and replaceState (same origin only), state, length (the page's, as the main process counts it),
// and back, forward and go, which ask the main process to move; when it moves the document to one of its
// entries (NotifyMovedWithinDocument), the window hears `popstate` with that entry's state, and `hashchange`
// when the fragment changed.

#include <v8.h>

#include <string>

namespace web {

class Frame;

void InstallWindowHistoryMembers(v8::Local<v8::Context> context);
// The main process moved `frame`'s document within itself (to `old_url` from where it was): every world's
// history and location hear of it.
void NotifyMovedWithinDocument(Frame& frame, const std::string& old_url);
// Where a followed link (or a submitted form) leads, `url` resolved against the document's: another fragment of
// the document moves within it, anything else navigates.
void FollowLink(Frame& frame, const std::string& url);

}  // namespace web
