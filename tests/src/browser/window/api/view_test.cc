/*
 * Runs short scripts against the View and ImageView classes and compares what script sees with the
 * engine views underneath. The fixture publishes both classes as globals, so a test builds its
 * views in script, then unwraps them to native objects to read bounds, visibility, children or the
 * layout manager. Many tests walk a table of cases, each a script fragment spliced into a larger
 * script with its expected result. Child lists are checked on both sides, since the script's list
 * and the engine's list have to agree after each change.
 */
#include "src/browser/window/api/view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/views/layout/flex_layout.h"
#include "src/binding/event_emitter_template.h"
#include "src/browser/window/api/image_view.h"
#include "src/browser/window/api/script_layout_manager.h"
#include "src/common/api/native_image_module.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

// A view over an engine view that something else owns, as a page owns the view a page view shows.
class BorrowedView : public View {
 public:
  // Ownership is switched off because the test keeps the engine view in its own unique_ptr; two
  // owners would both delete it.
  explicit BorrowedView(views::View* view) : View(view) { set_owns_view(false); }
};

class ViewTest : public testing_support::BindingTest {
 protected:
  // A fatal failure in the base SetUp only returns from that function, so it is checked here
  // before the isolate and context are used.
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    // The prototype is taken from the runtime's own events module, so views get the same on and
    // emit methods as other emitters. It is set before the modules that define the view classes
    // are initialised.
    binding::SetEventEmitterPrototype(
        isolate(), Run("require('events').EventEmitter.prototype").ToLocalChecked().As<v8::Object>());
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeViewModule(exports, v8::Undefined(isolate()), context(), nullptr);
    InitializeImageViewModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("kestrane", exports);
    // Tests refer to the classes by bare name, so both become properties of the global object.
    Run("globalThis.View = kestrane.View; globalThis.ImageView = kestrane.ImageView;");
  }

  // Evaluates any script expression, not just a global's name, and converts the result to its
  // native view. A failed conversion is recorded as a non-fatal failure and gives null, so a
  // caller that goes on must check the pointer. An expression that throws ends the process in
  // ToLocalChecked.
  View* Unwrap(const char* expression) {
    View* view = nullptr;
    EXPECT_TRUE(binding::ConvertFromScript(isolate(), Run(expression).ToLocalChecked(), &view)) << expression;
    return view;
  }

  // "x,y wxh shown" of the view `name` (a global).
  std::string Describe(const char* name) {
    View* view = Unwrap(name);
    if (!view) return "(not a view)";
    // These are the engine's values, not what getBounds returns to script. A view at 1,2 sized 3
    // by 4 reads "1,2 3x4 shown", and visibility is the view's own flag.
    const gfx::Rect& bounds = view->view()->bounds();
    return std::to_string(bounds.x()) + "," + std::to_string(bounds.y()) + " " + std::to_string(bounds.width()) + "x" +
           std::to_string(bounds.height()) + (view->view()->GetVisible() ? " shown" : " hidden");
  }

  // The script children of `host` name the same engine views, in the same order, as the engine view's children.
  void ExpectChildListMatchesEngine(const char* host) {
    // The assertions here only leave this helper; the calling test runs on after a failure.
    View* host_view = Unwrap(host);
    ASSERT_TRUE(host_view);
    const int count = static_cast<int>(RunToNumber(std::string(host) + ".children.length"));
    // The lengths must match before the loop, because it indexes the engine's list with the script
    // list's count.
    ASSERT_EQ(static_cast<size_t>(count), host_view->view()->children().size()) << host;
    for (int i = 0; i < count; ++i) {
      // Builds an expression such as "h.children[0]", so each element goes through the script
      // getter and back to a native view.
      View* child = Unwrap((std::string(host) + ".children[" + std::to_string(i) + "]").c_str());
      ASSERT_TRUE(child);
      EXPECT_EQ(child->view(), host_view->view()->children()[i]) << host << " child " << i;
    }
  }
};

