/*
 * Plays user actions on a small form page and checks which notices come out, in which order, and
 * what state the controls are left in. One Recorder is registered both as frame observer and as
 * autofill client, so both kinds of notice fall into a single log. SetUp loads the page before
 * hooking the recorder up, the tests act through FocusElement, ClickNode, TypeIntoControl and
 * PressKey, and TearDown unhooks the recorder before the frames go. The last test needs no actions
 * and checks how elements are classified and how datalist options are read.
 */
#include "engine/renderer/web/form_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/strings/utf_string_conversions.h"
#include "engine/net/url.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/dom/html_tree_builder.h"
#include "engine/renderer/web/document_loader.h"
#include "engine/renderer/web/form_controls.h"
#include "engine/renderer/web/frame_tree.h"
#include "tests/support/node_test_fixture.h"

namespace web {
namespace {

using Log = std::vector<std::string>;

// Gives "none" both for a null node and for a node without an id; in the log, "focus none" is how
// a cleared focus shows.
std::string IdOf(const dom::Node* node) {
  const std::string* id = node ? node->GetAttribute("id") : nullptr;
  return id ? *id : "none";
}

// Writes what the frame's autofill client and its observers hear, in order.
class Recorder : public FrameObserver, public AutofillClient {
 public:
  explicit Recorder(Frame& frame) : frame_(frame) {}
  void FocusedElementChanged(dom::Node* element) override { log.push_back("focus " + IdOf(element)); }
  void DidCompleteFocusChange() override { log.push_back("completed"); }
  void TextFieldDidEndEditing(dom::Node& input) override { log.push_back("end " + IdOf(&input)); }
  void UserChangedValue(dom::Node& control) override {
    // The suffix records the frame's gesture flag at the moment of the notice. Reading the flag
    // after the action would be too late, since it is expected to be off again by then.
    log.push_back("value " + IdOf(&control) + (frame_.is_processing_user_gesture() ? " by the user" : ""));
  }
  void TextFieldDidReceiveKeyDown(dom::Node& input, int key_code) override {
    log.push_back("key " + IdOf(&input) + " " + std::to_string(key_code));
  }
  void DidReceivePointerDownInNode(dom::Node& node) override { log.push_back("press " + IdOf(&node)); }

  Log log;

 private:
  Frame& frame_;
};

class FormInputTest : public testing_support::NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    frames_ = std::make_unique<FrameTree>(isolate());
    frame_ = &frames_->CreateTopFrame(1, 1, nullptr);
    // The paragraph is there to take a click without taking focus. The options cover a label
    // attribute, a label from the text, no value attribute, and an option nested in a div; the
    // input "wrong" names an element that is not a datalist.
    LoadHtmlDocument(*frame_, net::Url("file:///app/form.html"),
                     "<input id=name><input id=tick type=checkbox><textarea id=notes></textarea><p id=text>x</p>"
                     "<input id=fruit list=fruits><datalist id=fruits><option value=apple label=Apple>"
                     "<option value=pear>Pear tree</option><option>fig</option><div><option value=deep></div>"
                     "</datalist><p id=notalist></p><input id=wrong list=notalist>");
    recorder_ = std::make_unique<Recorder>(*frame_);
    frame_->AddObserver(recorder_.get());
    frame_->set_autofill_client(recorder_.get());
  }
  void TearDown() override {
    // Both registrations hold plain pointers to the recorder, so they are dropped first. The tree
    // was built on the fixture's isolate and therefore goes before the base teardown.
    frame_->RemoveObserver(recorder_.get());
    frame_->set_autofill_client(nullptr);
    frames_.reset();
    NodeTest::TearDown();
  }

  dom::Node& Element(const char* id) { return *frame_->document().GetElementById(id); }
  // Hands out the log and leaves an empty one, so each step is compared with its own notices only.
  Log Take() { return std::exchange(recorder_->log, {}); }

  std::unique_ptr<FrameTree> frames_;
  Frame* frame_ = nullptr;
  std::unique_ptr<Recorder> recorder_;
};

