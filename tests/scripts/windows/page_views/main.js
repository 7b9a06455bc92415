// Web-contents views and their pages: a view makes its page or adopts one that no window shows; once a
// window shows a page, no other view or window may take it; a view whose page has gone has none.
'use strict';

const { app, BaseWindow, BrowserWindow, WebContentsView, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('windows_page_views');

const kOwned = 'Options.webContents is already attached to a window';

function errorOf(make) {
  try {
    make();
  } catch (error) {
    return `${error.name}: ${error.message}`;
  }
  return 'nothing thrown';
}

app.whenReady().then(() => {
  const made = new WebContentsView();
  check.expect(made.webContents instanceof webContents.WebContents, 'a view without options has no page');
  check.expect(made.webContents.getType() === 'window', `type ${made.webContents.getType()}`);

  // Adopted: the view shows the page handed to it, with the view's preferences merged into its own.
  const page = new webContents.WebContents({});
  const adopted = new WebContentsView({ webContents: page, webPreferences: { sandbox: false } });
  check.expect(adopted.webContents === page, 'the page handed in was not adopted');
  check.expect(page.getLastWebPreferences().sandbox === false,
               `the view's preferences were not merged: ${JSON.stringify(page.getLastWebPreferences())}`);

  // In a window, the page has an owner: neither a view nor a window may take it from there.
  const host = new BaseWindow({ show: false });
  host.contentView.addChildView(adopted);
  check.expect(errorOf(() => new WebContentsView({ webContents: page })) === `Error: ${kOwned}`,
               'a second view took a page a window shows');
  check.expect(errorOf(() => new BrowserWindow({ show: false, webContents: page })) === `Error: ${kOwned}`,
               'a window took a page another window shows');
  check.expect(BaseWindow.getAllWindows().length === 1, 'the refused window was made');

  // A page no window shows goes into a browser window as its page.
  const free = new webContents.WebContents({});
  const win = new BrowserWindow({ show: false, webContents: free });
  check.expect(win.webContents === free, 'the window made a page of its own');
  check.expect(webContents.getAllWebContents().length === 3, `${webContents.getAllWebContents().length} pages`);

  // Its page gone, a view has none, and destroying it destroys nothing more.
  const viewPage = check.keep(made.webContents);
  // The view hears of it after the page's own event.
  viewPage.once('destroyed', () => setImmediate(() => {
    check.expect(made.webContents === undefined, 'the view still gives its gone page');
    made.setBackgroundColor('#123456');
    check.pass();
  }));
  viewPage.destroy();
});
