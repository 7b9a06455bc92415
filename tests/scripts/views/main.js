// Views through the executable: a flex host that centres two children whose script layouts give their widths,
// a throwing layout function that places nothing while the application goes on, the cycle refusal, and the
// web-contents view's option checks. Views need no ready application.
'use strict';

const { app, View, ImageView, WebContentsView } = require('kestrane');
const check = require('../browser_road/support/check')('views');

check.expect(typeof View === 'function' && typeof ImageView === 'function' && typeof WebContentsView === 'function',
             'the view classes are missing');
check.expect(new ImageView() instanceof View && new View() instanceof require('events').EventEmitter,
             'the class chain is wrong');

function fixedWidth(width) {
  const view = new View();
  view.setLayout({ calculateProposedLayout: () => ({ size: { width, height: 10 }, layouts: [] }) });
  return view;
}

// Made before the application is ready.
const host = new View();
host.setBounds({ x: 0, y: 0, width: 400, height: 30 });
host.setLayout({ orientation: 'horizontal', mainAxisAlignment: 'center' });
const narrow = fixedWidth(50);
const wide = fixedWidth(100);
host.addChildView(narrow);
host.addChildView(wide);
const placed = [narrow.getBounds(), wide.getBounds()];
check.expect(placed[0].x === 125 && placed[0].width === 50 && placed[1].x === 175 && placed[1].width === 100,
             `placed at ${JSON.stringify(placed)}`);

// A view cannot go below itself: into a child, a grandchild or itself.
const grandchild = new View();
narrow.addChildView(grandchild);
for (const [parent, child] of [[grandchild, host], [narrow, host], [host, host]]) {
  let message = 'nothing thrown';
  try {
    parent.addChildView(child);
  } catch (error) {
    message = `${error.constructor.name}: ${error.message}`;
  }
  check.expect(message === 'Error: Cannot add a view to its own descendant', message);
}
check.expect(host.children.length === 2 && host.children[0] === narrow && host.children[1] === wide,
             'a refused add changed the children');

// Nesting: a child moves between parents, and reorders within one, in step with the layout.
const other = new View();
other.addChildView(wide);
check.expect(host.children.length === 1 && other.children[0] === wide, 'the moved child is listed twice');
check.expect(narrow.getBounds().x === 175, `the host did not lay out again: ${narrow.getBounds().x}`);
host.addChildView(wide, 0);
check.expect(other.children.length === 0 && host.children[0] === wide && host.children[1] === narrow,
             'the child did not come back in front');
const back = [wide.getBounds().x, narrow.getBounds().x];
check.expect(back[0] === 125 && back[1] === 225, `placed at ${back}`);

// The options of a web-contents view are checked before a page is asked for.
for (const [options, expected] of [
  [[undefined], 'Options must be an object'],
  [[{ webPreferences: 'yes' }], 'Options.webPreferences must be an object'],
  [[{ webContents: {} }], 'Options.webContents must be a page object'],
]) {
  let message = 'nothing thrown';
  try {
    new WebContentsView(...options);
  } catch (error) {
    message = error.message;
  }
  check.expect(message === expected, `${JSON.stringify(options)}: ${message}`);
}

app.whenReady().then(() => {
  const reported = [];
  process.on('uncaughtException', (error) => reported.push(error.message));
  const failing = new View();
  const child = new View();
  failing.addChildView(child);
  failing.setLayout({
    calculateProposedLayout: () => {
      throw new Error('layout failed on purpose');
    },
  });
  failing.setBounds({ x: 0, y: 0, width: 200, height: 100 });
  const bounds = child.getBounds();
  check.expect(bounds.x === 0 && bounds.y === 0 && bounds.width === 0 && bounds.height === 0,
               `the failing layout placed the child at ${JSON.stringify(bounds)}`);
  check.expect(reported.length > 0 && reported.every((message) => message === 'layout failed on purpose'),
               `reported ${JSON.stringify(reported)}`);
  check.pass();
});
