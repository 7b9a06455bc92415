// The pages of this application use the network of pages: a src script, an image's natural size, fetch and
// XMLHttpRequest of a JSON file of the application (index.html); with PAGE_NETWORK_FAILURES set, a page whose
// loads fail (failures.html: a missing script and file, an image that does not decode, a style sheet with an
// import) and a data: page refused a local file. Every console message of the pages is printed with its
// level, for the run script to compare.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents } = require('kestrane');

const kept = [];

function load(page, url, last) {
  return new Promise((resolve) => {
    page.on('console-message', (event, level, message) => {
      console.log(`${level} ${message}`);
      if (message === last) resolve();
    });
    page._loadURL(url, {});
  });
}

app.whenReady().then(async () => {
  const page = new webContents.WebContents({});
  kept.push(page);
  await load(page, pathToFileURL(path.join(__dirname, 'index.html')).href, 'page: done');
  if (!process.env.PAGE_NETWORK_FAILURES) {
    app.quit();
    return;
  }
  const failing = new webContents.WebContents({});
  kept.push(failing);
  await load(failing, pathToFileURL(path.join(__dirname, 'failures.html')).href, 'page: load complete');
  const refused = new webContents.WebContents({});
  kept.push(refused);
  await load(refused, 'data:text/html,<script>fetch("file:///etc/hostname").then(() => console.log("read"), ' +
                          '(error) => console.log(error.name + ": " + error.message))</script>',
             'TypeError: Failed to fetch');
  app.quit();
});
