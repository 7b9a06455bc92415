#pragma once

// What a download of a URL is started with (DownloadManager::DownloadUrl).
//
//   auto params = std::make_unique<content::DownloadUrlParameters>(url, process_id, routing_id, annotation);
//   params->add_request_header("Accept", "text/html");

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/url.h"

namespace content {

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
  void set_has_user_gesture(bool gesture) { has_user_gesture_ = gesture; }
  void set_suggested_name(std::string name) { suggested_name_ = std::move(name); }

  const net::Url& url() const { return url_; }
  int render_process_id() const { return render_process_id_; }
  int render_frame_routing_id() const { return render_frame_routing_id_; }
  int32_t traffic_annotation_id() const { return traffic_annotation_id_; }
  const std::vector<std::pair<std::string, std::string>>& request_headers() const { return request_headers_; }
  bool has_user_gesture() const { return has_user_gesture_; }
  const std::string& suggested_name() const { return suggested_name_; }

 private:
  net::Url url_;
  int render_process_id_;
  int render_frame_routing_id_;
  int32_t traffic_annotation_id_;
  std::vector<std::pair<std::string, std::string>> request_headers_;
  bool has_user_gesture_ = false;
  std::string suggested_name_;
};

}  // namespace content
