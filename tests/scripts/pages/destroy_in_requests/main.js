// A listener may destroy its page in every request and notice of the page: an embedded web view's page goes
// at once, inside the event; nothing of the page is heard after its destroyed event, and the next page works.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_destroy_in_requests');

const url = pathToFileURL(path.join(__dirname, 'actions.html')).href;
const names = ['navigation-entry-committed', 'window-open', 'will-create-new-window', 'did-create-window',
               'before-input-event', 'input-event', 'show-dialog', 'found-in-page', 'close', 'will-prevent-unload',
               'did-stop-loading', 'destroyed'];

// How each event is brought about on a loaded page.
const triggers = {
  'window-open': (page) => page.sendInputEvent({ type: 'keyDown', keyCode: 'o' }),
  'will-create-new-window': (page) => page.sendInputEvent({ type: 'keyDown', keyCode: 'o' }),
  'did-create-window': (page) => page.sendInputEvent({ type: 'keyDown', keyCode: 'o' }),
  'before-input-event': (page) => page.sendInputEvent({ type: 'keyDown', keyCode: 'x' }),
  'input-event': (page) => page.sendInputEvent({ type: 'mouseWheel', x: 1, y: 1, deltaY: 5 }),
  'show-dialog': (page) => page.sendInputEvent({ type: 'keyDown', keyCode: 'a' }),
  'found-in-page': (page) => page.findInPage('find'),
  'close': (page) => page.sendInputEvent({ type: 'keyDown', keyCode: 'c' }),
  'will-prevent-unload': (page) => page.close(),
};

function destroyIn(eventName) {
  return new Promise((resolve) => {
    const page = check.keep(new webContents.WebContents({ type: 'webview' }));
    const heard = [];
    let destroyed = false;
    for (const name of names) {
      page.on(name, () => {
        if (destroyed) heard.push(name);
        if (name === 'destroyed') {
          destroyed = true;
          // Whatever was still queued for the page has run by then.
          setTimeout(() => resolve(heard), 50);
        }
      });
    }
    page.once(eventName, () => page.destroy());
    page.once('did-stop-loading', () => {
      if (triggers[eventName] && !destroyed) triggers[eventName](page);
    });
    page._loadURL(url, {});
  });
}

app.whenReady().then(async () => {
  try {
    for (const name of names.slice(0, -2)) {
      const heard = await destroyIn(name);
      check.expect(heard.length === 0, `destroyed in ${name}, then heard ${heard}`);
    }
    for (const page of webContents.getAllWebContents()) page.destroy();
    check.pass();
  } catch (error) {
    check.fail(error.stack);
  }
});
