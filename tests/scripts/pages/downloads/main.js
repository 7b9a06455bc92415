// A page's download requests reach its profile's download manager with the main frame, the traffic
// annotation and the headers in the byte order of their names; headers that are no object of texts throw.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, testControls: controls } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_downloads');

const kUrl = 'https://downloads.example/file.zip';

app.whenReady().then(async () => {
  try {
    const page = check.keep(new webContents.WebContents({}));
    await new Promise((resolve) => {
      page.once('did-stop-loading', resolve);
      page._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
    });
    const frame = { processId: page.getProcessId(), routingId: page.mainFrame.frameRoutingId };
    const cases = [
      { options: [{ headers: { b: '2', a: '1', B: '3' } }], headers: [['B', '3'], ['a', '1'], ['b', '2']] },
      { options: [], headers: [] },
      { options: ['not options'], headers: [] },
      { options: [{ other: { a: '1' } }], headers: [] },
    ];
    for (const { options, headers } of cases) {
      page.downloadURL(kUrl, ...options);
      const requests = controls.pageDownloadRequests(page);
      const last = requests[requests.length - 1];
      const { url, annotation, processId, routingId, headers: sent } = last;
      check.expect(JSON.stringify([url, annotation, processId, routingId, sent]) ===
                       JSON.stringify([kUrl, 77012883, frame.processId, frame.routingId, headers]),
                   `downloadURL(${JSON.stringify(options)}): ${JSON.stringify(last)}`);
    }
    const before = controls.pageDownloadRequests(page).length;
    for (const headers of [5, { a: 1 }, 'a: 1']) {
      let thrown = null;
      try {
        page.downloadURL(kUrl, { headers });
      } catch (error) {
        thrown = error;
      }
      check.expect(thrown && thrown.message === 'Invalid value for headers - must be an object',
                   `headers ${JSON.stringify(headers)}: ${thrown}`);
    }
    check.expect(controls.pageDownloadRequests(page).length === before, 'a refused download was asked for');
    page.destroy();
    check.pass();
  } catch (error) {
    check.fail(error.stack);
  }
});
