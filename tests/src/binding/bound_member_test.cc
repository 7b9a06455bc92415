/*
 * Tests what happens between a call from script and the native function behind it. A call first
 * has its receiver checked, then its arguments converted from the left, and then runs the native
 * function; the first step that fails decides the error. Most tests run short scripts against
 * Meter, whose log counts native calls, so a count of 0 shows that a call was refused in time.
 * Other tests put free functions and lambdas on the global object, through Dictionary or a
 * function template, to cover receivers without a class name, arguments read by hand and errors
 * raised by native code.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/gin/errors.h"
#include "src/binding/dictionary.h"
#include "src/binding/error_raiser.h"
#include "src/binding/function_template.h"
#include "src/binding/script_wrapper_base.h"
#include "tests/src/binding/test_gadget.h"
#include "tests/src/binding/test_meter.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

// Adds nothing to the Meter fixture but a suite name for these tests.
class BoundMemberTest : public MeterTest {};

TEST_F(BoundMemberTest, ConvertsArgumentsAndReturnsTheResult) {
  // The constant m belongs to the context and not to one script, so the runs below go on using the
  // same meter with its total of 2 + 3.
  EXPECT_EQ(RunToNumber("const m = new Meter(); m.add(2, 'a'); m.add(3, 'b')"), 5);
  EXPECT_EQ(RunToNumber("m.total"), 5);
  EXPECT_EQ(RunToNumber("m.total = 40; m.total"), 40);
  EXPECT_EQ(RunToString("m.addPaths(1, ['/a', 'b/c']) + ':' + m.flip(false)"), "2:true");
  EXPECT_EQ(log.native_calls, 5);
}

TEST_F(BoundMemberTest, MissingArgumentThrowsTheGenericErrorAndTheNativeSideDoesNotRun) {
  Run("const m = new Meter();");
  // Indexes count from 0, so the 2 is argument 0 and the text is the missing argument 1. With both
  // missing, the lower index is the one reported.
  EXPECT_EQ(RunExpectingException("m.add(2)"), "TypeError: Missing argument at index 1");
  EXPECT_EQ(RunExpectingException("m.add()"), "TypeError: Missing argument at index 0");
  // An assignment always hands the setter a value. Taking the setter out of its property
  // descriptor is the way to call it with none.
  EXPECT_EQ(RunExpectingException("Object.getOwnPropertyDescriptor(Meter.prototype, 'total').set.call(m)"),
            "TypeError: Missing argument at index 0");
  EXPECT_EQ(log.native_calls, 0);
}

// Converters refuse to coerce; each bad argument names its own position.
TEST_F(BoundMemberTest, ArgumentOfTheWrongKindThrowsTheGenericErrorForItsIndex) {
  // The number cases mark the edges of a 32-bit integer parameter: 1.5 is not whole, and 2 ** 31
  // is 2147483648, one above the largest value. In the last case the bad element is a number, but
  // the error speaks of the array, since the argument fails as a whole.
  struct Case {
    const char* call;
    const char* error;
  } cases[] = {
      {"m.add('1', 'a')", "TypeError: Argument at index 0 could not be converted from string"},
      {"m.add(1.5, 'a')", "TypeError: Argument at index 0 could not be converted from number"},
      {"m.add(2 ** 31, 'a')", "TypeError: Argument at index 0 could not be converted from number"},
      {"m.add(1, 5)", "TypeError: Argument at index 1 could not be converted from number"},
      {"m.add(1, null)", "TypeError: Argument at index 1 could not be converted from null"},
      {"m.flip(1)", "TypeError: Argument at index 0 could not be converted from number"},
      {"m.addPaths(1, '/a')", "TypeError: Argument at index 1 could not be converted from string"},
      {"m.addPaths(1, ['/a', 7])", "TypeError: Argument at index 1 could not be converted from array"},
  };
  Run("const m = new Meter();");
  for (const Case& c : cases) EXPECT_EQ(RunExpectingException(c.call), c.error) << c.call;
  EXPECT_EQ(log.native_calls, 0);
}

// Later converters may run script (an array element's getter); after the first failure none of them runs,
// and the script sees the first failure's error.
TEST_F(BoundMemberTest, StopsAtTheFirstArgumentThatFails) {
  // Element 0 of the array is a getter that counts its runs, so the script can tell whether the
  // array was ever converted.
  Run(R"(
    const m = new Meter();
    globalThis.getterRuns = 0;
    globalThis.paths = [];
    Object.defineProperty(paths, 0, { get() { ++getterRuns; return '/a'; }, enumerable: true });
  )");
  EXPECT_EQ(RunExpectingException("m.addPaths('x', paths)"),
            "TypeError: Argument at index 0 could not be converted from string");
  EXPECT_EQ(RunToNumber("getterRuns"), 0);
  // With a good first argument the getter does run, once. Without this, the 0 above could also
  // mean that conversion never calls getters.
  EXPECT_EQ(RunToNumber("m.addPaths(1, paths)"), 1);
  EXPECT_EQ(RunToNumber("getterRuns"), 1);
}

TEST_F(BoundMemberTest, DestroyedReceiverThrowsTheDestroyedObjectErrorFirst) {
  Run("const m = new Meter(); m.destroy();");
  // Makes sure that destroy() really ended the native object before the errors are looked at.
  ASSERT_EQ(log.destroyed, 1);
  EXPECT_EQ(RunExpectingException("m.add(1, 'a')"), "Error: Object has been destroyed");
  // The later argument is wrong as well; the receiver's error is the one thrown.
  EXPECT_EQ(RunExpectingException("m.add(1, 5)"), "Error: Object has been destroyed");
  // Reading a property goes through the same receiver check as calling a method.
  EXPECT_EQ(RunExpectingException("m.total"), "Error: Object has been destroyed");
  EXPECT_EQ(log.native_calls, 0);
}

// The receiver is tested by its class before its native pointer is used. Each call passes fitting
// arguments where it needs them, so that nothing but the receiver can be at fault.
TEST_F(BoundMemberTest, ReceiverOfAnotherClassThrowsTheReceiverErrorNamingTheClass) {
  int gadget_deletions = 0;
  SetGlobal("gadget", (new Gadget(&gadget_deletions))->GetWrapper(isolate()).ToLocalChecked());
  // An object with one internal field that some other embedder filled.
  v8::Local<v8::ObjectTemplate> foreign_template = v8::ObjectTemplate::New(isolate());
  // One field holding a pointer makes the object look like a wrapper from outside. Taking that
  // pointer for a Meter would read the memory of an unrelated int, so the class has to be tested
  // first.
  foreign_template->SetInternalFieldCount(1);
  v8::Local<v8::Object> foreign = foreign_template->NewInstance(context()).ToLocalChecked();
  int foreign_datum = 0;
  foreign->SetAlignedPointerInInternalField(0, &foreign_datum);
  SetGlobal("foreign", foreign);

  const std::string receiver_error = "Error: Illegal invocation: receiver of the method is not an instance of Meter";
  // The getter and setter are taken from the descriptor so that they can be called on any
  // receiver.
  Run("const m = new Meter(); const total = Object.getOwnPropertyDescriptor(Meter.prototype, 'total');");
  EXPECT_EQ(RunExpectingException("m.add.call(gadget, 1, 'a')"), receiver_error);
  EXPECT_EQ(RunExpectingException("total.get.call(gadget)"), receiver_error);
  EXPECT_EQ(RunExpectingException("total.set.call(foreign, 3)"), receiver_error);
  // An object that carries no native object at all reads as a destroyed one.
  EXPECT_EQ(RunExpectingException("total.get.call(Object.create(Meter.prototype))"),
            "Error: Object has been destroyed");
  // Checked before the subclass below, whose add does reach the native side.
  EXPECT_EQ(log.native_calls, 0);
  // A subclass made in script is still a Meter.
  EXPECT_EQ(RunToNumber("const s = new (class extends Meter {})(); s.add(4, 'x')"), 4);
}

// The meter is the receiver and not a script argument, because the function is bound with
// holder_is_first_argument. Scripts therefore call it as twice.call(m) with nothing more.
int32_t Twice(Meter* meter) { return meter->total() * 2; }

TEST_F(BoundMemberTest, ReceiverErrorWithoutTypeName) {
  SetGlobal("twice", CreateFunctionTemplate(isolate(), base::BindRepeating(&Twice),
                                            InvokerOptions{.holder_is_first_argument = true})
                         ->GetFunction(context())
                         .ToLocalChecked());
  EXPECT_EQ(RunToNumber("const m = new Meter(); m.total = 4; twice.call(m)"), 8);
  int gadget_deletions = 0;
  SetGlobal("gadget", (new Gadget(&gadget_deletions))->GetWrapper(isolate()).ToLocalChecked());
  // No holder_type was given, so the message has no class to name and ends early.
  EXPECT_EQ(RunExpectingException("twice.call(gadget)"), "Error: Illegal invocation");
}

// A class whose template a test registers only after its member has been called.
class Late : public ScriptWrapperBase {
 public:
  // The address of this object is the key under which the test registers the class.
  static inline gin::WrapperInfo kWrapperInfo;
};

// Leaves its argument untouched, so a 5 means just that the receiver check let the call through.
int32_t ReadLate(Late* /*late*/) { return 5; }

