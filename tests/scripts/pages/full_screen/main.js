// What a page's document asks of the main process beyond loading, through a real renderer: full screen (the
// page's events, its owner window's state, a window that already was full screen, the preference that keeps
// the window out of it, Escape, a refusal, the window leaving it from outside), the pointer and keyboard locks
// and the media devices, each granted and refused, and sharing, which the page refuses.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_full_screen');

const url = pathToFileURL(path.join(__dirname, 'requests.html')).href;

// The page's alerts in order, and what the main process heard meanwhile.
function recorder(win) {
  const page = win.webContents;
  const log = [];
  const waiting = [];
  page.on('show-dialog', (event, details, answer) => {
    answer(true, '');
    log.push(details.messageText);
    for (const wait of waiting.splice(0)) wait();
  });
  for (const name of ['enter-html-full-screen', 'leave-html-full-screen']) page.on(name, () => log.push(name));
  win.on('enter-full-screen', () => log.push('window enter'));
  win.on('leave-full-screen', () => log.push('window leave'));
  // Presses the keys (a function is called instead) and waits for the page's answer `until`; the log of what
  // came meanwhile.
  return async (keys, until) => {
    log.length = 0;
    for (const key of [].concat(keys)) {
      if (typeof key === 'function') key();
      else page.sendInputEvent({ type: 'keyDown', keyCode: key });
    }
    while (!log.includes(until)) await new Promise((resolve) => waiting.push(resolve));
    return log.slice();
  };
}

async function load(webPreferences) {
  const win = new BrowserWindow({ show: false, webPreferences });
  const stopped = new Promise((resolve) => win.webContents.once('did-stop-loading', resolve));
  win.webContents._loadURL(url, {});
  await stopped;
  return win;
}

async function fullScreen() {
  const win = await load({});
  const press = recorder(win);
  check.expectSteps(await press('f', 'fullscreen true'),
                    ['window enter', 'enter-html-full-screen', 'fullscreen true']);
  check.expect(win.isFullScreen(), 'the window is not full screen');
  // Asking again while full screen changes nothing.
  check.expectSteps(await press(['f', 'w'], 'ping'), ['ping']);
  check.expectSteps(await press('x', 'fullscreen false'),
                    ['window leave', 'leave-html-full-screen', 'fullscreen false']);
  check.expect(!win.isFullScreen(), 'the window stayed full screen');

  // A window full screen of its own stays so when the document leaves.
  win.setFullScreen(true);
  check.expectSteps(await press('f', 'fullscreen true'), ['enter-html-full-screen', 'fullscreen true']);
  check.expectSteps(await press('x', 'fullscreen false'), ['leave-html-full-screen', 'fullscreen false']);
  check.expect(win.isFullScreen(), 'leaving the document\'s full screen ended the window\'s');
  win.setFullScreen(false);

  // Escape ends the document's full screen, and goes no further.
  let escapes = 0;
  win.webContents.on('before-input-event', (event, input) => { if (input.key === 'Escape') escapes += 1; });
  await press('f', 'fullscreen true');
  check.expectSteps(await press('Escape', 'fullscreen false'),
                    ['window leave', 'leave-html-full-screen', 'fullscreen false']);
  check.expect(escapes === 0, 'the page heard the Escape that ended its full screen');

  // The window leaves full screen from outside the page (a script here): the document leaves it too, and can
  // enter it again; so too when the window was full screen before the document.
  const leaveWindow = () => win.setFullScreen(false);
  for (const windowFirst of [false, true]) {
    if (windowFirst) win.setFullScreen(true);
    await press('f', 'fullscreen true');
    check.expectSteps(await press(leaveWindow, 'fullscreen false'),
                      ['window leave', 'leave-html-full-screen', 'fullscreen false']);
    check.expect(!win.isFullScreen(), 'the window stayed full screen');
    check.expectSteps(await press('f', 'fullscreen true'),
                      ['window enter', 'enter-html-full-screen', 'fullscreen true']);
    check.expectSteps(await press('x', 'fullscreen false'),
                      ['window leave', 'leave-html-full-screen', 'fullscreen false']);
  }

  testControls.refusePagePermission('fullscreen', true);
  const refused = await press(['f', 'w'], 'ping');
  testControls.refusePagePermission('fullscreen', false);
  check.expectSteps(refused, ['ping']);
  check.expect(!win.isFullScreen(), 'a refused request made the window full screen');
  win.destroy();

  // The preference that keeps the window as it is: the document alone is full screen.
  const kept = await load({ disableHtmlFullscreenWindowResize: true });
  const pressKept = recorder(kept);
  check.expectSteps(await pressKept('f', 'fullscreen true'), ['enter-html-full-screen', 'fullscreen true']);
  check.expect(!kept.isFullScreen(), 'the preference did not keep the window out of full screen');
  check.expectSteps(await pressKept('x', 'fullscreen false'), ['leave-html-full-screen', 'fullscreen false']);
  kept.destroy();
}

