// The screen object: refused before ready, made on first use after it; its answers come from the virtual
// displays, and its events arrive from later tasks, never from inside the change that caused them.
'use strict';

const kestrane = require('kestrane');
const check = require('../browser_road/support/check')('screen');

const { app, BaseWindow, BrowserWindow, testControls } = kestrane;

function thrownBy(call) {
  try {
    call();
  } catch (error) {
    return error;
  }
  return undefined;
}

const early = thrownBy(() => kestrane.screen);
check.expect(early instanceof Error && early.message.length === 62, `before ready: ${early}`);

app.whenReady().then(() => {
  const { screen } = kestrane;
  check.expect(kestrane.screen === screen, 'a second read gave another object');
  check.expect(screen.constructor.name === 'Screen', `class ${screen.constructor.name}`);

  const [first] = screen.getAllDisplays();
  check.expect(screen.getAllDisplays().length === 1 && first.bounds.width === 1920 && first.scaleFactor === 1,
               `displays ${JSON.stringify(screen.getAllDisplays())}`);
  check.expect(screen.getPrimaryDisplay().id === first.id, 'primary display');

  const seen = [];
  for (const event of ['display-added', 'display-removed', 'display-metrics-changed']) {
    screen.on(event, (...values) => seen.push([event, ...values]));
  }

  // A display to the right at scale 2: the event comes once the control call has returned.
  const addedId = testControls.addDisplay({ x: 1920, y: 0, width: 2000, height: 1000 }, 2);
  check.expectSteps(seen.map(([event]) => event), []);
  testControls.runUntilIdle();
  check.expectSteps(seen.map(([event]) => event), ['display-added']);
  const [, addedEvent, added] = seen[0];
  check.expect(typeof addedEvent.preventDefault === 'function', 'no event object');
  check.expect(added.id === addedId && added.scaleFactor === 2 && added.bounds.width === 1000,
               `added ${JSON.stringify(added)}`);
  check.expect(screen.getAllDisplays().length === 2, 'two displays');
  check.expect(screen.getDisplayNearestPoint({ x: 1950, y: 10 }).id === addedId, 'nearest to a point on it');
  check.expect(screen.getDisplayMatching({ x: 1900, y: 0, width: 600, height: 100 }).id === addedId,
               'best match of a rectangle mostly on it');

  // Conversions, on the display the point or rectangle lies on (the second one's DIP origin is x 960): physical to
  // DIP keeps fractions, DIP to physical gives whole pixels.
  const dip = screen.screenToDipPoint({ x: 1921, y: 3 });
  check.expect(dip.x === 960.5 && dip.y === 1.5, `physical to DIP ${JSON.stringify(dip)}`);
  const physical = screen.dipToScreenPoint({ x: 1930, y: 1 });
  check.expect(physical.x === 3860 && physical.y === 2, `DIP to physical ${JSON.stringify(physical)}`);
  const rect = screen.dipToScreenRect(null, { x: 1930, y: 0, width: 20, height: 10 });
  check.expect(rect.x === 3860 && rect.width === 40 && rect.height === 20, `rectangle ${JSON.stringify(rect)}`);
  // The binding layer's refusal of the first argument, whatever the value's type.
  const refusal = 'Argument at index 0 could not be converted from ';
  const refuses = (window, what) => {
    for (const convert of [screen.screenToDipRect, screen.dipToScreenRect]) {
      const error = thrownBy(() => convert(window, { x: 0, y: 0, width: 1, height: 1 }));
      check.expect(error instanceof TypeError && error.message.startsWith(refusal), `${what}: ${error}`);
    }
  };
  for (const window of [1, 'window', {}, undefined, screen]) refuses(window, `window ${String(window)}`);

  // A window converts for its own display, not the rectangle's: with windows placed (in pixels) on the scale-2
  // display, a rectangle on the primary display is converted at scale 2 from that display's origin; a window on
  // the primary display converts as no window does. Derived windows convert alike.
  const onSecond = new BaseWindow({ show: false });
  testControls.dragWindow(onSecond, { x: 2000, y: 100, width: 400, height: 200 });
  check.expectSteps(onSecond.getPosition(), [1000, 50]);
  const pageOnSecond = new BrowserWindow({ show: false });
  testControls.dragWindow(pageOnSecond, { x: 2100, y: 0, width: 400, height: 200 });
  const onPrimary = new BaseWindow({ show: false });
  testControls.dragWindow(onPrimary, { x: 10, y: 10, width: 400, height: 200 });
  const physicalOnPrimary = { x: 100, y: 100, width: 40, height: 20 };
  const dipOnPrimary = { x: 100, y: 100, width: 20, height: 10 };
  for (const [window, what, toDip, toPhysical] of [
    [null, 'no window', physicalOnPrimary, dipOnPrimary],
    [onPrimary, 'a window on the primary display', physicalOnPrimary, dipOnPrimary],
    [onSecond, 'a window on the scale-2 display', { x: 50, y: 50, width: 20, height: 10 },
     { x: 200, y: 200, width: 40, height: 20 }],
    [pageOnSecond, 'a page window there', { x: 50, y: 50, width: 20, height: 10 },
     { x: 200, y: 200, width: 40, height: 20 }],
  ]) {
    check.expect(JSON.stringify(screen.screenToDipRect(window, physicalOnPrimary)) === JSON.stringify(toDip),
                 `${what}: to DIP ${JSON.stringify(screen.screenToDipRect(window, physicalOnPrimary))}`);
    check.expect(JSON.stringify(screen.dipToScreenRect(window, dipOnPrimary)) === JSON.stringify(toPhysical),
                 `${what}: to physical ${JSON.stringify(screen.dipToScreenRect(window, dipOnPrimary))}`);
  }
  // A closed window is no longer a window to convert for.
  for (const window of [onSecond, pageOnSecond, onPrimary]) {
    window.destroy();
    refuses(window, 'a closed window');
  }
  testControls.moveCursor({ x: 100, y: 50 });
  const cursor = screen.getCursorScreenPoint();
  check.expect(cursor.x === 100 && cursor.y === 50, `cursor ${JSON.stringify(cursor)}`);

  // The conversions need no receiver; the queries do.
  const { screenToDipPoint, getAllDisplays } = screen;
  check.expect(screenToDipPoint({ x: 4, y: 4 }).x === 4, 'a conversion off the object');
  check.expect(thrownBy(() => getAllDisplays()) instanceof Error, 'a query off the object');

  // Metrics: the primary display, wider and at scale 2, keeps its DIP work area, so bits 1 and 4 name
  // the bounds key and the scale. The event shows the display as it was reported, not as it is when it arrives.
  seen.length = 0;
  const primary = screen.getPrimaryDisplay().id;
  testControls.updateDisplay(primary, { x: 0, y: 0, width: 4000, height: 2160 }, 2,
                             { x: 0, y: 0, width: 3840, height: 2080 });
  testControls.updateDisplay(primary, { x: 0, y: 0, width: 4000, height: 2160 }, 2,
                             { x: 0, y: 0, width: 3840, height: 2080 }, 1);
  check.expectSteps(seen.map(([event]) => event), []);
  testControls.runUntilIdle();
  check.expectSteps(seen.map(([event]) => event), ['display-metrics-changed', 'display-metrics-changed']);
  const [, , changed, names] = seen[0];
  check.expectSteps(names, ['bounds', 'scaleFactor']);
  check.expect(names.every((name) => name in changed), 'a name is not a key of the display');
  check.expect(changed.scaleFactor === 2 && changed.workArea.height === 1040 && changed.rotation === 0,
               `changed ${JSON.stringify(changed)}`);
  check.expectSteps(seen[1][3], ['rotation']);
  check.expect(seen[1][2].rotation === 90, `rotated ${JSON.stringify(seen[1][2])}`);

  // Two displays removed at once: one event each, in the service's order.
  const third = testControls.addDisplay({ x: 0, y: 1080, width: 800, height: 600 }, 1);
  testControls.runUntilIdle();
  seen.length = 0;
  testControls.removeDisplays([third, addedId]);
  testControls.runUntilIdle();
  check.expectSteps(seen.map(([event, , display]) => `${event} ${display.id}`),
                    [`display-removed ${addedId}`, `display-removed ${third}`]);
  check.pass();
});