TEST_F(ViewTest, ChildListsFollowAddsReordersMovesAndRemovals) {
  struct Case {
    const char* script;    // run with views a, b, c, d and hosts h, other
    const char* expected;  // h's children, then other's, by name
  };
  // Indexes count positions in the list as it stands at each call: a, then b at 0, then c at 1
  // gives a, then ba, then bca. An index past the end, such as 100, appends. Removing a view that
  // is not a child of the receiver, including the receiver itself, changes nothing and does not
  // throw.
  const Case cases[] = {
      {"h.addChildView(a); h.addChildView(b); h.addChildView(c, 100)", "abc|"},
      {"h.addChildView(a); h.addChildView(b, 0); h.addChildView(c, 1)", "bca|"},
      // A child added again moves, without a second entry: to the front, then to the end.
      {"h.addChildView(a); h.addChildView(b); h.addChildView(c); h.addChildView(c, 0)", "cab|"},
      {"h.addChildView(a); h.addChildView(b); h.addChildView(c); h.addChildView(a, 10)", "bca|"},
      {"h.addChildView(a); h.addChildView(b); h.addChildView(c); h.addChildView(a)", "bca|"},
      // An index that is not an unsigned integer counts as none.
      {"h.addChildView(a); h.addChildView(b, -1); h.addChildView(c, 'x')", "abc|"},
      // A child of another view moves here; the other view's list loses it.
      {"other.addChildView(a); other.addChildView(b); h.addChildView(a)", "a|b"},
      {"h.addChildView(a); h.addChildView(b); h.removeChildView(a); h.removeChildView(c); h.removeChildView(h)", "b|"},
      {"h.addChildView(a); other.addChildView(b); h.removeChildView(b)", "a|b"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.script);
    // Each case gets new views, so no parent or order carries over from the case before. The name
    // property is set by the test for the check below to read.
    Run(R"(
      globalThis.h = new View(); globalThis.other = new View();
      for (const name of ['a', 'b', 'c', 'd']) { globalThis[name] = new View(); globalThis[name].name = name; }
    )");
    Run(test_case.script);
    // Joins the names with a bar between the two hosts, so an empty list leaves nothing on its
    // side: "abc|" means h has three children and other has none.
    EXPECT_EQ(RunToString("h.children.map((v) => v.name).join('') + '|' + "
                          "other.children.map((v) => v.name).join('')"),
              test_case.expected);
    ExpectChildListMatchesEngine("h");
    ExpectChildListMatchesEngine("other");
  }
}

TEST_F(ViewTest, AViewCannotBeAddedToItselfOrToItsDescendants) {
  // Builds the chain root, middle, leaf, which gives a direct parent and a more distant ancestor
  // to try.
  Run(R"(
    globalThis.root = new View(); globalThis.middle = new View(); globalThis.leaf = new View();
    root.addChildView(middle); middle.addChildView(leaf);
  )");
  // Covers a view added to itself, a parent added to its child and a grandparent added to its
  // grandchild. The last call passes an index, which must not bypass the check.
  for (const char* call : {"root.addChildView(root)", "leaf.addChildView(root)", "leaf.addChildView(middle)",
                           "middle.addChildView(root, 0)"}) {
    SCOPED_TRACE(call);
    EXPECT_EQ(RunExpectingException(call), std::string("Error: ") + kViewCycleMessage);
    // One child under root, one under middle and none under leaf gives 100 + 10 + 0 = 110, so a
    // refused call has neither detached nor moved anything.
    EXPECT_EQ(RunToNumber("root.children.length * 100 + middle.children.length * 10 + leaf.children.length"), 110);
  }
  // A plain object fails argument conversion before any cycle check can matter, hence the
  // different error type.
  EXPECT_EQ(RunExpectingException("root.addChildView({})"),
            "TypeError: Argument at index 0 could not be converted from object");
  EXPECT_EQ(RunExpectingException("View()"), "Error: Must be called with 'new'");
}

