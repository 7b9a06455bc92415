#pragma once

// A browsing profile's downloads: one manager per browser context (user data, made on first use). Fetching
// and saving downloads is not built yet: the manager keeps each download-URL request as it was asked, in
// order, for the download machinery to take up and for tests to read.
//
//   auto params = std::make_unique<content::DownloadUrlParameters>(url, process_id, routing_id, annotation);
//   params->add_request_header("Accept", "text/html");
//   content::DownloadManager::GetForBrowserContext(context)->DownloadUrl(std::move(params));
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/memory/supports_user_data.h"
#include "engine/net/url.h"

namespace content {

class BrowserContext;

class DownloadUrlParameters {
 public:
  // The frame that asked (its process and routing ids; 0 for none) and the network traffic annotation.
  DownloadUrlParameters(net::Url url, int render_process_id, int render_frame_routing_id, int32_t traffic_annotation_id)
      : url_(std::move(url)),
        render_process_id_(render_process_id),
        render_frame_routing_id_(render_frame_routing_id),
        traffic_annotation_id_(traffic_annotation_id) {}

  // Sent in the order added.
  void add_request_header(std::string name, std::string value) {
    request_headers_.emplace_back(std::move(name), std::move(value));
  }

  const net::Url& url() const { return url_; }
  int render_process_id() const { return render_process_id_; }
  int render_frame_routing_id() const { return render_frame_routing_id_; }
  int32_t traffic_annotation_id() const { return traffic_annotation_id_; }
  const std::vector<std::pair<std::string, std::string>>& request_headers() const { return request_headers_; }

 private:
  net::Url url_;
  int render_process_id_;
  int render_frame_routing_id_;
  int32_t traffic_annotation_id_;
  std::vector<std::pair<std::string, std::string>> request_headers_;
};

class DownloadManager : public base::SupportsUserData::Data {
 public:
  static DownloadManager* GetForBrowserContext(BrowserContext* context);

  // Dropped once the manager is shut down.
  void DownloadUrl(std::unique_ptr<DownloadUrlParameters> parameters) {
    if (!shut_down_) requests_.push_back(std::move(parameters));
  }
  // The first step of the profile's end: no download starts afterwards.
  void Shutdown() { shut_down_ = true; }
  // The requests asked for, oldest first.
  const std::vector<std::unique_ptr<DownloadUrlParameters>>& requests() const { return requests_; }

 private:
  std::vector<std::unique_ptr<DownloadUrlParameters>> requests_;
  bool shut_down_ = false;
};

}  // namespace content
