#pragma once

// The renderer frame's end of its data-list suggestions, from the main process (which binds it on the frame
// when the user picked a suggestion in the popup):
//
//   AcceptDataListSuggestion   value (UTF-16): becomes the value of the focused input, as autofilled

#include <string>
#include <utility>

#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"

namespace page_ipc {

class FormSuggestionAgent {
 public:
  class Proxy;
  static constexpr char kName[] = "kestrane.page.FormSuggestionAgent";

  virtual ~FormSuggestionAgent() = default;
  virtual void AcceptDataListSuggestion(std::u16string value) = 0;
  using Methods = ipc::MethodList<&FormSuggestionAgent::AcceptDataListSuggestion>;
};

class FormSuggestionAgent::Proxy : public ipc::InterfaceProxy<FormSuggestionAgent> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void AcceptDataListSuggestion(std::u16string value) override {
    Post(&FormSuggestionAgent::AcceptDataListSuggestion, std::move(value));
  }
};

}  // namespace page_ipc
