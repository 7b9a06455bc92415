#pragma once

// Page services of a frame that are not script messages, from its renderer to the main process, one pipe per
// request (the renderer binds a fresh one each time, by the frame's routing id):
//
//   ReportFirstLayout    -                                   no answer
//   SetTemporaryZoom     level (the engine's zoom-level scale) no answer
//   QueryZoomLevel       -                                   the page's zoom level; the renderer thread waits
//
// A query the main process cannot answer (no page object) is dropped unanswered; the renderer reads 0 then.

#include <utility>

#include "engine/base/functional/callback.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"

namespace page_ipc {

class FrameUtilityApi {
 public:
  class Proxy;
  static constexpr char kName[] = "kestrane.page.FrameUtilityApi";

  virtual ~FrameUtilityApi() = default;
  virtual void ReportFirstLayout() = 0;
  virtual void SetTemporaryZoom(double level) = 0;
  virtual void QueryZoomLevel(base::OnceCallback<void(double)> reply) = 0;
  using Methods = ipc::MethodList<&FrameUtilityApi::ReportFirstLayout, &FrameUtilityApi::SetTemporaryZoom,
                                  &FrameUtilityApi::QueryZoomLevel>;
};

class FrameUtilityApi::Proxy : public ipc::InterfaceProxy<FrameUtilityApi> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void ReportFirstLayout() override { Post(&FrameUtilityApi::ReportFirstLayout); }
  void SetTemporaryZoom(double level) override { Post(&FrameUtilityApi::SetTemporaryZoom, level); }
  void QueryZoomLevel(base::OnceCallback<void(double)> reply) override {
    Post(&FrameUtilityApi::QueryZoomLevel, std::move(reply));
  }
};

}  // namespace page_ipc
