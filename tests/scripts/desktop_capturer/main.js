// The desktop capturer: a window and two displays give the window (no display id, no icon unless asked) and two
// screens paired with their displays, thumbnails PNGs of the asked size; a request that could never report, or
// whose screens cannot be named, fails at once with the capturer's message.
'use strict';

const { app, desktopCapturer, testControls } = require('kestrane');
const check = require('../browser_road/support/check')('desktop_capturer');

async function rejectionOf(promise) {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  return undefined;
}

async function run() {
  check.expect(desktopCapturer.isDisplayMediaSystemPickerAvailable() === false, 'a system picker here');

  const none = await rejectionOf(desktopCapturer.getSources({ types: [] }));
  check.expect(none instanceof Error && none.message.length === 22, `no kind gave ${none}`);

  testControls.addCaptureWindow({ title: 'Cap', x: 100, y: 100, width: 300, height: 200, color: 0xFF2080C0 });
  const secondDisplay = testControls.addDisplayForCapture({ x: 1920, y: 0, width: 1280, height: 1024 });

  const sources = await desktopCapturer.getSources(
    { types: ['window', 'screen'], thumbnailSize: { width: 150, height: 100 } });
  const windows = sources.filter((source) => source.id.startsWith('window:'));
  const screens = sources.filter((source) => source.id.startsWith('screen:'));
  check.expect(windows.length === 1 && screens.length === 2 && sources.length === 3,
               `sources ${sources.map((source) => source.id)}`);
  const [window] = windows;
  check.expect(window.name === 'Cap' && window.display_id === '' && window.appIcon === null,
               `window ${JSON.stringify({ name: window.name, display: window.display_id, icon: window.appIcon })}`);
  check.expect(JSON.stringify(Object.keys(window)) === '["name","id","thumbnail","display_id","appIcon"]',
               `source keys ${Object.keys(window)}`);
  check.expect(screens[1].display_id === String(secondDisplay) && /^\d+$/.test(screens[0].display_id) &&
               screens[0].display_id !== screens[1].display_id,
               `display ids ${screens.map((screen) => screen.display_id)} (added ${secondDisplay})`);
  for (const source of sources) {
    const png = source.thumbnail.toPNG();
    const size = source.thumbnail.getSize();
    check.expect(png.subarray(1, 4).toString() === 'PNG' && size.width === 150 && size.height === 100,
                 `thumbnail of ${source.name}: ${png.length} bytes, ${JSON.stringify(size)}`);
  }

  const withIcons = await desktopCapturer.getSources({ types: ['window'], fetchWindowIcons: true });
  check.expect(withIcons.length === 1 && withIcons[0].appIcon !== null && withIcons[0].appIcon.isEmpty(),
               'an asked-for icon is not an image');

  testControls.failCaptureDeviceNames(true);
  const unnamed = await rejectionOf(desktopCapturer.getSources({ types: ['screen'] }));
  check.expect(unnamed instanceof Error && unnamed.message === none.message, `unnamed screens gave ${unnamed}`);
  check.expect((await desktopCapturer.getSources({ types: ['window'] })).length === 1, 'windows need no names');
  testControls.failCaptureDeviceNames(false);

  const badSize = await rejectionOf(desktopCapturer.getSources({ types: ['screen'], thumbnailSize: 'big' }));
  check.expect(badSize instanceof TypeError, `a size that is no size gave ${badSize}`);

  testControls.removeCaptureWindows();
  check.expect((await desktopCapturer.getSources({ types: ['window'] })).length === 0, 'the window outlived removal');
  check.pass();
}

app.whenReady().then(run).catch((error) => check.fail(error.stack));