// A member cannot look up its receiver's class before that class is registered. The test calls it
// before, right after and again later, with right and wrong receivers.
TEST_F(BoundMemberTest, AMemberFindsItsReceiversClassOnceItExistsAndKeepsTestingWithIt) {
  SetGlobal("read", CreateFunctionTemplate(isolate(), base::BindRepeating(&ReadLate),
                                           InvokerOptions{.holder_is_first_argument = true, .holder_type = "Late"})
                        ->GetFunction(context())
                        .ToLocalChecked());
  v8::Local<v8::FunctionTemplate> late_class = v8::FunctionTemplate::New(isolate());
  // Has to be set before the instance is made, as an object gets its internal fields on creation
  // and AttachWrapper needs them.
  late_class->InstanceTemplate()->SetInternalFieldCount(ScriptWrapperBase::kInternalFieldCount);
  v8::Local<v8::Object> late = late_class->InstanceTemplate()->NewInstance(context()).ToLocalChecked();
  (new Late)->AttachWrapper(isolate(), late);
  SetGlobal("late", late);
  const std::string receiver_error = "Error: Illegal invocation: receiver of the method is not an instance of Late";

  // Before its class is registered no object is one of it; the member does not remember that.
  EXPECT_EQ(RunExpectingException("read.call(late)"), receiver_error);
  // The object was made from this very template, so the registration is all that changes between
  // the refused call and the accepted one.
  isolate_data()->SetFunctionTemplate(&Late::kWrapperInfo, late_class);
  EXPECT_EQ(RunToNumber("read.call(late)"), 5);
  // Remembered from here on, the class still tells its objects from others.
  EXPECT_EQ(RunExpectingException("read.call(new Meter())"), receiver_error);
  EXPECT_EQ(RunToNumber("read.call(late) + read.call(late)"), 10);
}

