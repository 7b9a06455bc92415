/*
 * Drives form elements in a page's main frame as a user would and reports what the suggestion
 * popup was asked to show. Input controls go through CallPageInputControl, which takes the engine
 * method to call and returns a promise, so a script should await one before relying on its effect.
 * The popup controls answer at once, from the AutofillDriver of the same frame in the main
 * process. A usual sequence is to set bounds, focus or type, await that, then read the popup and
 * accept a value.
 */
#include "src/browser/test_controls/form_controls.h"

#include <string>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/test/input_test_control_calls.h"
#include "src/binding/promise.h"
#include "src/binding/value_converter.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/autofill_driver.h"
#include "src/browser/test_controls/page_input_calls.h"

namespace test_controls {
namespace {

// The input controls differ in the InputTestControl method they name and in the arguments after
// the element id; page lookup and the promise are left to the shared helper. A new control needs
// the same shape and a line in AddFormControls.
v8::Local<v8::Promise> FocusPageElement(v8::Isolate* isolate, int32_t page_id, std::string element_id) {
  return CallPageInputControl(isolate, page_id, 0, &content::InputTestControl::Focus, std::move(element_id));
}

v8::Local<v8::Promise> ClickPageElement(v8::Isolate* isolate, int32_t page_id, std::string element_id) {
  return CallPageInputControl(isolate, page_id, 0, &content::InputTestControl::Click, std::move(element_id));
}

// The whole text goes over in one call, so the promise covers the complete text and not its single
// characters.
v8::Local<v8::Promise> TypeIntoPageElement(v8::Isolate* isolate, int32_t page_id, std::string element_id,
                                           std::string text) {
  return CallPageInputControl(isolate, page_id, 0, &content::InputTestControl::Type, std::move(element_id),
                              std::move(text));
}

// Takes a key code, not a character; 40, for instance, is the down arrow, which moves through a
// list of suggestions.
v8::Local<v8::Promise> PressKeyInPageElement(v8::Isolate* isolate, int32_t page_id, std::string element_id,
                                             int32_t key_code) {
  return CallPageInputControl(isolate, page_id, 0, &content::InputTestControl::PressKey, std::move(element_id),
                              key_code);
}

v8::Local<v8::Promise> OpenDataListChooserOfPageElement(v8::Isolate* isolate, int32_t page_id, std::string element_id) {
  return CallPageInputControl(isolate, page_id, 0, &content::InputTestControl::OpenDataListChooser,
                              std::move(element_id));
}

// The four numbers are passed on in the order x, y, width, height, the same order in which
// suggestionPopupOfPage lists bounds.
v8::Local<v8::Promise> SetPageElementBounds(v8::Isolate* isolate, int32_t page_id, std::string element_id, int32_t x,
                                            int32_t y, int32_t width, int32_t height) {
  return CallPageInputControl(isolate, page_id, 0, &content::InputTestControl::SetBounds, std::move(element_id), x, y,
                              width, height);
}

// Goes from page id to main frame, to its web contents, to the driver factory attached there, and
// last to the frame's own driver. The result is null if a step finds nothing.
browser::AutofillDriver* MainFrameDriver(int32_t page_id) {
  content::RenderFrameHost* frame = MainFrameOfPage(page_id);
  browser::AutofillDriverFactory* factory =
      frame ? browser::AutofillDriverFactory::FromWebContents(content::WebContents::FromRenderFrameHost(frame))
            : nullptr;
  // A factory is looked up only for a non-null frame, so a non-null factory also proves that frame
  // can be dereferenced here.
  return factory ? factory->DriverForFrame(frame->GetGlobalId()) : nullptr;
}

// The driver keeps UTF-16 while base::Value strings are UTF-8, so each text is converted; order
// and duplicates are kept.
base::Value::List Texts(const std::vector<std::u16string>& texts) {
  base::Value::List list;
  for (const std::u16string& text : texts) list.Append(base::UTF16ToUTF8(text));
  return list;
}

// Returns a null value when the frame has no driver, which differs from a driver that has shown
// nothing: that one gives an object with an empty event list.
base::Value SuggestionPopupOfPage(int32_t page_id) {
  browser::AutofillDriver* driver = MainFrameDriver(page_id);
  if (!driver) return base::Value();
  base::Value::List events;
  for (const browser::SuggestionPopupEvent& event : driver->popup_events()) {
    base::Value::Dict entry;
    entry.Set("shown", event.shown);
    // Bounds, values and labels are added for showing events; a hiding event is just {shown:
    // false}, so scripts must check shown before reading the rest.
    if (event.shown) {
      base::Value::List bounds;
      // The order fixes the script's array: x 10, y 20, width 100, height 30 becomes [10, 20, 100,
      // 30].
      for (int32_t value : {event.x, event.y, event.width, event.height}) bounds.Append(value);
      entry.Set("bounds", std::move(bounds));
      entry.Set("values", Texts(event.values));
      entry.Set("labels", Texts(event.labels));
    }
    events.Append(std::move(entry));
  }
  base::Value::Dict popup;
  // This is the popup's state now, whereas shown inside an event tells what that one request asked
  // for.
  popup.Set("shown", driver->popup_shown());
  popup.Set("events", std::move(events));
  return base::Value(std::move(popup));
}

// Without a driver the call ends with false before anything is dereferenced; otherwise the driver
// decides whether the value is accepted.
bool AcceptSuggestionInPage(int32_t page_id, const std::u16string& value) {
  browser::AutofillDriver* driver = MainFrameDriver(page_id);
  return driver && driver->AcceptDataListSuggestion(value);
}

}  // namespace

void AddFormControls(binding::ModuleExports& members) {
  members.SetMethod("focusPageElement", &FocusPageElement)
      .SetMethod("clickPageElement", &ClickPageElement)
      .SetMethod("typeIntoPageElement", &TypeIntoPageElement)
      .SetMethod("pressKeyInPageElement", &PressKeyInPageElement)
      .SetMethod("openDataListChooserOfPageElement", &OpenDataListChooserOfPageElement)
      .SetMethod("setPageElementBounds", &SetPageElementBounds)
      .SetMethod("suggestionPopupOfPage", &SuggestionPopupOfPage)
      .SetMethod("acceptSuggestionInPage", &AcceptSuggestionInPage);
}

}  // namespace test_controls
