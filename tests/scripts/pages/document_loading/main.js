// Engine pages in real renderer children of the executable: a document from the application folder with an
// iframe and a src script, and a data: URL. Each renderer commits and parses its documents, runs their scripts,
// and reports back in the page's sequence; its console calls reach the page's console hook; a renderer killed
// is reported gone, and the next load starts a new one.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, testControls: controls } = require('kestrane');
const check = require('../../browser_road/support/check')('document_loading');

const kKilled = 2;  // the termination status of a renderer ended by force

async function evaluate(id, code, inChild = false) {
  const { failed, value } = await controls.evalInPage(id, code, inChild);
  return failed ? 'failed' : value;
}

async function main() {
  await app.whenReady();
  const id = controls.createPage();
  check.expect(controls.pageRendererPid(id) === 0, 'a renderer before the first load');
  const url = pathToFileURL(path.join(__dirname, 'index.html')).href;
  check.expect(controls.loadPage(id, url), 'the load did not start');
  const lines = await controls.waitForPageLog(id, 'DidStopLoading');
  check.expectSteps(lines, [
    'DidStartLoading', 'DidStartNavigation main index.html', 'RenderFrameCreated main',
    'RenderFrameHostChanged old main', 'ReadyToCommitNavigation main index.html', 'NavigationEntryCommitted',
    'DidFinishNavigation main index.html committed=1 error=0', 'Console main 3 x 1 index.html',
    'RenderFrameCreated child', 'DidStartNavigation child inner.html', 'ReadyToCommitNavigation child inner.html',
    'Console main 1 src T 1 s.js', 'TitleWasSet', 'DOMContentLoaded main',
    'DidFinishNavigation child inner.html committed=1 error=0', 'DOMContentLoaded child', 'DidFinishLoad child',
    'DidFinishLoad main', 'DidStopLoading',
  ]);
  check.expect(await evaluate(id, 'document.URL') === url, 'document.URL of the main frame');
  check.expect(await evaluate(id, 'document.URL', true) === pathToFileURL(path.join(__dirname, 'inner.html')).href,
               'document.URL of the iframe');
  check.expect(await evaluate(id, 'frameElement === null') === true, 'frameElement of the top frame');
  check.expect(await evaluate(id, 'frameElement.tagName', true) === 'IFRAME', 'frameElement of the iframe');
  check.expect(await evaluate(id, '1+1') === 2, '1+1');
  check.expect(await evaluate(id, 'throw new Error("no")') === 'failed', 'a throw');

  const pid = controls.pageRendererPid(id);
  check.expect(pid > 0 && pid !== process.pid, `renderer pid ${pid}`);
  check.expect(controls.killPageRenderer(id), 'the renderer was not ended');
  await controls.waitForPageLog(id, `PrimaryMainFrameRenderProcessGone ${kKilled}`);
  check.expect(await evaluate(id, '1+1') === 'failed', 'a script in a page without a renderer');
  check.expect(controls.loadPage(id, url), 'the reload did not start');
  await controls.waitForPageLog(id, 'DidStopLoading');
  const newPid = controls.pageRendererPid(id);
  check.expect(newPid > 0 && newPid !== pid, `the reload's renderer ${newPid}, the killed one ${pid}`);

  const data = controls.createPage();
  controls.loadPage(data, 'data:text/html,<p id=a>x</p><script>console.log(document.getElementById("a").textContent)</script>');
  const dataLines = await controls.waitForPageLog(data, 'DidStopLoading');
  check.expect(dataLines.some((line) => line.startsWith('Console main 1 x 1 data:')), JSON.stringify(dataLines));
  check.expect(await evaluate(data, 'document.URL') === dataLines[1].slice('DidStartNavigation main '.length),
               'document.URL of the data: page');
  controls.closePage(data);
  controls.closePage(id);
  check.pass();
}

main().catch((error) => check.fail(error.stack));