TEST_F(ViewTest, LayoutOptionsConfigureANewFlexLayoutEachTime) {
  using views::LayoutAlignment;
  using views::LayoutOrientation;
  // One field for each option the layout accepts, so every case checks the whole layout and an
  // option that leaks into another one shows up.
  struct Case {
    const char* options;
    LayoutOrientation orientation;
    LayoutAlignment main_axis;
    LayoutAlignment cross_axis;
    int minimum_cross_axis_size;
    bool collapse_margins;
    bool include_host_insets;
    bool ignore_default_main_axis_margins;
    views::FlexAllocationOrder order;
    gfx::Insets interior_margin;
  };
  // The option words are matched without regard to case, as 'VERTICAL' and 'BaseLine' show. An
  // option that is not usable falls back alone: with minimumCrossAxisSize given as the string '5',
  // the size stays 0 and the call does not throw.
  const Case cases[] = {
      // Nothing given: the flex layout's defaults.
      {"{}", LayoutOrientation::kHorizontal, LayoutAlignment::kStart, LayoutAlignment::kStretch, 0, false, false, false,
       views::FlexAllocationOrder::kNormal, gfx::Insets()},
      {"{orientation: 'VERTICAL', mainAxisAlignment: 'Center', crossAxisAlignment: 'end', minimumCrossAxisSize: 7,"
       " collapseMargins: true, includeHostInsetsInLayout: true, ignoreDefaultMainAxisMargins: true,"
       " flexAllocationOrder: 'reverse', interiorMargin: {top: 1, left: 2, bottom: 3, right: 4}}",
       LayoutOrientation::kVertical, LayoutAlignment::kCenter, LayoutAlignment::kEnd, 7, true, true, true,
       views::FlexAllocationOrder::kReverse, gfx::Insets::TLBR(1, 2, 3, 4)},
      {"{mainAxisAlignment: 'stretch', crossAxisAlignment: 'BaseLine'}", LayoutOrientation::kHorizontal,
       LayoutAlignment::kStretch, LayoutAlignment::kBaseline, 0, false, false, false,
       views::FlexAllocationOrder::kNormal, gfx::Insets()},
      // Unknown words and values of the wrong type leave their option alone.
      {"{orientation: 'diagonal', mainAxisAlignment: 1, collapseMargins: 'yes', minimumCrossAxisSize: '5',"
       " interiorMargin: 4, flexAllocationOrder: 'backwards'}",
       LayoutOrientation::kHorizontal, LayoutAlignment::kStart, LayoutAlignment::kStretch, 0, false, false, false,
       views::FlexAllocationOrder::kNormal, gfx::Insets()},
      // Inherited options do not count; a layout key that is not a function is no script layout.
      {"Object.assign(Object.create({orientation: 'vertical'}), {calculateProposedLayout: 3})",
       LayoutOrientation::kHorizontal, LayoutAlignment::kStart, LayoutAlignment::kStretch, 0, false, false, false,
       views::FlexAllocationOrder::kNormal, gfx::Insets()},
  };
  // A single host serves all the cases, so what an earlier layout set would show up in a later
  // case if it were kept.
  Run("globalThis.host = new View();");
  View* host = Unwrap("host");
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.options);
    // Every call starts from the defaults: a first layout that sets everything is replaced whole.
    Run("host.setLayout({orientation: 'vertical', mainAxisAlignment: 'end', crossAxisAlignment: 'center',"
        " collapseMargins: true})");
    Run(std::string("host.setLayout(") + test_case.options + ")");
    // The cast gives null for any other kind of layout manager, so this also proves that a
    // calculateProposedLayout of 3 still led to a flex layout.
    auto* layout = dynamic_cast<views::FlexLayout*>(host->view()->GetLayoutManager());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->orientation(), test_case.orientation);
    EXPECT_EQ(layout->main_axis_alignment(), test_case.main_axis);
    EXPECT_EQ(layout->cross_axis_alignment(), test_case.cross_axis);
    EXPECT_EQ(layout->minimum_cross_axis_size(), test_case.minimum_cross_axis_size);
    EXPECT_EQ(layout->collapse_margins(), test_case.collapse_margins);
    EXPECT_EQ(layout->include_host_insets_in_layout(), test_case.include_host_insets);
    EXPECT_EQ(layout->ignore_default_main_axis_margins(), test_case.ignore_default_main_axis_margins);
    EXPECT_EQ(layout->flex_allocation_order(), test_case.order);
    EXPECT_EQ(layout->interior_margin(), test_case.interior_margin);
  }
  // Only the options argument itself is strict: a string there throws, while bad values inside an
  // object are passed over.
  EXPECT_EQ(RunExpectingException("host.setLayout('vertical')"),
            "TypeError: Argument at index 0 could not be converted from string");
}

