// The script-integrated client: the frame environment's process object has the three frame properties and type
// "renderer" and hears loaded, document start and document end; the engine's globals are kept under their kept names; a second document gets a new environment
// whose timer fires; a sub-frame of a page that does not allow the runtime in sub-frames gets none, one of a page
// that does gets its own; context ids count from 1. Without context isolation the environment keeps the process
// object the page's world no longer shows.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, ipcMain } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_integrated_client');

const fileUrl = (name) => pathToFileURL(path.join(__dirname, name)).href;

app.whenReady().then(async () => {
  const page = check.keep(new webContents.WebContents({ preload: path.join(__dirname, 'preload.js'), sandbox: false }));
  const reports = [];
  ipcMain.on('environment', (event, report) => reports.push(report));
  await new Promise((resolve) => {
    page.once('did-finish-load', resolve);
    page._loadURL(fileUrl('index.html'), {});
  });
  const second = new Promise((resolve) => {
    const onReport = () => {
      if (reports.length < 2) return;
      ipcMain.removeListener('environment', onReport);
      resolve();
    };
    ipcMain.on('environment', onReport);
  });
  page._loadURL(fileUrl('second.html'), {});
  // A sub-frame's report would have come before: the frames of one renderer share its channel, in order.
  await second;

  check.expect(reports.length === 2, `reports ${JSON.stringify(reports)}`);
  const [first, next] = reports;
  check.expect(first.url === fileUrl('index.html') && next.url === fileUrl('second.html'), 'a report of a sub-frame');
  for (const report of reports) {
    check.expect(report.type === 'renderer' && report.isMainFrame === true && report.contextIsolated === true,
                 JSON.stringify(report));
    check.expect(report.readOnly, 'the context id can be changed');
    for (const [name, present, same] of report.kept) check.expect(present && same, `${name} was not kept`);
    check.expect(report.events.join() === 'loaded,document-start,document-end', `events ${report.events}`);
  }
  check.expect(/-1$/.test(first.contextId), `the first context id is ${first.contextId}`);
  check.expect(first.contextId !== next.contextId, `both documents have the context id ${first.contextId}`);
  page.destroy();

  const withSubFrames = new webContents.WebContents({
    preload: path.join(__dirname, 'preload.js'),
    sandbox: false,
    nodeIntegrationInSubFrames: true,
  });
  const frames = await new Promise((resolve) => {
    const seen = [];
    ipcMain.on('environment', (event, report) => {
      seen.push(report);
      if (seen.length === 2) resolve(seen);
    });
    withSubFrames._loadURL(fileUrl('index.html'), {});
  });
  const byUrl = Object.fromEntries(frames.map((report) => [report.url, report]));
  check.expect(byUrl[fileUrl('index.html')]?.isMainFrame === true, `top frame ${JSON.stringify(frames)}`);
  check.expect(byUrl[fileUrl('child.html')]?.isMainFrame === false, `sub-frame ${JSON.stringify(frames)}`);
  withSubFrames.destroy();

  // Without context isolation the runtime shares the page's world, whose process global the init script takes
  // away: the environment keeps its own, hears its events and is released with its document.
  const shared = check.keep(new webContents.WebContents({
    preload: path.join(__dirname, 'preload.js'),
    sandbox: false,
    contextIsolation: false,
  }));
  const sharedReports = [];
  const bothShared = new Promise((resolve) => {
    ipcMain.removeAllListeners('environment');
    ipcMain.on('environment', (event, report) => {
      sharedReports.push(report);
      if (sharedReports.length === 1) shared._loadURL(fileUrl('second.html'), {});
      if (sharedReports.length === 2) resolve();
    });
  });
  shared._loadURL(fileUrl('index.html'), {});
  await bothShared;
  for (const report of sharedReports) {
    check.expect(report.contextIsolated === false && report.events.join() === 'loaded,document-start,document-end',
                 `without isolation: ${JSON.stringify(report)}`);
  }
  const pageSees = await shared.mainFrame.runScript('typeof process');
  check.expect(pageSees === 'undefined', `without isolation the page sees a process of type ${pageSees}`);
  shared.destroy();
  check.pass();
});
