#pragma once

// The main process's spell checking for renderers, which never open a dictionary themselves: one fresh pipe per
// request, bound by the frame's routing id.
//
//   CheckSpelling   text   (correct, misspelling start, misspelling length, suggestions); the renderer waits
//
// The text is UTF-16; start and length count UTF-16 units of the first misspelled word (0 and 0 when the text
// is spelled correctly). A host without a dictionary answers every text as correct.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"

namespace page_ipc {

class SpellCheckHost {
 public:
  class Proxy;
  static constexpr char kName[] = "kestrane.page.SpellCheckHost";
  using Reply = base::OnceCallback<void(bool correct, int32_t misspelling_start, int32_t misspelling_length,
                                        std::vector<std::u16string> suggestions)>;

  virtual ~SpellCheckHost() = default;
  virtual void CheckSpelling(std::u16string text, Reply reply) = 0;
  using Methods = ipc::MethodList<&SpellCheckHost::CheckSpelling>;
};

class SpellCheckHost::Proxy : public ipc::InterfaceProxy<SpellCheckHost> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void CheckSpelling(std::u16string text, Reply reply) override {
    Post(&SpellCheckHost::CheckSpelling, std::move(text), std::move(reply));
  }
};

}  // namespace page_ipc
