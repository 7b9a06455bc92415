#pragma once

// Test controls of data-list suggestions (docs/api.md, "Test builds"): a user's focus, clicks, typing, keys and
// the data-list chooser on an element (by its id) of a page's main frame, given to the page's renderer as the engine's
// input; the bounds the element has without layout; what the main process's suggestion popup of that frame was asked to
// show; the user's pick in it.
//
//   await controls.clickPageElement(page.id, 'fruit');         // true once the renderer has handled it
//   await controls.typeIntoPageElement(page.id, 'fruit', 'ap');
//   await controls.pressKeyInPageElement(page.id, 'fruit', 40);
//   await controls.openDataListChooserOfPageElement(page.id, 'fruit');   // the indicator beside the input
//   await controls.setPageElementBounds(page.id, 'fruit', 10, 20, 100, -5);
//   controls.suggestionPopupOfPage(page.id);   // {shown, events: [{shown, bounds, values, labels}]} or null
//   controls.acceptSuggestionInPage(page.id, 'apple');   // false without a popup driver or a live frame

#include "src/binding/module_exports.h"

namespace test_controls {

void AddFormControls(binding::ModuleExports& members);

}  // namespace test_controls
