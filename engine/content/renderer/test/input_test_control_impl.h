#pragma once

// The renderer child's side of InputTestControl (engine/content/common/test/input_test_control.h), with the two
// sections it adds to the renderer test control's dump. Test builds only.
//
//   InputTestControlImpl input(renderer.get());
//   input.AddDumpSections(renderer_test_control);
//   input.Bind(ipc::TakeReceiver<InputTestControl>(connection, endpoint));

#include <string>
#include <vector>

#include "engine/base/values/values.h"
#include "engine/content/common/test/input_test_control.h"
#include "engine/ipc/receiver_set.h"

namespace dom {
class Node;
}
namespace web {
class Frame;
}

namespace content {

class RendererImpl;
class RendererTestControlImpl;

class InputTestControlImpl : public InputTestControl {
 public:
  // `renderer` outlives the object.
  explicit InputTestControlImpl(RendererImpl* renderer);
  InputTestControlImpl(const InputTestControlImpl&) = delete;
  InputTestControlImpl& operator=(const InputTestControlImpl&) = delete;
  ~InputTestControlImpl() override;

  void Bind(ipc::PendingReceiver<InputTestControl> receiver);
  // "textChecks" and "formControls"; the sections read the renderer, not this object.
  void AddDumpSections(RendererTestControlImpl& control);

  // InputTestControl:
  void Focus(int32_t routing_id, std::string element_id, Reply reply) override;
  void Click(int32_t routing_id, std::string element_id, Reply reply) override;
  void Type(int32_t routing_id, std::string element_id, std::string text, Reply reply) override;
  void PressKey(int32_t routing_id, std::string element_id, int32_t key_code, Reply reply) override;
  void SetBounds(int32_t routing_id, std::string element_id, int32_t x, int32_t y, int32_t width, int32_t height,
                 Reply reply) override;
  void RequestTextCheck(int32_t routing_id, std::vector<std::u16string> texts, Reply reply) override;
  void OpenDataListChooser(int32_t routing_id, std::string element_id, Reply reply) override;

 private:
  // The frame and the element of its document with that id; false (and `reply` answered) when either is
  // missing.
  bool Find(int32_t routing_id, const std::string& element_id, web::Frame** frame, dom::Node** element, Reply& reply);

  RendererImpl* const renderer_;
  ipc::ReceiverSet<InputTestControl> receivers_;
};

}  // namespace content
