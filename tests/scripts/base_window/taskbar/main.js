// The taskbar members write the system's per-window records: progress in its states, the overlay icon,
// thumbnail buttons whose click runs the script's function, the thumbnail's clip and tool tip, and the shell
// properties of the application's details.
'use strict';

const assert = require('assert');
const { app, BaseWindow, nativeImage, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('base_window_taskbar');

const TBPF = { none: 0, indeterminate: 1, normal: 2, error: 4, paused: 8 };

// A 2 x 2 opaque image from raw pixels.
const image = nativeImage.createFromBuffer(Buffer.alloc(2 * 2 * 4, 0xff), { width: 2, height: 2 });

app.whenReady().then(() => {
  const win = new BaseWindow();
  const progress = [
    [[0.5], TBPF.normal, 50],
    [[0.25, { mode: 'error' }], TBPF.error, 25],
    [[0.25, { mode: 'paused' }], TBPF.paused, 25],
    [[0.25, { mode: 'Paused' }], TBPF.normal, 25],
    [[0.25, { mode: 'indeterminatE' }], TBPF.normal, 25],
    [[0.25, { mode: 'indeterminate' }], TBPF.indeterminate, 25],
    [[0.7, { mode: 'none' }], TBPF.none, 25],
    [[2], TBPF.indeterminate, 25],
    [[-1], TBPF.none, 25],
  ];
  for (const [args, state, completed] of progress) {
    win.setProgressBar(...args);
    const record = testControls.taskbarRecord(win);
    assert.strictEqual(record.progressState, state, JSON.stringify(args));
    assert.strictEqual(record.progressCompleted, completed, JSON.stringify(args));
  }

  win.setOverlayIcon(image, 'busy');
  assert.deepStrictEqual([testControls.taskbarRecord(win).hasOverlayIcon, testControls.taskbarRecord(win).overlayDescription],
    [true, 'busy']);
  assert.throws(() => win.setOverlayIcon(5, 'no image'), TypeError);
  assert.throws(() => win.setOverlayIcon(image), TypeError);
  assert.strictEqual(testControls.taskbarRecord(win).overlayDescription, 'busy');
  win.setOverlayIcon(null, '');
  assert.strictEqual(testControls.taskbarRecord(win).hasOverlayIcon, false);

  const clicks = [];
  assert.strictEqual(win.setThumbarButtons([
    { icon: image, tooltip: 'play', click: () => clicks.push('play') },
    { icon: image, flags: ['disabled', 'nobackground', 'unknown'], click: 'not a function' },
  ]), true);
  assert.deepStrictEqual(testControls.taskbarRecord(win).buttons, [{ tooltip: 'play', flags: 0 }, { tooltip: '', flags: 5 }]);
  testControls.clickThumbnailButton(win, 0);
  testControls.clickThumbnailButton(win, 1);
  assert.deepStrictEqual(clicks, ['play']);

  assert.strictEqual(win.setThumbnailClip({ x: 1, y: 2, width: 30, height: 40 }), true);
  assert.deepStrictEqual(testControls.taskbarRecord(win).clip, { x: 1, y: 2, width: 30, height: 40 });
  assert.strictEqual(win.setThumbnailClip({ x: 0, y: 0, width: 0, height: 0 }), true);
  assert.strictEqual(testControls.taskbarRecord(win).clip, null);
  assert.strictEqual(win.setThumbnailToolTip('the tip'), true);
  assert.strictEqual(testControls.taskbarRecord(win).tooltip, 'the tip');

  win.setAppDetails({ appId: 'org.example.app', appIconPath: '/icons/app.ico', appIconIndex: 2,
    relaunchCommand: 'app --again', relaunchDisplayName: 'Again' });
  assert.strictEqual(testControls.shellProperty(win, 'System.AppUserModel.ID'), 'org.example.app');
  assert.strictEqual(testControls.shellProperty(win, 'System.AppUserModel.RelaunchIconResource'), '/icons/app.ico,2');
  assert.strictEqual(testControls.shellProperty(win, 'System.AppUserModel.RelaunchCommand'), 'app --again');
  assert.throws(() => win.setAppDetails('app'), TypeError);
  check.pass();
});