TEST_F(ViewTest, ScriptLayoutsPlaceTheChildrenTheyNameOrNoneAtAll) {
  struct Case {
    const char* answer;  // the layout function's result, with children a and b
    const char* expected;
  };
  // Object answers are wrapped in parentheses because they are pasted after an arrow, where a bare
  // brace would open a function body. In the case ending with 5, the first element is valid and
  // hides a, yet a stays shown: the answer is checked as a whole before any part of it is applied.
  const Case cases[] = {
      {"({size: {width: 80, height: 40}, layouts: [{view: a, bounds: {x: 1, y: 2, width: 3, height: 4}},"
       " {view: b, bounds: {x: 5, y: 6, width: 7, height: 8}, visible: false}]})",
       "1,2 3x4 shown | 0,0 0x0 hidden"},
      // Without bounds: the empty rectangle at the origin.
      {"({size: {width: 80, height: 40}, layouts: [{view: a, visible: false}, {view: b}]})",
       "0,0 0x0 hidden | 0,0 0x0 shown"},
      // One unusable element places nobody; so does an answer without a usable size.
      {"({size: {width: 80, height: 40}, layouts: [{view: a, bounds: {x: 1, y: 2, width: 3, height: 4}}, {view: 3}]})",
       "0,0 0x0 shown | 0,0 0x0 shown"},
      {"({size: {width: 80, height: 40}, layouts: [{view: a, bounds: {x: 1, y: 2, width: 3, height: 4}, "
       "visible: false}, 5]})",
       "0,0 0x0 shown | 0,0 0x0 shown"},
      {"({layouts: [{view: a, bounds: {x: 1, y: 2, width: 3, height: 4}}]})", "0,0 0x0 shown | 0,0 0x0 shown"},
      {"42", "0,0 0x0 shown | 0,0 0x0 shown"},
      // What throws in the answer is caught like what the function throws.
      {"({size: {width: 1, height: 1}, get layouts() { throw new Error('getter'); }})",
       "0,0 0x0 shown | 0,0 0x0 shown"},
  };
  // Without a listener an uncaught exception would end the test's process.
  Run("process.on('uncaughtException', () => {})");
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.answer);
    // The layout is set while the host is still empty, and setBounds then gives it a size and so
    // starts the pass. The answer's a and b are looked up when the function runs, so they name
    // this case's views.
    Run(std::string(R"(
      globalThis.host = new View(); globalThis.a = new View(); globalThis.b = new View();
      host.addChildView(a); host.addChildView(b);
      host.setLayout({calculateProposedLayout: () => )") +
        test_case.answer + R"(});
      host.setBounds({x: 0, y: 0, width: 80, height: 40});
    )");
    // New views start at 0,0 0x0 and shown, so that text for both children means the answer had no
    // effect.
    EXPECT_EQ(Describe("a") + " | " + Describe("b"), test_case.expected);
  }
}

// The exception is reported as uncaught (the script runtime's listeners see it) and the layout pass, and the
// script that started it, go on with the empty layout.
TEST_F(ViewTest, AThrowingLayoutFunctionIsReportedAndPlacesNothing) {
  // The listener is installed before the layout can run, and the assignment to after comes last,
  // so it only happens if setBounds returns normally.
  Run(R"(
    globalThis.seen = [];
    process.on('uncaughtException', (error) => seen.push(error.message));
    globalThis.host = new View(); globalThis.a = new View(); host.addChildView(a);
    host.setLayout({calculateProposedLayout: () => { throw new Error('layout failed'); }});
    host.setBounds({x: 0, y: 0, width: 50, height: 50});
    globalThis.after = 'went on';
  )");
  EXPECT_EQ(RunToString("after"), "went on");
  // Requires the text at position 0 of the joined messages, so the first report must begin with
  // it. The layout function may run more than once, so the number of reports is left open.
  EXPECT_EQ(RunToString("seen.join()").find("layout failed"), 0u);
  EXPECT_EQ(Describe("a"), "0,0 0x0 shown");
}

