/*
 * Checks how an agent attached to a frame turns events on form controls into show and hide
 * messages for a suggestion popup, and how it writes a picked suggestion back. The fixture loads
 * one page of controls, gives the frame its agent and connects the agent to a driver that records
 * each message as a line of text. A test acts through the agent or through the engine's helpers,
 * then calls Popup(), which runs the waiting tasks and takes the recorded lines. An expectation
 * therefore covers what was sent since the previous Popup(), while the state of the controls
 * carries over from step to step.
 */
#include "src/renderer/autofill/autofill_renderer_agent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/ipc/receiver.h"
#include "engine/net/url.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/document_loader.h"
#include "engine/renderer/web/form_input.h"
#include "engine/renderer/web/frame_tree.h"
#include "engine/renderer/web/tree_mutation.h"
#include "tests/support/node_test_fixture.h"

namespace autofill {
namespace {

// A comma is added once something has been joined, so a later empty text still shows: "Apple"
// followed by an empty label gives "Apple,".
std::string Join(const std::vector<std::u16string>& texts) {
  std::string joined;
  for (const std::u16string& text : texts) joined += (joined.empty() ? "" : ",") + base::UTF16ToUTF8(text);
  return joined;
}

// The main process's popup, as lines: "show <values>|<labels>|x y w h" or "hide".
class RecordingDriver : public page_ipc::FormSuggestionDriver {
 public:
  void Bind(ipc::PendingReceiver<page_ipc::FormSuggestionDriver> receiver) { receiver_.Bind(std::move(receiver)); }
  void ShowPopup(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<std::u16string> values,
                 std::vector<std::u16string> labels) override {
    lines.push_back("show " + Join(values) + "|" + Join(labels) + "|" + std::to_string(x) + " " + std::to_string(y) +
                    " " + std::to_string(width) + " " + std::to_string(height));
  }
  void HidePopup() override { lines.push_back("hide"); }

  std::vector<std::string> lines;

 private:
  // Declared after lines and so destroyed before it, which means no message can arrive once the
  // record is gone.
  ipc::Receiver<page_ipc::FormSuggestionDriver> receiver_{this};
};

class AutofillRendererAgentTest : public testing_support::NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    frames_ = std::make_unique<web::FrameTree>(isolate());
    frame_ = &frames_->CreateTopFrame(1, 1, nullptr);
    // The label of pear equals its value, and list=none names an element that does not exist. The
    // other controls differ from fruit in one respect each: disabled, read-only, a checkbox, a
    // text area.
    web::LoadHtmlDocument(*frame_, net::Url("file:///app/form.html"),
                          "<input id=fruit list=fruits><datalist id=fruits><option value=apple label=Apple>"
                          "<option value=pear label=pear></datalist><input id=bare list=none>"
                          "<input id=off disabled list=fruits><input id=locked readonly list=fruits>"
                          "<input id=tick type=checkbox list=fruits><textarea id=notes></textarea>");
    // The callback holds driver_ unowned. That works because TearDown destroys the frame tree
    // while the fixture, and driver_ with it, is still alive.
    auto agent = std::make_unique<AutofillRendererAgent>(
        *frame_, base::BindRepeating(&RecordingDriver::Bind, base::Unretained(&driver_)));
    // The raw pointer has to be taken before the move, after which the frame owns the agent.
    agent_ = agent.get();
    frame_->AddOwnedObserver(std::move(agent));
  }
  void TearDown() override {
    // The frame tree was built on the base fixture's isolate, so it goes before the base tears
    // down. From here on frame_ and agent_ dangle.
    frames_.reset();
    NodeTest::TearDown();
  }

  // The id must exist in the document loaded now, as the lookup result is dereferenced unchecked.
  dom::Node& Element(const char* id) { return *frame_->document().GetElementById(id); }
  std::vector<std::string> Popup() {
    // Shows may come from posted tasks, so the queue is drained before the record is read. The
    // exchange leaves the record empty for the next step.
    base::RunLoop().RunUntilIdle();
    return std::exchange(driver_.lines, {});
  }

