#pragma once

// The test builds' stand-in for the user at a renderer's frames: the main process binds it by name on the
// renderer's channel and acts on the elements of a frame's document, named by their id, as a user would, or
// makes the engine ask the frame's text-check client about texts. Each call answers whether the frame and the
// element were found, once the work the call posted in the renderer has run.
//
//   Focus             moves the focus to the element (web::FocusElement)
//   Click             a pointer press on the element (web::ClickNode)
//   Type              the user replaces the element's value with a text (web::TypeIntoControl)
//   PressKey          a key (Windows virtual-key code) goes down in the element (web::PressKey)
//   SetBounds         the element's bounds in the window (x, y, width, height); there is no layout
//   RequestTextCheck  the engine asks the frame's text-check client about each text, one after the other
//   OpenDataListChooser  the user opens the element's data-list chooser (web::OpenDataListChooser)
//
// The outcome of text checks and the form controls' state are in the renderer test control's dump:
// "textChecks" (by routing id: each request's text, state and marked [location, length] ranges) and
// "formControls" (by routing id: the focused element's id and each control's id, value and autofill state).
//
// Test builds only.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"

namespace content {

class InputTestControl {
 public:
  class Proxy;
  static constexpr char kName[] = "kestrane.content.InputTestControl";
  using Reply = base::OnceCallback<void(bool)>;
  virtual ~InputTestControl() = default;

  virtual void Focus(int32_t routing_id, std::string element_id, Reply reply) = 0;
  virtual void Click(int32_t routing_id, std::string element_id, Reply reply) = 0;
  virtual void Type(int32_t routing_id, std::string element_id, std::string text, Reply reply) = 0;
  virtual void PressKey(int32_t routing_id, std::string element_id, int32_t key_code, Reply reply) = 0;
  virtual void SetBounds(int32_t routing_id, std::string element_id, int32_t x, int32_t y, int32_t width,
                         int32_t height, Reply reply) = 0;
  virtual void RequestTextCheck(int32_t routing_id, std::vector<std::u16string> texts, Reply reply) = 0;
  virtual void OpenDataListChooser(int32_t routing_id, std::string element_id, Reply reply) = 0;

  using Methods = ipc::MethodList<&InputTestControl::Focus, &InputTestControl::Click, &InputTestControl::Type,
                                  &InputTestControl::PressKey, &InputTestControl::SetBounds,
                                  &InputTestControl::RequestTextCheck, &InputTestControl::OpenDataListChooser>;
};

class InputTestControl::Proxy : public ipc::InterfaceProxy<InputTestControl> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void Focus(int32_t routing_id, std::string element_id, Reply reply) override {
    Post(&InputTestControl::Focus, routing_id, std::move(element_id), std::move(reply));
  }
  void Click(int32_t routing_id, std::string element_id, Reply reply) override {
    Post(&InputTestControl::Click, routing_id, std::move(element_id), std::move(reply));
  }
  void Type(int32_t routing_id, std::string element_id, std::string text, Reply reply) override {
    Post(&InputTestControl::Type, routing_id, std::move(element_id), std::move(text), std::move(reply));
  }
  void PressKey(int32_t routing_id, std::string element_id, int32_t key_code, Reply reply) override {
    Post(&InputTestControl::PressKey, routing_id, std::move(element_id), key_code, std::move(reply));
  }
  void SetBounds(int32_t routing_id, std::string element_id, int32_t x, int32_t y, int32_t width, int32_t height,
                 Reply reply) override {
    Post(&InputTestControl::SetBounds, routing_id, std::move(element_id), x, y, width, height, std::move(reply));
  }
  void RequestTextCheck(int32_t routing_id, std::vector<std::u16string> texts, Reply reply) override {
    Post(&InputTestControl::RequestTextCheck, routing_id, std::move(texts), std::move(reply));
  }
  void OpenDataListChooser(int32_t routing_id, std::string element_id, Reply reply) override {
    Post(&InputTestControl::OpenDataListChooser, routing_id, std::move(element_id), std::move(reply));
  }
};

}  // namespace content
