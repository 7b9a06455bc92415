// The options a window is made with and the members that read and change its geometry, flags, texts and
// parent, on the simulated system's windows.
'use strict';

const assert = require('assert');
const { app, BaseWindow, View } = require('kestrane');
const check = require('../../browser_road/support/check')('base_window_options_and_geometry');

app.whenReady().then(() => {
  // A position given with the centre flag wins over it; the window stays hidden.
  const win = new BaseWindow({ x: 10, y: 20, center: true, show: false });
  assert.deepStrictEqual(win.getPosition(), [10, 20]);
  assert.strictEqual(win.isVisible(), false);
  assert.deepStrictEqual(win.getBounds(), { x: 10, y: 20, width: 800, height: 600 });

  // The content view fills the window; another view may take its place.
  const first = win.getContentView();
  assert.ok(first instanceof View);
  assert.strictEqual(win.contentView, first);
  assert.deepStrictEqual(first.getBounds(), { x: 0, y: 0, width: 800, height: 600 });
  const replacement = new View();
  win.contentView = replacement;
  assert.strictEqual(win.getContentView(), replacement);
  assert.deepStrictEqual(replacement.getBounds(), { x: 0, y: 0, width: 800, height: 600 });
  assert.throws(() => win.setContentView({}), TypeError);
  assert.strictEqual(win.getContentView(), replacement);

  // Sizes: the minimum applies to setSize only; negative dimensions count as 0; pairs always have two numbers.
  assert.deepStrictEqual(win.getMinimumSize(), [0, 0]);
  assert.deepStrictEqual(win.getMaximumSize(), [0, 0]);
  win.setMinimumSize(100, 100);
  win.setSize(-5, 50);
  assert.deepStrictEqual(win.getSize(), [100, 100]);
  win.setContentSize(-1, -1);
  assert.deepStrictEqual(win.getContentSize(), [0, 0]);
  win.setBounds({ x: 1, y: 2, width: 300, height: 200 }, 'not a flag');
  assert.deepStrictEqual(win.getBounds(), { x: 1, y: 2, width: 300, height: 200 });
  win.setPosition(-30, -40);
  assert.deepStrictEqual(win.getPosition(), [-30, -40]);
  assert.strictEqual(win.isNormal(), true);
  assert.throws(() => win.setSize(10), TypeError);
  assert.throws(() => win.setBounds('wide'), TypeError);

  // Always on top: the level and the relative level are optional and typed.
  win.setAlwaysOnTop(true, 5);
  assert.strictEqual(win.isAlwaysOnTop(), true);
  win.setAlwaysOnTop(false);
  assert.strictEqual(win.isAlwaysOnTop(), false);

  // Texts, colours and numbers.
  win.setTitle('first');
  assert.strictEqual(win.getTitle(), 'first');
  win.accessibleTitle = 'astral \u{1F600} text';
  assert.strictEqual(win.accessibleTitle, 'astral \u{1F600} text');
  win.setBackgroundColor('#80ff0000');
  assert.strictEqual(win.getBackgroundColor(), '#ff0000');
  win.setOpacity(3);
  assert.strictEqual(win.getOpacity(), 1);
  win.setAnchor('left');
  assert.throws(() => win.setAnchor('sideways'), { name: 'Error', message: 'Unsupported anchor text' });
  win.setRelatedDocumentPath('/tmp/doc');
  assert.strictEqual(win.getRelatedDocumentPath(), '');
  win.setDocumentEdited(true);
  assert.strictEqual(win.isDocumentEdited(), false);
  assert.throws(() => win.setShape([{ x: 0, y: 0, width: 5, height: 5 }, 'no rectangle']), TypeError);
  win.setShape([]);

  // Progress modes, menus and the thumbnail toolbar's argument rules.
  win.setProgressBar(0.5);
  win.setProgressBar(0.5, { mode: 'Paused' });
  assert.throws(() => win.setProgressBar('half'), TypeError);
  win.setMenu(null);
  assert.throws(() => win.setMenu(undefined), { name: 'TypeError', message: 'Invalid menu' });
  // The list reaches the taskbar, which refuses an empty toolbar.
  assert.strictEqual(win.setThumbarButtons([]), false);
  assert.throws(() => win.setThumbarButtons([{ tooltip: 'no icon' }]), TypeError);
  assert.strictEqual(win.getMediaSourceId().startsWith('window:'), true);
  assert.strictEqual(win.getNativeWindowHandle().length, 8);

  // Parents: a window, null or undefined; never a number, the window itself or one of its descendants.
  const child = new BaseWindow({ show: false, parent: win });
  const grandchild = new BaseWindow({ show: false });
  grandchild.setParentWindow(child);
  assert.strictEqual(child.getParentWindow(), win);
  assert.deepStrictEqual(win.getChildWindows(), [child]);
  const invalidParent = { name: 'Error', message: 'Invalid parent: not a window or cycle' };
  assert.throws(() => child.setParentWindow(5), invalidParent);
  assert.throws(() => win.setParentWindow(win), invalidParent);
  assert.throws(() => win.setParentWindow(grandchild), invalidParent);
  assert.strictEqual(win.getParentWindow(), null);
  const modal = new BaseWindow({ show: false, parent: win, modal: true });
  assert.strictEqual(modal.isModal(), true);
  assert.throws(() => modal.setParentWindow(null), { message: 'Can not set parent of modal window' });
  modal.showInactive();
  assert.strictEqual(modal.isVisible(), false, 'a modal window is not shown inactive');

  // A parent that closes leaves its children open, without a parent.
  child.close();
  assert.strictEqual(grandchild.getParentWindow(), null);
  assert.strictEqual(grandchild.isDestroyed(), false);
  grandchild.setParentWindow(win);
  assert.deepStrictEqual(win.getChildWindows(), [modal, grandchild]);
  check.pass();
});
