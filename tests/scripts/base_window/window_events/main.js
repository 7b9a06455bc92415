// Window events from the simulated system's messages: the show-state changes, a transparent window's own
// maximize, and an edge drag on a display at scale 2 whose will-resize listener may keep the bounds.
'use strict';

const assert = require('assert');
const { app, BaseWindow, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('base_window_window_events');

function record(win, names) {
  const seen = [];
  for (const name of names) win.on(name, () => seen.push(name));
  return seen;
}

app.whenReady().then(() => {
  const win = new BaseWindow({ x: 0, y: 0 });
  const states = record(win, ['minimize', 'restore', 'maximize', 'unmaximize']);
  testControls.clickMinimizeButton(win);
  testControls.clickRestoreButton(win);
  assert.deepStrictEqual(states, ['minimize', 'restore']);
  testControls.clickMaximizeButton(win);
  testControls.clickMaximizeButton(win);
  assert.deepStrictEqual(states, ['minimize', 'restore', 'maximize']);
  assert.strictEqual(win.isMaximized(), true);
  win.unmaximize();
  assert.deepStrictEqual(states.slice(3), ['unmaximize']);

  // The system's maximize does nothing to a transparent window; its own member fills the work area.
  const clear = new BaseWindow({ transparent: true, x: 5, y: 5 });
  const clearStates = record(clear, ['maximize']);
  testControls.clickMaximizeButton(clear);
  assert.deepStrictEqual(clearStates, []);
  assert.deepStrictEqual(clear.getBounds(), { x: 5, y: 5, width: 800, height: 600 });
  clear.maximize();
  assert.deepStrictEqual(clearStates, ['maximize']);
  assert.deepStrictEqual(clear.getBounds(), { x: 0, y: 0, width: 1920, height: 1040 });

  // Events that carry a value: the always-on-top state, the application command's name; the session's end.
  const valued = [];
  win.on('always-on-top-changed', (event, onTop) => valued.push(onTop));
  win.on('app-command', (event, name) => valued.push(name));
  win.on('session-end', () => valued.push('session-end'));
  win.setAlwaysOnTop(true);
  win.setAlwaysOnTop(false);
  testControls.sendAppCommand(win, 1);
  testControls.sendAppCommand(win, 99);
  testControls.endSession(false);
  testControls.endSession(true);
  assert.deepStrictEqual(valued, [true, false, 'browser-backward', 'unknown', 'session-end']);

  // At scale 2, a right-edge drag proposing 400 x 200 pixels proposes 200 x 100 DIPs.
  testControls.setScaleOfAllDisplays(2);
  const dragged = new BaseWindow({ x: 0, y: 0 });
  dragged.setBounds({ x: 0, y: 0, width: 300, height: 300 });
  const drag = [];
  let prevent = true;
  dragged.on('will-resize', (event, bounds, details) => {
    drag.push(['will-resize', bounds, details.edge]);
    if (prevent) event.preventDefault();
  });
  dragged.on('resized', () => drag.push(['resized']));
  const kRightEdge = 2;
  testControls.dragWindowEdge(dragged, kRightEdge, { x: 0, y: 0, width: 400, height: 200 });
  assert.deepStrictEqual(drag, [['will-resize', { x: 0, y: 0, width: 200, height: 100 }, 'right'], ['resized']]);
  assert.deepStrictEqual(dragged.getBounds(), { x: 0, y: 0, width: 300, height: 300 });

  drag.length = 0;
  prevent = false;
  testControls.dragWindowEdge(dragged, kRightEdge, { x: 0, y: 0, width: 400, height: 200 });
  assert.deepStrictEqual(drag, [['will-resize', { x: 0, y: 0, width: 200, height: 100 }, 'right'], ['resized']]);
  assert.deepStrictEqual(dragged.getBounds(), { x: 0, y: 0, width: 200, height: 100 });

  // A caption drag: a preventing will-move listener, or a window that is not movable, stays where it is.
  const moves = [];
  let preventMove = true;
  dragged.on('will-move', (event, bounds) => {
    moves.push(bounds.x);
    if (preventMove) event.preventDefault();
  });
  dragged.on('moved', () => moves.push('moved'));
  testControls.dragWindow(dragged, { x: 100, y: 0, width: 400, height: 200 });
  assert.deepStrictEqual(dragged.getPosition(), [0, 0]);
  preventMove = false;
  dragged.setMovable(false);
  testControls.dragWindow(dragged, { x: 100, y: 0, width: 400, height: 200 });
  assert.deepStrictEqual(dragged.getPosition(), [0, 0]);
  dragged.setMovable(true);
  testControls.dragWindow(dragged, { x: 100, y: 0, width: 400, height: 200 });
  assert.deepStrictEqual(dragged.getPosition(), [50, 0]);
  assert.deepStrictEqual(moves, [50, 'moved', 50, 'moved', 50, 'moved']);

  // A prevented system context menu, at a point left of the window.
  const menus = [];
  const frameless = new BaseWindow({ frame: false });
  frameless.on('system-context-menu', (event, point) => {
    menus.push(point);
    event.preventDefault();
  });
  testControls.rightClick(frameless, -3, 4);
  assert.deepStrictEqual(menus, [{ x: -3, y: 4 }]);

  // Focus events come from a posted task.
  const focus = record(frameless, ['blur', 'focus']);
  frameless.blur();
  frameless.focus();
  assert.deepStrictEqual(focus, []);
  // The first from the window's own show. The posted tasks run in their own turns: wait for them, with a
  // generous bound for a loaded machine rather than a fixed delay.
  const deadline = Date.now() + 10000;
  const settle = () => {
    if (focus.length < 3 && Date.now() < deadline) {
      setTimeout(settle, 5);
      return;
    }
    assert.deepStrictEqual(focus, ['focus', 'blur', 'focus']);
    check.pass();
  };
  setTimeout(settle, 10);
});
