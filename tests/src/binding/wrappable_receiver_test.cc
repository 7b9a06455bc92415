// Members of the helper library's wrappable classes, bound through the binding layer: the receiver is
// tested for its class only.

#include <gtest/gtest.h>

#include "engine/base/functional/bind.h"
#include "src/binding/function_template.h"
#include "tests/src/binding/test_gadget.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

using WrappableReceiverTest = testing_support::BindingTest;

bool IsGadget(Gadget* gadget) { return gadget != nullptr; }

TEST_F(WrappableReceiverTest, AnyOtherReceiverIsOfAnotherClass) {
  SetGlobal("isGadget",
            CreateFunctionTemplate(isolate(), base::BindRepeating(&IsGadget),
                                   InvokerOptions{.holder_is_first_argument = true, .holder_type = "Gadget"})
                ->GetFunction(context())
                .ToLocalChecked());
  int deletions = 0;
  SetGlobal("gadget", (new Gadget(&deletions))->GetWrapper(isolate()).ToLocalChecked());
  EXPECT_TRUE(RunToBool("isGadget.call(gadget)"));
  const std::string receiver_error = "Error: Illegal invocation: receiver of the method is not an instance of Gadget";
  for (const char* call :
       {"isGadget.call({})", "isGadget.call(Object.create(gadget))", "isGadget.call(5)", "isGadget.call(undefined)"}) {
    EXPECT_EQ(RunExpectingException(call), receiver_error) << call;
  }
}

}  // namespace
}  // namespace binding