  // The first of these members, so it exists before the others are built and outlives them;
  // RunLoop needs an executor on its thread.
  base::SingleThreadTaskExecutor executor_;
  RecordingDriver driver_;
  std::unique_ptr<web::FrameTree> frames_;
  web::Frame* frame_ = nullptr;
  AutofillRendererAgent* agent_ = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(AutofillRendererAgentTest, WhatAControlShowsDependsOnTheControlItsValueAndTheOptions) {
  const ShowOptions kAny{.allow_empty_value = true, .require_caret_at_end = false};
  const ShowOptions kNotEmpty{.allow_empty_value = false, .require_caret_at_end = false};
  const ShowOptions kCaretAtEnd{.allow_empty_value = true, .require_caret_at_end = true};
  // An empty popup means that no message was sent at all, which is not the same as a hide or as a
  // show with no values. The value does not filter the list: "ap" still gets pear. With the caret
  // required at the end of "ap", only the collapsed selection 2,2 shows; 1,1 is inside, and 0,2
  // ends there but selects text.
  const struct {
    const char* what;
    const char* id;
    const char* value;
    std::optional<std::pair<size_t, size_t>> selection;
    ShowOptions options;
    Lines popup;
  } cases[] = {
      {"the list, a label equal to its value sent empty", "fruit", "", {}, kAny, {"show apple,pear|Apple,|0 0 0 0"}},
      {"an empty value where one is not allowed", "fruit", "", {}, kNotEmpty, {"hide"}},
      {"a value", "fruit", "ap", {}, kNotEmpty, {"show apple,pear|Apple,|0 0 0 0"}},
      {"the caret inside the value", "fruit", "ap", std::make_pair(size_t{1}, size_t{1}), kCaretAtEnd, {"hide"}},
      {"a selection at the end", "fruit", "ap", std::make_pair(size_t{0}, size_t{2}), kCaretAtEnd, {"hide"}},
      {"the caret at the end",
       "fruit",
       "ap",
       std::make_pair(size_t{2}, size_t{2}),
       kCaretAtEnd,
       {"show apple,pear|Apple,|0 0 0 0"}},
      {"a list that names nothing", "bare", "", {}, kAny, {"show ||0 0 0 0"}},
      {"a disabled input", "off", "", {}, kAny, {}},
      {"a read-only input", "locked", "", {}, kAny, {}},
      {"an input that takes no text", "tick", "", {}, kAny, {}},
      {"a text area, which has no list", "notes", "", {}, kAny, {"show ||0 0 0 0"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    dom::Node& element = Element(test.id);
    // Several rows share fruit, so each sets both the value and the selection anew and none
    // depends on the row before.
    element.SetAttribute("value", test.value);
    frame_->form_controls().Of(element).selection = test.selection;
    agent_->ShowSuggestions(element, test.options);
    EXPECT_EQ(Popup(), test.popup);
  }

  dom::Node& fruit = Element("fruit");
  // With kAny this control would show its list, as the rows above do, so the suggested value alone
  // accounts for the silence.
  frame_->form_controls().Of(fruit).suggested_value = u"apple";
  agent_->ShowSuggestions(fruit, kAny);
  EXPECT_EQ(Popup(), Lines{}) << "a control that previews a suggestion";
}

TEST_F(AutofillRendererAgentTest, AValueChangeShowsFromATaskThatANewerChangeOrDocumentCancels) {
  dom::Node& fruit = Element("fruit");
  web::TypeIntoControl(*frame_, fruit, "a");
  web::TypeIntoControl(*frame_, fruit, "ap");
  // Set after both changes but before any task runs, so the popup's position is read when the task
  // runs. The width of -1 is sent as 0. The single line shows that the first change's task was
  // dropped.
  frame_->form_controls().Of(fruit).bounds = {.x = 3, .y = 4, .width = -1, .height = 9};
  EXPECT_EQ(Popup(), Lines{"show apple,pear|Apple,|3 4 0 9"});

  // Not the user's: the engine's notice without a user gesture.
  agent_->UserChangedValue(fruit);
  EXPECT_EQ(Popup(), Lines{});

  web::TypeIntoControl(*frame_, fruit, "a");
  // The load comes while the show for "a" is still waiting. The new page also has an input called
  // fruit, yet nothing is sent for it.
  web::LoadHtmlDocument(*frame_, net::Url("file:///app/next.html"), "<input id=fruit>");
  EXPECT_EQ(Popup(), Lines{});
}

TEST_F(AutofillRendererAgentTest, APickLandsInTheFocusedInputOnly) {
  // Nothing has the focus yet, so this pick is dropped; the next one meets a focused text area,
  // which does not take it either.
  agent_->AcceptDataListSuggestion(u"apple");
  web::FocusElement(*frame_, &Element("notes"));
  agent_->AcceptDataListSuggestion(u"apple");
  EXPECT_EQ(web::EditingValue(Element("notes")), u"");
  EXPECT_EQ(web::EditingValue(Element("fruit")), u"");

  web::FocusElement(*frame_, &Element("fruit"));
  agent_->AcceptDataListSuggestion(u"pear");
  EXPECT_EQ(web::EditingValue(Element("fruit")), u"pear");
  EXPECT_EQ(frame_->form_controls().Of(Element("fruit")).autofill_state, web::kAutofilledState);
}

TEST_F(AutofillRendererAgentTest, OpeningTheChooserShowsTheListAtOnceEvenForAnEmptyValue) {
  web::OpenDataListChooser(*frame_, Element("fruit"));
  EXPECT_EQ(Popup(), Lines{"show apple,pear|Apple,|0 0 0 0"});
  // Only an input with a list has a chooser: one that names no list, a text area and a checkbox have none.
  for (const char* id : {"bare", "notes", "tick"}) {
    // Unlike ShowSuggestions called directly, which sends an empty show for bare and notes, the
    // chooser sends nothing here.
    web::OpenDataListChooser(*frame_, Element(id));
    EXPECT_EQ(Popup(), Lines{}) << id;
  }
}

TEST_F(AutofillRendererAgentTest, AScriptsChangeToTheOptionsRefreshesTheFocusedInputOnly) {
  dom::Node& fruit = Element("fruit");
  dom::Node& list = Element("fruits");
  dom::Node& plum = frame_->document().CreateElement("option");
  plum.SetAttribute("value", "plum");
  // No refresh is sent, but plum stays in the list as its third option for the steps below.
  web::AppendChildFromScript(*frame_, list, plum);
  EXPECT_EQ(Popup(), Lines{}) << "the input does not have the focus";

  web::FocusElement(*frame_, &fruit);
  // Discards whatever the focus change itself may have sent, so the next expectation sees the
  // option change alone.
  Popup();
  web::SetAttributeFromScript(*frame_, plum, "value", "prune");
  EXPECT_EQ(Popup(), Lines{"hide"}) << "an empty value gets no suggestions from a changed list";
  // A value that is not empty, so that the changes below lead to a show and not to a hide.
  fruit.SetAttribute("value", "p");
  // The rows run in order on one list: plum gets its value back, leaves, then returns. It has no
  // label, so three options give the labels "Apple,,".
  const struct {
    const char* what;
    std::function<void()> change;
    Lines popup;
  } cases[] = {
      {"an option's value",
       [&] { web::SetAttributeFromScript(*frame_, plum, "value", "plum"); },
       {"show apple,pear,plum|Apple,,|0 0 0 0"}},
      {"an option removed", [&] { web::RemoveFromScript(*frame_, plum); }, {"show apple,pear|Apple,|0 0 0 0"}},
      {"an option added",
       [&] { web::AppendChildFromScript(*frame_, list, plum); },
       {"show apple,pear,plum|Apple,,|0 0 0 0"}},
      {"an attribute outside the list",
       [&] { web::SetAttributeFromScript(*frame_, Element("notes"), "value", "x"); },
       {}},
  };
  for (const auto& test : cases) {
    test.change();
    EXPECT_EQ(Popup(), test.popup) << test.what;
  }
}

}  // namespace
}  // namespace autofill
