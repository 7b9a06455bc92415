#pragma once

// Controls over engine pages in real renderer children, each page with the engine's log of what it tells
// its observers and its delegate (engine/content/test/page_event_log.h):
//
//   const id = controls.createPage();
//   controls.loadPage(id, 'file:///app/index.html');          // false when no load started
//   const lines = await controls.waitForPageLog(id, 'DidStopLoading');   // the log so far
//   const { failed, value } = await controls.evalInPage(id, 'document.URL', false);  // true: the first iframe
//   controls.setPageDialogAnswer(id, true, 'typed');   // how the page's dialogs are answered from now on
//   controls.pageRendererPid(id);    // 0 while no renderer runs the page
//   controls.killPageRenderer(id);   // ends the renderer with exit code 2
//   controls.closePage(id);
//
// The page's renderer itself, through its test control (engine/content/common/test/renderer_test_control.h):
//
//   await controls.evalInRenderer(id, routingId, world, 'document.URL');  // 0: the main frame; rejects on a throw
//   const { frames, worldSettings, log } = await controls.dumpRenderer(id);
//   controls.pageFrameRoutingIds(id);                 // the main process's frames, pre-order
//   controls.crashPageRenderer(id);                   // the renderer ends as by a crash
//   controls.forgeRendererNotice(id, 'DidFinishLoad', routingId, '');   // sent as it stands
//
// waitForPageLog looks from just after the line an earlier wait found.

#include "src/binding/module_exports.h"

namespace test_controls {

void AddPageControls(binding::ModuleExports& members);

}  // namespace test_controls