// Bounded room comes as integers, unbounded room (a parent asking for the preferred size) as Infinity.
TEST_F(ViewTest, TheLayoutFunctionIsOfferedTheRoomItHas) {
  // Adding the child to a parent with a layout can already ask it for sizes, so offers is emptied
  // before the one call under test.
  Run(R"(
    globalThis.offers = [];
    globalThis.parent = new View(); globalThis.child = new View();
    child.setLayout({calculateProposedLayout: (room) => {
      offers.push(`${room.width}x${room.height}`);
      return {size: {width: 30, height: 20}, layouts: []};
    }});
    parent.setLayout({});
    parent.addChildView(child);
    offers.length = 0;
    child.setBounds({x: 0, y: 0, width: 11, height: 12});
  )");
  EXPECT_EQ(RunToString("offers.join()"), "11x12");
  Run("offers.length = 0; parent.setBounds({x: 0, y: 0, width: 100, height: 100});");
  // Searches the offers because the parent's pass may call the function several times, with
  // bounded room as well.
  EXPECT_NE(RunToString("offers.join()").find("InfinityxInfinity"), std::string::npos) << RunToString("offers.join()");
  // The parent's default flex layout is horizontal and stretches across: the child keeps its
  // preferred width of 30 and takes the full height of 100 in place of its own 20.
  EXPECT_EQ(RunToString("JSON.stringify(child.getBounds())"), "{\"x\":0,\"y\":0,\"width\":30,\"height\":100}");
}

TEST_F(ViewTest, BoundsChangesAreEmittedForCallsAndForLayouts) {
  // The second setBounds repeats the same rectangle and must emit nothing. Nothing in the script
  // sets the child's bounds, so its event can only come from the host's layout pass.
  Run(R"(
    globalThis.events = [];
    globalThis.host = new View(); globalThis.child = new View();
    host.on('bounds-changed', (event) => events.push(`host ${typeof event.preventDefault}`));
    child.on('bounds-changed', () => events.push('child'));
    host.addChildView(child);
    host.setLayout({});
    host.setBounds({x: 0, y: 0, width: 10, height: 10});
    host.setBounds({x: 0, y: 0, width: 10, height: 10});
  )");
  // The host's event precedes the child's. The word "function" shows that the listener received an
  // event object with a preventDefault method.
  EXPECT_EQ(RunToString("events.join()"), "host function,child");
}

// As when a page takes its view along: the object stays, inert, and reads empty bounds.
TEST_F(ViewTest, AViewWhoseEngineViewWentElsewhereDoesNothing) {
  // The test owns this view so that it can destroy it while the script object is still in use.
  auto engine_view = std::make_unique<views::View>();
  engine_view->SetBounds(1, 2, 3, 4);
  auto* borrowed = new BorrowedView(engine_view.get());
  // BorrowedView has no script constructor of its own, so an instance is made from View's template
  // and attached by hand. From then on script can call the usual View methods on it.
  v8::Local<v8::Object> wrapper =
      View::GetClassTemplate(isolate())->InstanceTemplate()->NewInstance(context()).ToLocalChecked();
  borrowed->AttachWrapper(isolate(), wrapper);
  SetGlobal("borrowed", wrapper);
  Run("globalThis.kid = new View(); borrowed.addChildView(kid);");
  EXPECT_EQ(RunToString("JSON.stringify(borrowed.getBounds())"), "{\"x\":1,\"y\":2,\"width\":3,\"height\":4}");

  // Destroying the engine view must clear the pointer held by the script object; every call below
  // depends on that null instead of a dangling pointer.
  engine_view.reset();
  EXPECT_EQ(borrowed->view(), nullptr);
  // Each method has to cope with having no engine view, and none of them may throw.
  Run(R"(
    borrowed.setBounds({x: 5, y: 5, width: 5, height: 5});
    borrowed.setLayout({orientation: 'vertical'});
    borrowed.setBackgroundColor('red');
    borrowed.setVisible(false);
    borrowed.addChildView(new View());
    borrowed.removeChildView(kid);
  )");
  EXPECT_EQ(RunToString("JSON.stringify(borrowed.getBounds())"), "{\"x\":0,\"y\":0,\"width\":0,\"height\":0}");
  // The child left with the engine view; it is whole and can go elsewhere.
  EXPECT_EQ(RunToNumber("borrowed.children.length"), 0);
  // Adding kid elsewhere would fail if its engine view had been destroyed together with the parent
  // it was in.
  Run("globalThis.elsewhere = new View(); elsewhere.addChildView(kid);");
  ExpectChildListMatchesEngine("elsewhere");
}

