// Windows a page's script opens: the window-open request, the question before the page is made and the new
// page, each once per window.open; a prevented question gives the script null and no page; a prevented new
// page goes again; the next-child preferences serve one window only; the new page loads. A page whose
// preferences block windows opens none, and no request is told.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_new_windows');

const fileUrl = (name) => pathToFileURL(path.join(__dirname, name)).href;

function blockedWindows() {
  return new Promise((resolve) => {
    const page = check.keep(new webContents.WebContents({ disablePopups: true }));
    const requests = [];
    for (const name of ['window-open', 'will-create-new-window', 'did-create-window']) {
      page.on(name, () => requests.push(name));
    }
    page.on('show-dialog', (event, details, answer) => {
      answer(true, '');
      check.expect(details.messageText === 'null null null null', `window.open gave ${details.messageText}`);
      check.expectSteps(requests, []);
      page.destroy();
      resolve();
    });
    page._loadURL(fileUrl('opener.html'), {});
  });
}

app.whenReady().then(() => {
  const opener = check.keep(new webContents.WebContents({}));
  const childUrl = fileUrl('child.html');
  const seen = [];
  const created = [];
  let questions = 0;
  let goneId = 0;
  opener.on('window-open', (event, url, frameName, disposition, features) => {
    seen.push(`window-open ${url === childUrl} ${frameName} ${disposition} ${features}`);
  });
  opener.on('will-create-new-window', (event, url, frameName, features, disposition) => {
    questions += 1;
    seen.push(`will-create-new-window ${frameName} ${features} ${disposition}`);
    if (questions === 2) event.preventDefault();
  });
  opener.on('did-create-window', (event, page, disposition, userGesture, x, y, width, height, url, frameName,
                                  referrer, features) => {
    seen.push(`did-create-window ${frameName} ${disposition} ${userGesture} ${width}x${height} ${url === childUrl}`);
    created.push(check.keep(page));
    if (created.length === 2) {
      goneId = page.id;
      page.on('will-destroy', () => seen.push(`will-destroy ${frameName}`));
      page.on('destroyed', () => seen.push(`destroyed ${frameName}`));
      event.preventDefault();
    }
  });
  // The first new page takes these; every later one has the defaults.
  opener._setNextChildWebPreferences({ experimentalFeatures: true });

  opener.on('show-dialog', (event, details, answer) => {
    answer(true, '');
    const first = created[0];
    const loaded = new Promise((resolve) => {
      if (!first.isLoading() && first.getURL() === childUrl) return resolve();
      first.once('did-stop-loading', resolve);
    });
    const gone = new Promise((resolve) => {
      if (created[1].isPageDestroyed()) return resolve();
      created[1].once('destroyed', resolve);
    });
    Promise.all([loaded, gone]).then(() => {
      check.expect(details.messageText === 'window null window window', `window.open gave ${details.messageText}`);
      const request = (n) => `window-open true kid${n} new-window width=300,height=200`;
      const question = (n) => `will-create-new-window kid${n} width=300,height=200 new-window`;
      const page = (n) => `did-create-window kid${n} new-window false 300x200 true`;
      check.expectSteps(seen, [
        request(1), question(1), page(1),
        request(2), question(2),
        // The prevented page goes from a task posted before the script's next request arrives.
        request(3), question(3), page(3), 'will-destroy kid3', 'destroyed kid3',
        request(4), question(4), page(4),
      ]);
      check.expect(created.length === 3, `${created.length} pages made`);
      check.expect(first.getType() === 'window' && first.getTitle() === 'Child', `the first page: ${first.getTitle()}`);
      check.expect(first.getLastWebPreferences().experimentalFeatures === true,
                   'the first page did not take the next-child preferences');
      check.expect(created[2].getLastWebPreferences().experimentalFeatures === false,
                   'a later page took the next-child preferences too');
      const ids = webContents.getAllWebContents().map((each) => each.id);
      check.expect(!ids.includes(goneId) && ids.includes(first.id) && webContents.fromId(goneId) === undefined,
                   `pages listed: ${ids}`);
      return blockedWindows();
    }).then(() => check.pass()).catch((error) => check.fail(error.stack));
  });
  opener._loadURL(fileUrl('opener.html'), {});
});