async function locksAndMedia() {
  const win = await load({});
  const press = recorder(win);
  const cases = [
    // [key, refused kind or null, the page's answer]
    ['p', null, 'pointer granted'],
    ['u', null, 'pointer unlocked'],
    ['p', 'pointerLock', 'pointer NotAllowedError'],
    ['k', null, 'keyboard granted'],
    ['k', 'keyboardLock', 'keyboard NotAllowedError'],
    ['m', null, 'media audio:Default microphone,video:Default camera'],
    ['m', 'video', 'media NotAllowedError'],
    ['v', 'audio', 'video video'],
    ['v', 'video', 'video NotAllowedError'],
    // The page shares nothing: the document hears the refusal (and an offer of nothing is its own error).
    ['s', null, 'share NotAllowedError'],
    ['n', null, 'share TypeError'],
  ];
  for (const [key, refused, answer] of cases) {
    if (refused) testControls.refusePagePermission(refused, true);
    const seen = await press(key, answer);
    if (refused) testControls.refusePagePermission(refused, false);
    check.expect(seen.length === 1, `${key} with ${refused} refused: ${JSON.stringify(seen)}`);
  }
  win.destroy();
}

// A listener may destroy the page in either full-screen event; nothing of the page is heard afterwards. A
// request whose answer comes after the page went is dropped.
async function destroyedMeanwhile() {
  const names = ['enter-html-full-screen', 'leave-html-full-screen', 'show-dialog'];
  // [key, event whose listener destroys the page, how the full screen is left: by the document or the window]
  const cases = [['f', names[0]], ['f', names[1], 'document'], ['f', names[1], 'window'], ['f', null], ['p', null]];
  for (const [trigger, destroyIn, leaver] of cases) {
    const win = await load({});
    const page = win.webContents;
    const heard = [];
    let destroyed = false;
    for (const name of names) page.on(name, () => { if (destroyed) heard.push(name); });
    const gone = new Promise((resolve) => page.once('destroyed', () => {
      destroyed = true;
      setTimeout(resolve, 100);
    }));
    if (destroyIn) page.once(destroyIn, () => page.destroy());
    if (leaver === 'document') page.once(names[0], () => page.sendInputEvent({ type: 'keyDown', keyCode: 'x' }));
    if (leaver === 'window') page.once(names[0], () => setImmediate(() => win.setFullScreen(false)));
    page.sendInputEvent({ type: 'keyDown', keyCode: trigger });
    if (!destroyIn) page.destroy();
    await gone;
    check.expect(heard.length === 0, `destroyed in ${destroyIn || trigger} (${leaver}), then heard ${heard}`);
    if (!win.isDestroyed()) win.destroy();
  }
}

app.whenReady().then(async () => {
  try {
    await fullScreen();
    await locksAndMedia();
    await destroyedMeanwhile();
    check.pass();
  } catch (error) {
    check.fail(error.stack);
  }
});
