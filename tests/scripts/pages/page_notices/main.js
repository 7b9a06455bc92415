// What the engine only reports about a page, from a real renderer: the page's console messages (a prevented
// one is not logged by the engine), the frames the renderer made, the first layout with content of the main
// frame, and the renderer's views gone when it ends.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_page_notices');

const pageUrl = pathToFileURL(path.join(__dirname, 'index.html')).href;
const kConsoleWarning = 2;

app.whenReady().then(async () => {
  const page = check.keep(new webContents.WebContents({}));
  const seen = [];
  page.on('console-message', (event, level, message, line, source) => {
    seen.push('console-message');
    check.expect(level === kConsoleWarning && message === 'warned by the page' && line === 1 && source === pageUrl,
                 `console-message ${JSON.stringify([level, message, line, source])}`);
    event.preventDefault();
  });
  const frames = [];
  page.on('frame-created', (event, details) => {
    seen.push('frame-created');
    frames.push(details.frame);
  });
  page.on('ready-to-show', () => seen.push('ready-to-show'));
  await new Promise((resolve) => {
    page.once('did-stop-loading', resolve);
    page._loadURL(pageUrl, {});
  });
  check.expect(seen.filter((name) => name === 'ready-to-show').length === 1, `ready-to-show: ${seen.join(', ')}`);
  check.expect(seen.includes('console-message'), `no console message: ${seen.join(', ')}`);
  const urls = frames.map((frame) => frame && frame.documentUrl);
  check.expect(JSON.stringify(urls) === JSON.stringify([pageUrl, new URL('child.html', pageUrl).href]),
               `frame-created gave the frames of ${JSON.stringify(urls)}`);
  check.expect(frames.length === 2 && frames[1].parentFrame === frames[0], 'the iframe is the main frame\'s child');

  const pid = page.getProcessId();
  const ends = [];
  page.on('render-view-deleted', (event, processId) => ends.push(['render-view-deleted', processId]));
  page.on('current-render-view-deleted', (event, processId) => ends.push(['current-render-view-deleted', processId]));
  await new Promise((resolve) => {
    page.once('render-process-gone', () => {
      ends.push(['render-process-gone']);
      resolve();
    });
    page.forcefullyCrashRenderer();
  });
  const expected = [['render-view-deleted', pid], ['current-render-view-deleted', pid], ['render-process-gone']];
  check.expect(JSON.stringify(ends) === JSON.stringify(expected), `ends ${JSON.stringify(ends)}`);
  page.destroy();
  check.pass();
});