// Native functions may raise errors themselves, through the argument list or through an
// ErrorRaiser. The first two lambdas also show that the choice of call decides between Error and
// TypeError.
TEST_F(BoundMemberTest, NativeCodeRaisesErrorsThroughCallArgumentsAndErrorRaiser) {
  Dictionary functions(isolate(), context()->Global());
  functions.SetMethod("failPlain", [](CallArguments* args) { args->ThrowErrorMessage("plain failure"); });
  functions.SetMethod("failType", [](ErrorRaiser errors) { errors.ThrowTypeError("typed failure"); });
  functions.SetMethod("readRest", [](CallArguments* args) {
    int32_t first = 0;
    std::string second;
    // GetNext gives the same false for an absent argument and for one of the wrong kind.
    // SkipAndThrowError then finds the fitting message: readRest(1) is reported as missing index
    // 1, readRest(1, 2) as a failed conversion there.
    if (!args->GetNext(&first)) return args->SkipAndThrowError();
    if (!args->GetNext(&second)) return args->SkipAndThrowError();
  });
  EXPECT_EQ(RunExpectingException("failPlain()"), "Error: plain failure");
  EXPECT_EQ(RunExpectingException("failType()"), "TypeError: typed failure");
  EXPECT_EQ(RunExpectingException("readRest(1, 2)"),
            "TypeError: Argument at index 1 could not be converted from number");
  EXPECT_EQ(RunExpectingException("readRest(1)"), "TypeError: Missing argument at index 1");
  // An empty text means that nothing was thrown.
  EXPECT_EQ(RunExpectingException("readRest(1, 'two')"), "");
}

int Scale(int32_t factor, const std::string& text) { return factor * static_cast<int>(text.size()); }
// Since C++17 noexcept is part of a function's type, so binding this one shows that such functions
// are accepted as well.
bool IsEmptyText(const std::string& text) noexcept { return text.empty(); }

