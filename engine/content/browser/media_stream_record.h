#pragma once

// What the engine keeps of a page's media streams: the devices each grant gave its documents, in the order
// granted. The record belongs to the page's delegate, which decides media access: the engine asks the delegate
// for it on each grant (WebContentsDelegate::GetMediaStreamRecord), and a delegate that keeps none records
// nothing. It is user data on the engine page, made on the first request and gone with the page.
//
//   content::MediaStreamRecord* record = content::MediaStreamRecord::GetOrCreateForWebContents(contents);
//
// UI thread only.

#include <vector>

#include "engine/base/memory/supports_user_data.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/content/common/media_stream_request.h"

namespace content {

class WebContents;

class MediaStreamRecord : public base::SupportsUserData::Data {
 public:
  struct Grant {
    int render_process_id = 0;
    int render_frame_id = 0;
    std::vector<MediaStreamDevice> devices;
  };

  // The page's record, made and stored on the page when it has none.
  static MediaStreamRecord* GetOrCreateForWebContents(WebContents* contents);
  // Null while the page has none.
  static MediaStreamRecord* FromWebContents(WebContents* contents);

  ~MediaStreamRecord() override;

  void AddGrant(Grant grant) { grants_.push_back(std::move(grant)); }
  const std::vector<Grant>& grants() const { return grants_; }

  base::WeakPtr<MediaStreamRecord> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

 private:
  MediaStreamRecord() = default;

  std::vector<Grant> grants_;
  base::WeakPtrFactory<MediaStreamRecord> weak_factory_{this};
};

}  // namespace content
