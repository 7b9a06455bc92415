// Loads that fail and a renderer's end, through the executable with real renderer children.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_loading');

const fileUrl = (name) => pathToFileURL(path.join(__dirname, name)).href;

function loadAndWait(page, url) {
  return new Promise((resolve) => {
    page.once('did-stop-loading', resolve);
    page._loadURL(url, {});
  });
}

function record(page, names) {
  const seen = [];
  for (const name of names) page.on(name, (event, ...values) => seen.push([name, ...values].join(' ')));
  return seen;
}

async function missingFile() {
  const page = check.keep(new webContents.WebContents({}));
  const seen = record(page, ['did-fail-provisional-load', 'did-fail-load', 'did-stop-loading']);
  const warnings = [];
  const onWarning = (warning) => warnings.push(`${warning.name}: ${warning.message}`);
  process.on('warning', onWarning);
  const url = fileUrl('missing.html');
  await loadAndWait(page, url);
  await new Promise((resolve) => setImmediate(resolve));
  process.off('warning', onWarning);
  const pid = page.getProcessId();
  check.expectSteps(seen, [
    `did-fail-provisional-load -6 ERR_FILE_NOT_FOUND ${url} true ${pid} 1`,
    `did-fail-load -6 ERR_FILE_NOT_FOUND ${url} true ${pid} 1`,
    'did-stop-loading',
  ]);
  check.expectSteps(warnings, [`kestrane: Failed to load URL: ${url} with error: ERR_FILE_NOT_FOUND`]);

  seen.length = 0;
  page.setUserAgent('kept');
  page._loadURL('not a url', { userAgent: 'changed' });
  page._loadURL(`data:,${'x'.repeat(2 * 1024 * 1024 - 5)}`, {});
  check.expect(seen.length === 2 && seen.every((line) => line.startsWith('did-fail-load -300 ERR_INVALID_URL ')),
               `refused loads: ${seen.map((line) => line.slice(0, 60)).join(' | ')}`);
  check.expect(page.getUserAgent() === 'kept', `user agent ${page.getUserAgent()}`);
  page.destroy();
}

async function rendererKilled() {
  const page = check.keep(new webContents.WebContents({}));
  await loadAndWait(page, fileUrl('page1.html'));
  const pid = page.getOSProcessId();
  const gone = new Promise((resolve) => page.once('render-process-gone', (event, details) => resolve(details)));
  process.kill(pid, 'SIGKILL');
  const details = await gone;
  check.expect(details.reason === 'killed' && typeof details.exitCode === 'number',
               `process gone ${JSON.stringify(details)}`);
  await new Promise((resolve) => {
    page.once('did-stop-loading', resolve);
    page.reload();
  });
  const next = page.getOSProcessId();
  check.expect(next > 0 && next !== pid, `renderer after the reload: ${next}, before ${pid}`);
  page.destroy();
}

// A reload asked for by the process-gone listener itself starts a new renderer and loads the page: the end of
// the old renderer's navigations comes before the notice, so it cannot take the listener's one with it.
async function reloadFromGoneListener() {
  const page = check.keep(new webContents.WebContents({}));
  await loadAndWait(page, fileUrl('page1.html'));
  const pid = page.getOSProcessId();
  const seen = [];
  for (const name of ['did-start-navigation', 'did-fail-load', 'did-finish-load', 'did-stop-loading']) {
    page.on(name, () => seen.push(name));
  }
  const stopped = new Promise((resolve) => {
    page.once('render-process-gone', () => {
      seen.push('render-process-gone');
      page.once('did-stop-loading', resolve);
      page.reload();
    });
  });
  process.kill(pid, 'SIGKILL');
  await stopped;
  check.expectSteps(seen, ['render-process-gone', 'did-start-navigation', 'did-finish-load', 'did-stop-loading']);
  const next = page.getOSProcessId();
  check.expect(next > 0 && next !== pid, `renderer after the listener's reload: ${next}, before ${pid}`);
  page.destroy();
}

app.whenReady().then(async () => {
  try {
    await rendererKilled();
    await reloadFromGoneListener();
    await missingFile();
    check.pass();
  } catch (error) {
    check.fail(error.stack);
  }
});
