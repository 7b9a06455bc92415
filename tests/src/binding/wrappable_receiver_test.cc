// Members of the helper library's wrappable classes, bound through the binding layer: the receiver is
// tested for its class only.

#include <gtest/gtest.h>

#include <string>

#include "engine/base/functional/bind.h"
#include "src/binding/function_template.h"
#include "tests/src/binding/test_gadget.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

using WrappableReceiverTest = testing_support::BindingTest;

bool IsGadget(Gadget* gadget) { return gadget != nullptr; }

// Both ways of binding a member that takes the receiver: a callback told so by its options, and a method.
TEST_F(WrappableReceiverTest, AnyOtherReceiverIsOfAnotherClass) {
  SetGlobal("isGadget",
            CreateFunctionTemplate(isolate(), base::BindRepeating(&IsGadget),
                                   InvokerOptions{.holder_is_first_argument = true, .holder_type = "Gadget"})
                ->GetFunction(context())
                .ToLocalChecked());
  SetGlobal("twice", binding::CreateMemberFunctionTemplate(isolate(), &Gadget::Twice, "Gadget")
                         ->GetFunction(context())
                         .ToLocalChecked());
  int deletions = 0;
  SetGlobal("gadget", (new Gadget(&deletions))->GetWrapper(isolate()).ToLocalChecked());
  EXPECT_TRUE(RunToBool("isGadget.call(gadget)"));
  EXPECT_EQ(RunToNumber("twice.call(gadget, 21)"), 42);
  EXPECT_EQ(RunExpectingException("twice.call(gadget)"), "TypeError: Missing argument at index 0");
  EXPECT_EQ(RunExpectingException("twice.call(gadget, 'x')"),
            "TypeError: Argument at index 0 could not be converted from string");
  const std::string receiver_error = "Error: Illegal invocation: receiver of the method is not an instance of Gadget";
  for (const char* member : {"isGadget", "twice"}) {
    for (const char* receiver : {"{}", "Object.create(gadget)", "5", "undefined"}) {
      // The receiver is tested before the arguments: a missing one does not change the error.
      const std::string call = std::string(member) + ".call(" + receiver + ")";
      EXPECT_EQ(RunExpectingException(call), receiver_error) << call;
    }
  }
}

}  // namespace
}  // namespace binding
