// A frame's scripts reach localStorage and sessionStorage only when the renderer's origin policy allows it: a
// file page keeps its items, a data-URL frame inside it is refused, and so is a file frame whose top frame has an
// opaque origin, although its own origin has a host. In both renderer clients.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_storage_origin');

// Each storage is written and read back, or the refusal's name and message.
const kProbe = `['localStorage', 'sessionStorage'].map((name) => {
  try {
    window[name].setItem('kept', name);
    return window[name].getItem('kept');
  } catch (error) {
    return error.name + ': ' + error.message;
  }
}).join(' | ')`;
const kAllowed = 'localStorage | sessionStorage';
const kRefused = 'SecurityError: This document may not use localStorage | ' +
                 'SecurityError: This document may not use sessionStorage';

async function load(page, url) {
  await new Promise((resolve) => {
    page.once('did-finish-load', resolve);
    page._loadURL(url, {});
  });
  const [child] = page.mainFrame.childFrames;
  check.expect(child !== undefined, `${url} has no child frame`);
  return { top: await page.mainFrame.runScript(kProbe), child: child && await child.runScript(kProbe) };
}

app.whenReady().then(async () => {
  const childUrl = pathToFileURL(path.join(__dirname, 'child.html')).href;
  for (const sandbox of [true, false]) {
    const page = check.keep(new webContents.WebContents({ sandbox }));
    const fromFile = await load(page, pathToFileURL(path.join(__dirname, 'index.html')).href);
    check.expect(fromFile.top === kAllowed, `sandbox ${sandbox}, file page: ${fromFile.top}`);
    check.expect(fromFile.child === kRefused, `sandbox ${sandbox}, its data-URL frame: ${fromFile.child}`);

    const fromData = await load(page, `data:text/html,<p>opaque top<iframe src="${childUrl}"></iframe>`);
    check.expect(fromData.top === kRefused, `sandbox ${sandbox}, data-URL page: ${fromData.top}`);
    check.expect(fromData.child === kRefused, `sandbox ${sandbox}, its file frame: ${fromData.child}`);
    page.destroy();
  }
  check.pass();
});
