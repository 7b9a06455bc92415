// A page's renderer read and driven through the test-only module: evaluation in a frame and a world, the
// renderer's dump, iframes that a script adds and removes, a forged notice and a crash.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, testControls: controls } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_controls');

const kKilled = 2;
const kCrashed = 3;

async function rejection(promise) {
  try {
    await promise;
  } catch (error) {
    return error.message;
  }
  return 'no rejection';
}

async function loaded(file) {
  const id = controls.createPage();
  check.expect(controls.loadPage(id, pathToFileURL(path.join(__dirname, file)).href), `the load of ${file}`);
  await controls.waitForPageLog(id, 'DidStopLoading');
  return id;
}

async function main() {
  await app.whenReady();
  const id = await loaded('index.html');
  check.expect(await controls.evalInRenderer(id, 0, 0, 'window.ready && document.title') === 'R', 'main world');
  check.expect(await controls.evalInRenderer(id, 0, 999, 'typeof window.ready') === 'undefined',
               'an isolated world has a window of its own');
  check.expect(await rejection(controls.evalInRenderer(id, 0, 0, 'throw new RangeError("r")')) === 'RangeError: r',
               'a throw rejects with its text');
  const awaited = await controls.evalInRenderer(id, 0, 0, 'Promise.resolve({a: 1})');
  check.expect(awaited.a === 1, `an awaited promise ${JSON.stringify(awaited)}`);

  const dump = await controls.dumpRenderer(id);
  check.expect(dump.frames.length === 1, JSON.stringify(dump.frames));
  const [main] = controls.pageFrameRoutingIds(id);
  check.expect(dump.frames[0].routingId === main, 'the dump names the main process\'s frame');
  check.expect(JSON.stringify(dump.frames[0].worlds) === '[0,999]', `worlds ${JSON.stringify(dump.frames[0].worlds)}`);
  const notices = dump.log.filter((line) => line.world !== undefined).map((line) => `${line.notice} ${line.world}`);
  check.expectSteps(notices, ['DidCreateScriptContext 0', 'DidInstallConditionalFeatures 0',
                              'DidCreateScriptContext 999', 'DidInstallConditionalFeatures 999']);

  // An iframe added, then removed, by a script of the page.
  await controls.evalInRenderer(id, 0, 0,
                                "window.f = document.createElement('iframe'); f.setAttribute('src', 'inner.html'); " +
                                'document.body.appendChild(f); 0');
  await controls.waitForPageLog(id, 'DidFinishLoad child');
  const frames = controls.pageFrameRoutingIds(id);
  check.expect(frames.length === 2, `frames after the append ${JSON.stringify(frames)}`);
  check.expect(await controls.evalInRenderer(id, frames[1], 0, 'window.inner') === true, 'the iframe ran its script');
  await controls.evalInRenderer(id, 0, 0, 'f.remove()');
  const lines = await controls.waitForPageLog(id, 'FrameDeleted');
  check.expectSteps(lines.slice(-2), ['RenderFrameDeleted child', 'FrameDeleted']);
  check.expect(controls.pageFrameRoutingIds(id).length === 1, 'the main process deleted the frame');
  const tail = (await controls.dumpRenderer(id)).log.slice(-2).map((line) => `${line.frame} ${line.notice}`);
  check.expectSteps(tail, [`${frames[1]} WillReleaseScriptContext`, `${frames[1]} OnFrameDestroyed`]);

  // A renderer that names a frame it does not have is ended; another page goes on.
  const other = await loaded('index.html');
  check.expect(controls.forgeRendererNotice(other, 'DidFinishLoad', 77, ''), 'the notice was not sent');
  await controls.waitForPageLog(other, `PrimaryMainFrameRenderProcessGone ${kKilled}`);
  check.expect(await controls.evalInRenderer(id, 0, 0, '6 * 7') === 42, 'the first page goes on');
  check.expect(await rejection(controls.dumpRenderer(other)) === 'The renderer did not answer', 'no renderer answers');

  check.expect(controls.crashPageRenderer(id), 'the renderer was not asked to crash');
  await controls.waitForPageLog(id, `PrimaryMainFrameRenderProcessGone ${kCrashed}`);
  check.expect(!controls.crashPageRenderer(id), 'a crashed renderer crashes once');
  controls.closePage(other);
  controls.closePage(id);
  check.pass();
}

main().catch((error) => check.fail(error.stack));
