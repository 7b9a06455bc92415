/*
 * Stores the record in the page's user data, so the page owns it and later lookups find the same
 * one.
 */
#include "engine/content/browser/media_stream_record.h"

#include <memory>

#include "engine/content/browser/web_contents.h"

namespace content {
namespace {

// Its address is the key; the value plays no part.
const char kUserDataKey = 0;

}  // namespace

// static
MediaStreamRecord* MediaStreamRecord::GetOrCreateForWebContents(WebContents* contents) {
  if (MediaStreamRecord* record = FromWebContents(contents)) return record;
  auto* record = new MediaStreamRecord();
  // Ownership passes to the page here; the raw pointer stays valid while the page keeps the
  // record.
  contents->SetUserData(&kUserDataKey, std::unique_ptr<MediaStreamRecord>(record));
  return record;
}

// static
MediaStreamRecord* MediaStreamRecord::FromWebContents(WebContents* contents) {
  return static_cast<MediaStreamRecord*>(contents->GetUserData(&kUserDataKey));
}

MediaStreamRecord::~MediaStreamRecord() = default;

}  // namespace content
