/*
 * Checks how Arguments reads a V8 call, reports errors and sets results, for function calls and
 * for property reads. A test writes a lambda over Arguments, MakeFunction wraps it in a script
 * function, and a script run from the test calls it. The lambda notes what it saw in the test's
 * local variables, which are checked after the script returns, so no assertion runs inside a
 * callback.
 */
#include "engine/gin/arguments.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/gin/gin_test.h"

namespace gin {
namespace {

// Script functions whose body is a test's lambda over the call's Arguments. The lambda lives in the test
// and is reached through the function's data.
class ArgumentsTest : public GinTest {
 protected:
  using Body = std::function<void(Arguments*)>;

  // V8 takes a plain function pointer here, so the callback captures nothing and finds the body
  // through the External. That holds a raw pointer: the Body must live as long as script can call
  // the function, which is why tests name it as a local instead of passing a temporary.
  v8::Local<v8::Function> MakeFunction(Body* body) {
    v8::Local<v8::FunctionTemplate> function_template = v8::FunctionTemplate::New(
        isolate(),
        [](const v8::FunctionCallbackInfo<v8::Value>& info) {
          Arguments args(info);
          (*static_cast<Body*>(info.Data().As<v8::External>()->Value()))(&args);
        },
        v8::External::New(isolate(), body));
    return function_template->GetFunction(context()).ToLocalChecked();
  }
};

TEST_F(ArgumentsTest, MissingArgumentSetsTheFlagAndNamesItsIndex) {
  bool insufficient = false;
  Body take_two = [&](Arguments* args) {
    int32_t first = 0, second = 0;
    // The && stops at the first failure, so ThrowError speaks of the argument that failed:
    // takeTwo() names index 0, takeTwo(1) index 1.
    bool ok = args->GetNext(&first) && args->GetNext(&second);
    // Assigned on every call, so each check below sees the latest call's flag and not one left
    // over.
    insufficient = args->insufficient_arguments();
    if (!ok) args->ThrowError();
  };
  SetGlobal("takeTwo", MakeFunction(&take_two));

  EXPECT_EQ(RunExpectingException("takeTwo(1)"), "TypeError: Missing argument at index 1");
  EXPECT_TRUE(insufficient);
  EXPECT_EQ(RunExpectingException("takeTwo()"), "TypeError: Missing argument at index 0");
  EXPECT_TRUE(insufficient);
  // A value of the wrong type is a conversion failure, not a missing argument.
  EXPECT_EQ(RunExpectingException("takeTwo(1, [2])"),
            "TypeError: Argument at index 1 could not be converted from array");
  EXPECT_FALSE(insufficient);
  // An undefined that was passed counts as present: it fails in conversion and leaves the flag
  // false.
  EXPECT_EQ(RunExpectingException("takeTwo(1, undefined)"),
            "TypeError: Argument at index 1 could not be converted from undefined");
  EXPECT_FALSE(insufficient);
  // An empty string means that nothing was thrown.
  EXPECT_EQ(RunExpectingException("takeTwo(1, 2)"), "");
}

TEST_F(ArgumentsTest, ReadsArgumentsReceiverAndCallKind) {
  // Most fields start with the opposite of what is expected, so a lambda that never ran cannot
  // pass.
  struct Seen {
    int length = -1;
    bool below_is_undefined = false, past_end_is_undefined = false, peek_kept_place = false;
    int index_after_skip = -1;
    bool this_is_holder = false, construct_call = false, for_property = true;
    std::string second;
  } seen;
  Body inspect = [&](Arguments* args) {
    seen.length = args->Length();
    seen.below_is_undefined = args->Argument(-1)->IsUndefined();
    seen.past_end_is_undefined = args->Argument(args->Length())->IsUndefined();
    v8::Local<v8::Value> peeked = args->PeekNext();
    seen.peek_kept_place = args->next_index() == 0 && peeked->StrictEquals(args->Argument(0));
    // With (1, 'two') the index goes from 0 to 1 here, to 2 once GetNext has read "two", and stays
    // at 2, the length, on the second Skip.
    args->Skip();
    args->GetNext(&seen.second);
    args->Skip();  // past the end: stays
    seen.index_after_skip = args->next_index();
    seen.this_is_holder = args->GetThis() == args->GetHolder() && args->GetReceiver() == args->GetThis();
    seen.construct_call = args->IsConstructCall();
    seen.for_property = args->IsForProperty();
    args->Return(args->GetThis());
  };
  SetGlobal("inspect", MakeFunction(&inspect));

  EXPECT_TRUE(RunToBool("const receiver = {}; inspect.call(receiver, 1, 'two') === receiver"));
  EXPECT_EQ(seen.length, 2);
  EXPECT_TRUE(seen.below_is_undefined);
  EXPECT_TRUE(seen.past_end_is_undefined);
  EXPECT_TRUE(seen.peek_kept_place);
  EXPECT_EQ(seen.second, "two");
  EXPECT_EQ(seen.index_after_skip, 2);
  EXPECT_TRUE(seen.this_is_holder);
  EXPECT_FALSE(seen.construct_call);
  EXPECT_FALSE(seen.for_property);

  // The same function called with new; it overwrites seen, and only the call kind is looked at
  // again.
  Run("new inspect()");
  EXPECT_TRUE(seen.construct_call);
}

TEST_F(ArgumentsTest, PropertyCallsHaveNoArgumentsAndTheHolderAsReceiver) {
  struct Seen {
    bool for_property = false, got_argument = true, insufficient = false, receiver_is_holder = false;
    int length = -1;
  } seen;
  v8::Local<v8::Object> holder = v8::Object::New(isolate());
  ASSERT_TRUE(holder
                  ->SetLazyDataProperty(
                      context(), StringToSymbol(isolate(), "lazy"),
                      [](v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
                        Arguments args(info);
                        auto* seen = static_cast<Seen*>(args.GetData().As<v8::External>()->Value());
                        seen->for_property = args.IsForProperty();
                        seen->length = args.Length();
                        std::string ignored;
                        // A property read has no arguments, so even the first GetNext fails and
                        // counts as a missing argument, not as a failed conversion.
                        seen->got_argument = args.GetNext(&ignored);
                        seen->insufficient = args.insufficient_arguments();
                        seen->receiver_is_holder = args.GetReceiver() == args.GetHolder();
                        args.Return(std::string("resolved"));
                      },
                      v8::External::New(isolate(), &seen))
                  .FromMaybe(false));
  SetGlobal("holder", holder);
  EXPECT_EQ(RunToString("holder.lazy"), "resolved");
  EXPECT_TRUE(seen.for_property);
  EXPECT_EQ(seen.length, 0);
  EXPECT_FALSE(seen.got_argument);
  EXPECT_TRUE(seen.insufficient);
  EXPECT_TRUE(seen.receiver_is_holder);
}

TEST_F(ArgumentsTest, AResultThatCannotBeMadeLeavesUndefined) {
  // An empty handle is what V8 hands back when making a value fails; returning it must neither
  // crash nor set a result.
  Body give_nothing = [](Arguments* args) { args->Return(v8::Local<v8::Value>()); };
  SetGlobal("giveNothing", MakeFunction(&give_nothing));
  EXPECT_TRUE(RunToBool("giveNothing() === undefined"));
}

}  // namespace
}  // namespace gin
