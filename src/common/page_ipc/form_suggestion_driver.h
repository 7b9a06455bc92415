#pragma once

// A frame's data-list suggestions, from its renderer to the main process's suggestion popup, one pipe per frame
// (the renderer binds it on its first show or hide, by the frame's routing id):
//
//   ShowPopup   x, y, width, height (the input's bounds in the window's coordinates), values, labels (as many
//               as values; empty where a label equals its value)
//   HidePopup   -
//
// Texts are UTF-16; at most 512 values, each text at most 1024 units.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"

namespace page_ipc {

class FormSuggestionDriver {
 public:
  class Proxy;
  static constexpr char kName[] = "kestrane.page.FormSuggestionDriver";

  virtual ~FormSuggestionDriver() = default;
  virtual void ShowPopup(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<std::u16string> values,
                         std::vector<std::u16string> labels) = 0;
  virtual void HidePopup() = 0;
  using Methods = ipc::MethodList<&FormSuggestionDriver::ShowPopup, &FormSuggestionDriver::HidePopup>;
};

class FormSuggestionDriver::Proxy : public ipc::InterfaceProxy<FormSuggestionDriver> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void ShowPopup(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<std::u16string> values,
                 std::vector<std::u16string> labels) override {
    Post(&FormSuggestionDriver::ShowPopup, x, y, width, height, std::move(values), std::move(labels));
  }
  void HidePopup() override { Post(&FormSuggestionDriver::HidePopup); }
};

}  // namespace page_ipc
