#pragma once

// What a window request asked for, kept on the engine page made for it until the page takes it over.

#include <memory>
#include <string>

#include "engine/base/memory/supports_user_data.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/common/referrer.h"
#include "engine/net/resource_request_body.h"
#include "engine/net/url.h"

namespace browser {

struct NewWindowRequestInfo : public base::SupportsUserData::Data {
  // The record on `web_contents`, or null.
  static NewWindowRequestInfo* FromWebContents(content::WebContents* web_contents);
  // The record on `web_contents`, made when it has none.
  static NewWindowRequestInfo* GetOrCreate(content::WebContents* web_contents);

  net::Url target_url;
  std::string frame_name;
  content::Referrer referrer;
  std::string raw_features;
  scoped_refptr<net::ResourceRequestBody> body;
};

}  // namespace browser