TEST_F(BoundMemberTest, FreeFunctionsConvertTheirArgumentsAndIgnoreTheReceiver) {
  Dictionary functions(isolate(), context()->Global());
  functions.SetMethod("scale", &Scale);
  functions.SetMethod("isEmptyText", &IsEmptyText);
  // Gives 3 * 4 + 2 * 1 = 14. The {} passed as receiver is neither checked nor counted as an
  // argument.
  EXPECT_EQ(RunToNumber("scale(3, 'abcd') + scale.call({}, 2, 'x')"), 14);
  EXPECT_EQ(RunToString("isEmptyText('') + ' ' + isEmptyText('a')"), "true false");
  EXPECT_EQ(RunExpectingException("scale(3)"), "TypeError: Missing argument at index 1");
  EXPECT_EQ(RunExpectingException("scale('3', 'a')"),
            "TypeError: Argument at index 0 could not be converted from string");
}

// Runs of the free functions below that reached their native side.
int g_free_function_runs = 0;

// The call's own parameters take no script argument: the number is argument 0, the text 1, the flag 2.
std::string Describe(v8::Isolate* isolate, int32_t number, ErrorRaiser errors, const std::string& text, bool flag) {
  ++g_free_function_runs;
  // The raiser is supplied from the call, like the isolate, and must belong to the same one.
  EXPECT_EQ(errors.isolate(), isolate);
  return std::to_string(number) + " " + text + (flag ? " yes" : " no");
}

// The argument list a function takes goes on after the arguments its parameters took.
int32_t SumWithRest(int32_t first, CallArguments* args) {
  // Counted on entry, so a run that later stops at a bad argument counts too.
  ++g_free_function_runs;
  int32_t sum = first;
  // Starts at index 1, since `first` has already taken argument 0. With a single argument the loop
  // is skipped and the sum is `first`.
  while (args->next_index() < args->Length()) {
    int32_t next = 0;
    if (!args->GetNext(&next)) {
      // Names the argument that GetNext just refused: in sumWithRest(1, 2, 'x') that is index 2.
      // The 0 returned next is not seen by the script, which gets the exception instead.
      args->ThrowError();
      return 0;
    }
    sum += next;
  }
  return sum;
}

// Here the meter is an ordinary argument, unlike in Twice. So totalOf.call(m) lacks argument 0,
// and a destroyed meter fails as a conversion and not with the destroyed-object error.
int32_t TotalOf(Meter* meter) {
  ++g_free_function_runs;
  return meter->total();
}

// Each case gives a call and the text expected from it, either the result or the error. Surplus
// arguments are ignored, and where two are wrong, as in describe([], 2, true), the lower index is
// reported.
TEST_F(BoundMemberTest, FreeFunctionsTakeEachArgumentAtItsPositionAndNameItInTheirErrors) {
  Dictionary functions(isolate(), context()->Global());
  functions.SetMethod("describe", &Describe);
  functions.SetMethod("sumWithRest", &SumWithRest);
  functions.SetMethod("totalOf", &TotalOf);
  Run("const m = new Meter(); m.total = 7; const gone = new Meter(); gone.destroy();");
  struct Case {
    const char* call;
    const char* result;
  } cases[] = {
      {"describe(1, 'a', true)", "1 a yes"},
      {"describe(-2, '', false, 'more', {})", "-2  no"},
      {"describe.call(m, 3, 'b', false)", "3 b no"},
      {"describe()", "TypeError: Missing argument at index 0"},
      {"describe(1, 'a')", "TypeError: Missing argument at index 2"},
      {"describe(1, 'a', undefined)", "TypeError: Argument at index 2 could not be converted from undefined"},
      {"describe(1, 2, true)", "TypeError: Argument at index 1 could not be converted from number"},
      {"describe([], 2, true)", "TypeError: Argument at index 0 could not be converted from array"},
      {"sumWithRest(1, 2, 3)", "6"},
      {"sumWithRest(1)", "1"},
      {"sumWithRest(1, 2, 'x')", "TypeError: Argument at index 2 could not be converted from string"},
      {"sumWithRest('1', 2)", "TypeError: Argument at index 0 could not be converted from string"},
      {"sumWithRest()", "TypeError: Missing argument at index 0"},
      {"totalOf(m, m)", "7"},
      {"totalOf.call(m)", "TypeError: Missing argument at index 0"},
      {"totalOf({})", "TypeError: Argument at index 0 could not be converted from object"},
      {"totalOf(gone)", "TypeError: Argument at index 0 could not be converted from object"},
  };
  // Comes to 7 over the table: six calls that return a value, and sumWithRest(1, 2, 'x'), which
  // fails after it has begun.
  int runs_expected = 0;
  for (const Case& c : cases) {
    const bool throws = std::string_view(c.result).starts_with("TypeError");
    // sumWithRest runs before it finds a bad argument of its own list.
    if (!throws || std::string_view(c.call).starts_with("sumWithRest(1,")) ++runs_expected;
    // The script catches its own exception and turns it into text, so results and errors can be
    // compared in the same way.
    EXPECT_EQ(RunToString(std::string("try { String(") + c.call + ") } catch (e) { String(e) }"), c.result) << c.call;
  }
  // Equal counts also show that the refused calls did not reach their functions.
  EXPECT_EQ(g_free_function_runs, runs_expected);
}

