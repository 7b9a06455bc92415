#pragma once

// Test controls of spell checking (docs/api.md, "Test builds"): the dictionary that answers renderers' spelling
// questions; the engine of a page's renderer asking a frame's text-check client about texts, one after the
// other; the renderer's dump, where the outcome is ("textChecks").
//
//   controls.useSpellingDictionary('/tmp/words');   // /tmp/words.aff and /tmp/words.dic, every language
//   await controls.requestPageTextCheck(page.id, 0, ['the teh', '123']);   // 0: the main frame
//   const { textChecks } = await controls.dumpPageRenderer(page);

#include "src/binding/module_exports.h"

namespace test_controls {

void AddSpellingControls(binding::ModuleExports& members);

}  // namespace test_controls