// The steps share one frame and depend on their order, because focus carries over. The click on
// "tick" logs "end name" only since the first step left the focus on "name". The later click on
// the paragraph logs no "end tick", as a checkbox is no text field.
TEST_F(FormInputTest, TheUsersActionsReachTheClientAndTheObserversInTheEnginesOrder) {
  const struct {
    const char* what;
    void (*act)(Frame&, dom::Document&);
    // Also fixes what must stay silent: an empty list, as for the key pressed in a checkbox, means
    // that no notice may come at all.
    Log heard;
  } steps[] = {
      {"focus from nowhere",
       [](Frame& f, dom::Document& d) { FocusElement(f, d.GetElementById("name")); },
       {"focus name", "completed"}},
      {"focus the focused element",
       [](Frame& f, dom::Document& d) { FocusElement(f, d.GetElementById("name")); },
       {"completed"}},
      {"a click into another control",
       [](Frame& f, dom::Document& d) { ClickNode(f, *d.GetElementById("tick")); },
       {"press tick", "end name", "focus tick", "completed"}},
      {"a click into the focused control",
       [](Frame& f, dom::Document& d) { ClickNode(f, *d.GetElementById("tick")); },
       {"press tick", "completed"}},
      {"a click on a paragraph",
       [](Frame& f, dom::Document& d) { ClickNode(f, *d.GetElementById("text")); },
       {"press text", "focus none", "completed"}},
      {"typing",
       [](Frame& f, dom::Document& d) { TypeIntoControl(f, *d.GetElementById("notes"), "hi"); },
       {"value notes by the user"}},
      {"an arrow in a text field",
       [](Frame& f, dom::Document& d) { PressKey(f, *d.GetElementById("name"), 40); },
       {"key name 40"}},
      {"a key in a checkbox", [](Frame& f, dom::Document& d) { PressKey(f, *d.GetElementById("tick"), 40); }, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(*frame_, frame_->document());
    EXPECT_EQ(Take(), step.heard);
    // The gesture must end with the action that began it, or later script work would count as the
    // user's.
    EXPECT_FALSE(frame_->is_processing_user_gesture());
  }
}

TEST_F(FormInputTest, TypingReplacesTheValueAndAnAutofillLeavesItsState) {
  dom::Node& name = Element("name");
  SetAutofilledValue(name, frame_->form_controls(), u"Ada");
  EXPECT_EQ(EditingValue(name), u"Ada");
  EXPECT_EQ(frame_->form_controls().Of(name).autofill_state, kAutofilledState);
  // Sets a selection over the first letter by hand, so that there is something for typing to
  // clear. The result is "Grace" and not "Graceda": typing replaces the whole value, whatever is
  // selected.
  frame_->form_controls().Of(name).selection = std::make_pair(size_t{0}, size_t{1});
  TypeIntoControl(*frame_, name, "Grace");
  EXPECT_EQ(EditingValue(name), u"Grace");
  EXPECT_EQ(frame_->form_controls().Of(name).autofill_state, kNotAutofilledState);
  EXPECT_FALSE(frame_->form_controls().Of(name).selection.has_value()) << "the caret is at the end";
  // A new document has no state for its controls.
  LoadHtmlDocument(*frame_, net::Url("file:///app/next.html"), "<input id=name>");
  // Element now finds the input of the second document. Find returns a pointer, so a control
  // without state can be seen as null.
  EXPECT_EQ(frame_->form_controls().Find(Element("name")), nullptr);
  EXPECT_EQ(frame_->focused_element(), nullptr);
}

// In the table, type is matched without regard to case (SEARCH), and an unknown type counts as a
// text field. A checkbox or a hidden input is still a control but takes no text.
TEST_F(FormInputTest, ControlsTextFieldsAndDataListOptions) {
  const struct {
    const char* html;
    bool control;
    bool text_field;
  } kinds[] = {
      {"<input id=e>", true, true},
      {"<input id=e type=SEARCH>", true, true},
      {"<input id=e type=number>", true, true},
      {"<input id=e type=made-up>", true, true},
      {"<input id=e type=checkbox>", true, false},
      {"<input id=e type=hidden>", true, false},
      {"<textarea id=e></textarea>", true, true},
      {"<select id=e></select>", true, false},
      {"<button id=e></button>", true, false},
      {"<p id=e></p>", false, false},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.html);
    // A document for each case keeps the id "e" unique and leaves the fixture's page alone.
    dom::Document document;
    dom::BuildTreeFromHtml(std::string("<body>") + kind.html, document, nullptr);
    const dom::Node& element = *document.GetElementById("e");
    EXPECT_EQ(IsFormControl(element), kind.control);
    EXPECT_EQ(IsTextField(element), kind.text_field);
  }

  std::vector<std::string> options;
  // Each option is written as value/label. "apple" takes both from attributes, "pear" takes its
  // label from the text, "fig" has no value attribute and uses its text for both. "deep" is found
  // inside the div and, having neither label nor text, gives "deep/".
  for (const DataListOption& option : DataListOptions(Element("fruit"))) {
    options.push_back(base::UTF16ToUTF8(option.value) + "/" + base::UTF16ToUTF8(option.label));
  }
  EXPECT_EQ(options, (std::vector<std::string>{"apple/Apple", "pear/Pear tree", "fig/fig", "deep/"}));
  EXPECT_TRUE(DataListOptions(Element("wrong")).empty()) << "a list that is no datalist";
  EXPECT_TRUE(DataListOptions(Element("name")).empty());
}

}  // namespace
}  // namespace web