// Native code may notice a termination only after it has begun, inside a nested run; raising an error then
// would turn the termination into an exception that scripts can catch.
TEST_F(BoundMemberTest, ErrorRaiserThrowsNothingWhileTheIsolateTerminates) {
  // What the native function saw, written through a pointer bound into it. The object must
  // therefore outlive the calls made in the loop below.
  struct Seen {
    bool terminating = false;
    bool still_terminated = false;
    bool exception_replaced = false;
  } seen;
  // The first two parameters are bound in advance and the isolate is supplied by the call, so
  // scripts pass no arguments.
  auto terminate_then_throw = [](Seen* seen, bool use_raiser, v8::Isolate* isolate) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::TryCatch inner(isolate);
    // This merely asks for the termination. It takes effect once script runs, which is why an
    // endless loop is started next: nothing but the termination can end it.
    isolate->TerminateExecution();
    (void)v8::Script::Compile(context, gin::StringToV8(isolate, "for (;;) {}"))
        .ToLocalChecked()
        ->Run(context)
        .IsEmpty();
    seen->terminating = isolate->IsExecutionTerminating();
    if (use_raiser) {
      ErrorRaiser(isolate).ThrowTypeError("too late");
    } else {
      gin::ThrowTypeError(isolate, "too late");
    }
    seen->still_terminated = inner.HasTerminated();
    // A caught termination has null as its exception, so any other value means that an error took
    // its place.
    seen->exception_replaced = inner.HasCaught() && !inner.Exception()->IsNull();
    // Passes on what was caught here, so that it also ends the script that made the call.
    inner.ReThrow();
  };
  Dictionary functions(isolate(), context()->Global());
  functions.SetMethod("raiser", base::BindRepeating(terminate_then_throw, &seen, true));
  functions.SetMethod("plain", base::BindRepeating(terminate_then_throw, &seen, false));
  // "plain" throws without the check, to show that the engine itself would let the error replace the
  // termination.
  for (const char* name : {"raiser", "plain"}) {
    SCOPED_TRACE(name);
    const bool is_raiser = std::string(name) == "raiser";
    // Cleared so that the second pass cannot succeed on values left by the first.
    seen = Seen();
    {
      v8::TryCatch outer(isolate());
      (void)v8::Script::Compile(context(), gin::StringToV8(isolate(), std::string(name) + "()"))
          .ToLocalChecked()
          ->Run(context())
          .IsEmpty();
    }
    // Clears a termination that may still be pending, which would otherwise stop the next script,
    // be it the second pass or the sum at the end.
    isolate()->CancelTerminateExecution();
    EXPECT_TRUE(seen.terminating);
    // For "raiser" the termination survives and nothing replaces it; for "plain" both answers are
    // the other way round.
    EXPECT_EQ(seen.still_terminated, is_raiser);
    EXPECT_EQ(seen.exception_replaced, !is_raiser);
  }
  // The isolate still runs scripts after both terminations.
  EXPECT_EQ(RunToNumber("1 + 1"), 2);
}

TEST_F(BoundMemberTest, FunctionsMayBeCalledWithNew) {
  Dictionary functions(isolate(), context()->Global());
  functions.SetMethod("answer", [] { return 42; });
  // A constructor call drops a returned value that is not an object, so the 42 is lost and the
  // script gets the newly made object. A plain call would have given "number".
  EXPECT_EQ(RunToString("typeof new answer()"), "object");
}

}  // namespace
}  // namespace binding
