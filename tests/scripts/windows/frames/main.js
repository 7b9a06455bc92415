// The frames of a window's page as their handles, in a real renderer child: one handle per frame, found again
// through the page and the module's lookups, its members read from the engine's frame; script run in a frame;
// a handle whose renderer went throws the disposed-frame Error (its tree node id still answers) and follows
// its frame into the renderer a reload starts.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow, webContents, webFrameMain } = require('kestrane');
const check = require('../../browser_road/support/check')('windows_frames');

const kDisposed = 'The frame behind this handle has been disposed';

function errorOf(read) {
  try {
    read();
  } catch (error) {
    return error.message;
  }
  return 'nothing thrown';
}

function loaded(page) {
  return new Promise((resolve) => page.once('did-finish-load', resolve));
}

app.whenReady().then(async () => {
  check.expect(Object.keys(webFrameMain).join() === 'FrameHandle,getFrame,findFrame',
               `exports ${Object.keys(webFrameMain).join()}`);
  const win = new BrowserWindow({ show: false });
  const page = win.webContents;
  const url = pathToFileURL(path.join(__dirname, 'index.html')).href;
  const ready = [];
  const main = page.mainFrame;
  main.on('document-ready', () => ready.push('main'));
  page.on('dom-ready', () => ready.push('page'));
  const done = loaded(page);
  page._loadURL(url, {});
  await done;

  check.expect(ready[0] === 'main' && ready.includes('page') && ready.indexOf('main') < ready.indexOf('page'),
               `document-ready before the page's dom-ready: ${ready.join()}`);
  check.expect(page.mainFrame === main, 'the main frame has another handle after its load');
  check.expect(main instanceof webFrameMain.FrameHandle, 'the handle is not of the module\'s class');
  check.expect(main.documentUrl === url, `documentUrl ${main.documentUrl}`);
  check.expect(main.securityOrigin === 'file://', `securityOrigin ${main.securityOrigin}`);
  check.expect(main.pageVisibility === 'shown', `pageVisibility ${main.pageVisibility}`);
  check.expect(main.systemPid === page.getOSProcessId() && main.childProcessId === page.getProcessId(),
               `pids ${main.systemPid} ${main.childProcessId}`);
  check.expect(main.rootFrame === main && main.parentFrame === null, 'the main frame\'s root or parent');
  const children = main.childFrames;
  check.expect(children.length === 1, `${children.length} child frames`);
  const inner = children[0];
  check.expect(inner.name === 'inner' && inner.parentFrame === main && inner.rootFrame === main,
               `the iframe: ${inner.name}`);
  check.expect(inner.childFrames.length === 0, 'the iframe has children');
  const subtree = main.subtreeFrames;
  check.expect(subtree.length === 2 && subtree[0] === main && subtree[1] === inner, 'the subtree');
  check.expect(inner.subtreeFrames.length === 1 && inner.subtreeFrames[0] === inner, 'the iframe\'s subtree');
  check.expect(webFrameMain.getFrame(main.childProcessId, main.frameRoutingId) === main, 'getFrame');
  check.expect(webFrameMain.findFrame(inner.childProcessId, inner.frameRoutingId) === inner, 'findFrame');
  check.expect(webFrameMain.getFrame(main.childProcessId, 99999) === undefined &&
               webFrameMain.findFrame(main.childProcessId, 99999) === undefined, 'a frame the engine does not know');
  check.expect(webContents.fromFrame(inner) === page, 'fromFrame');
  check.expect(errorOf(() => webContents.fromFrame({})) !== 'nothing thrown', 'fromFrame took a plain object');

  check.expect(await main.runScript('document.title') === 'Frames', 'runScript in the main frame');
  check.expect(await inner.runScript('document.title') === 'Inner', 'runScript in the iframe');
  check.expect(await main.runScript('Promise.resolve(6 * 7)') === 42, 'runScript waits for a promise');
  const rejected = await main.runScript('throw new Error("no")').then(() => false, () => true);
  check.expect(rejected, 'a throwing script resolved');
  check.expect(errorOf(() => main.runScript('1', 'yes')) === 'The user-gesture argument must be a boolean',
               'a second argument that is not a boolean');
  check.expect(errorOf(() => main.sendMessage(false, 'channel', () => {})) === 'The message could not be cloned',
               'an uncloneable message');
  main.sendMessage(false, 'channel', { any: 'value' });
  main.postWithPorts('channel', 1, undefined);
  check.expect(errorOf(() => main.postWithPorts('channel', 1, null)) ===
               'The transfer list must be an array of message ports', 'a null transfer list');

  // The renderer goes: the handles are disposed, their tree node ids stay.
  const nodeId = main.treeNodeId;
  const oldProcess = main.childProcessId;
  const gone = new Promise((resolve) => page.once('render-process-gone', resolve));
  process.kill(page.getOSProcessId(), 'SIGKILL');
  await gone;
  check.expect(main.treeNodeId === nodeId, 'the tree node id changed');
  for (const read of [() => main.documentUrl, () => main.name, () => main.childFrames, () => main.refresh()]) {
    check.expect(errorOf(read) === kDisposed, `a disposed member: ${errorOf(read)}`);
  }
  const disposedRun = await main.runScript('1').then(() => 'resolved', (error) => error.message);
  check.expect(disposedRun === kDisposed, `runScript on a disposed frame: ${disposedRun}`);

  // A reload in a new renderer: the same handle follows its frame there. (Not from inside the renderer's end,
  // whose notices go on to abort the loads under way.)
  await new Promise((resolve) => setImmediate(resolve));
  const reloaded = loaded(page);
  page.reload();
  await reloaded;
  check.expect(page.mainFrame === main && main.treeNodeId === nodeId, 'the main frame changed its handle');
  check.expect(main.childProcessId !== oldProcess && main.documentUrl === url,
               `after the reload: ${main.childProcessId} ${main.documentUrl}`);
  check.expect(await main.runScript('document.title') === 'Frames', 'runScript after the reload');
  check.expect(main.refresh() === true, 'refresh of a live frame');
  check.pass();
});