TEST_F(ViewTest, BackgroundColoursAndVisibilityReachTheEngineView) {
  Run("globalThis.v = new View();");
  View* view = Unwrap("v");
  Run("v.setBackgroundColor('#80ff0000')");
  // In an eight-digit colour the alpha comes first: #80ff0000 is alpha 0x80 with full red.
  EXPECT_EQ(view->view()->background_color(), 0x80FF0000u);
  // A value that is not a string clears the colour instead of throwing; the red set above makes
  // the clearing visible.
  Run("v.setBackgroundColor(5)");
  EXPECT_EQ(view->view()->background_color(), std::nullopt);
  // Blue goes in first so that the call without an argument has a colour to clear.
  Run("v.setBackgroundColor('blue'); v.setBackgroundColor()");
  EXPECT_EQ(view->view()->background_color(), std::nullopt);
  Run("v.setVisible(false)");
  EXPECT_FALSE(view->view()->GetVisible());
  // Unlike the colour, visibility must be a real boolean, and a string throws.
  EXPECT_EQ(RunExpectingException("v.setVisible('no')"),
            "TypeError: Argument at index 0 could not be converted from string");
}

TEST_F(ViewTest, AnImageViewShowsTheLastImageItWasGivenAndIsAViewToo) {
  v8::Local<v8::Object> exports = v8::Object::New(isolate());
  InitializeNativeImageModule(exports, v8::Undefined(isolate()), context(), nullptr);
  SetGlobal("images", exports);
  Run(R"(
    const { nativeImage } = images;
    globalThis.two = nativeImage.createFromDataURL('data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAFElEQVR4nGP4z8DwHwyBdAOQYAAAPVcFfLGro8IAAAAASUVORK5CYII=');
    globalThis.one = nativeImage.createFromDataURL('data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==');
    globalThis.iv = new ImageView();
  )");
  // The cast relies on an ImageView wrapping an engine image view. The pointer stays usable
  // through the test because the global iv keeps the object reachable.
  auto* engine_view = static_cast<views::ImageView*>(Unwrap("iv")->view());
  Run("iv.setImage(two)");
  EXPECT_EQ(engine_view->GetImageSize(), gfx::Size(2, 2));
  Run("iv.setImage(one)");
  EXPECT_EQ(engine_view->GetImageSize(), gfx::Size(1, 1));
  // Covers a number, a path that cannot be loaded, a missing argument and a plain object; each
  // must throw a TypeError.
  for (const char* call : {"iv.setImage(5)", "iv.setImage('/no/such/image.png')", "iv.setImage()", "iv.setImage({})"}) {
    SCOPED_TRACE(call);
    // rfind with position 0 is a prefix test, so the rest of the message is left open. The braces
    // in the script keep its const local to each call.
    EXPECT_EQ(
        RunExpectingException(std::string("{ const { nativeImage } = images; ") + call + " }").rfind("TypeError: ", 0),
        0u);
  }
  // The failed calls leave the earlier 1x1 image in place.
  EXPECT_EQ(engine_view->GetImageSize(), gfx::Size(1, 1));
  // An empty image is an image too.
  Run("iv.setImage(images.nativeImage.createEmpty())");
  EXPECT_EQ(engine_view->GetImageSize(), gfx::Size(0, 0));
  // Puts the 1x1 image back, because the layout check below depends on its width.
  Run("iv.setImage(one)");

  EXPECT_TRUE(RunToBool("iv instanceof View && iv.constructor.name === 'ImageView'"));
  // Uses the image view in both roles, as a child laid out by holder and as a parent with a layout
  // and a child of its own.
  Run(R"(
    globalThis.holder = new View(); globalThis.inner = new View();
    holder.setLayout({}); holder.addChildView(iv); iv.addChildView(inner);
    iv.setLayout({orientation: 'vertical'});
    holder.setBounds({x: 0, y: 0, width: 100, height: 50});
  )");
  // Its preferred size is its image's: one pixel wide, the holder's height.
  EXPECT_EQ(Describe("iv"), "0,0 1x50 shown");
  ExpectChildListMatchesEngine("iv");
  // Being a View is not enough for setImage: a plain View as receiver is rejected before the
  // method runs.
  EXPECT_EQ(
      RunExpectingException("ImageView.prototype.setImage.call(new View(), one)").rfind("Error: Illegal invocation", 0),
      0u);
}

}  // namespace
}  // namespace api
