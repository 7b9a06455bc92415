// The plug-in decisions of a real renderer for the <embed> and <object> elements of a page: the built-in viewer
// is shown by an out-of-process container; with the page's plug-ins off every other type is refused but the
// exempt one, which the engine decides, as it decides every type with plug-ins on. An element without a type
// asks for nothing.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, testControls: controls } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_plugins');

const pageUrl = pathToFileURL(path.join(__dirname, 'page.html')).href;
const at = (name) => new URL(name, pageUrl).href;

const cases = [
  { plugins: false, decisions: ['external', 'refused', 'engine'] },
  { plugins: true, decisions: ['external', 'engine', 'engine'] },
];

app.whenReady().then(async () => {
  for (const { plugins, decisions } of cases) {
    for (const sandbox of [true, false]) {
      const label = `plugins ${plugins}, sandbox ${sandbox}`;
      const page = check.keep(new webContents.WebContents({ plugins, sandbox }));
      await new Promise((resolve) => {
        page.once('did-stop-loading', resolve);
        page._loadURL(pageUrl, {});
      });
      const { frames } = await controls.dumpPageRenderer(page);
      const { elements, containerManager, containers } = frames[0].plugins;
      const expected = [
        { decision: decisions[0], type: 'application/x-kestrane-pdf-view', url: at('report.pdf') },
        { decision: decisions[1], type: 'application/x-ordinary-plugin', url: at('movie.bin') },
        { decision: decisions[2], type: 'application/x-kestrane-inert', url: at('inert.bin') },
      ];
      // The dump's keys come sorted.
      check.expect(JSON.stringify(elements) === JSON.stringify(expected),
                   `${label}: ${JSON.stringify(elements)}, expected ${JSON.stringify(expected)}`);
      check.expect(containerManager === true, `${label}: no container manager`);
      const viewer = { background: 0xFF262626, mimeTypes: ['application/x-kestrane-pdf-view'], name: 'PDF Viewer',
                       path: 'kestrane-pdf-viewer' };
      check.expect(JSON.stringify(containers) === JSON.stringify([viewer]), `${label}: containers ${JSON.stringify(containers)}`);
      page.destroy();
    }
  }
  check.pass();
});
