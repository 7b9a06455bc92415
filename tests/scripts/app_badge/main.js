// The application badge over every open window's taskbar button: a count, the saturated form, a badge without
// a number, and 0 removing it.
'use strict';

const { app, BaseWindow, nativeImage, testControls } = require('kestrane');
const check = require('../browser_road/support/check')('app_badge');

const kCircle = [0x26, 0x25, 0x2d];

// What the overlay of `window` shows: its description and, for an icon, its size and a few pixel facts.
function overlayOf(window) {
  const record = testControls.taskbarRecord(window);
  if (!record.hasOverlayIcon) return { shown: false, description: record.overlayDescription };
  const image = nativeImage.createFromBuffer(Buffer.from(record.overlayIconPng, 'base64'));
  const { width, height } = image.getSize();
  const pixels = image.toBitmap();  // B, G, R, A
  const at = (x, y) => {
    const i = (y * width + x) * 4;
    return { b: pixels[i], g: pixels[i + 1], r: pixels[i + 2], a: pixels[i + 3] };
  };
  const corners = [at(0, 0), at(width - 1, 0), at(0, height - 1), at(width - 1, height - 1)];
  let circle = 0;
  let text = 0;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const { r, g, b, a } = at(x, y);
      if (a !== 255) continue;
      if (r === kCircle[0] && g === kCircle[1] && b === kCircle[2]) {
        ++circle;
      } else if (r >= kCircle[0] && g >= kCircle[1] && b >= kCircle[2]) {
        ++text;  // white, or antialiased between white and the circle
      }
    }
  }
  return {
    shown: true,
    width,
    height,
    transparentCorners: corners.every((pixel) => pixel.a === 0),
    circle,
    text,
    description: record.overlayDescription,
    png: record.overlayIconPng,
  };
}

app.whenReady().then(() => {
  const windows = [new BaseWindow({ show: false }), new BaseWindow({ show: false })];

  check.expect(app.setBadgeCount(7) === true, 'setBadgeCount answers true');
  check.expect(app.getBadgeCount() === 7, `count ${app.getBadgeCount()}`);
  const seven = windows.map(overlayOf);
  for (const overlay of seven) {
    check.expect(overlay.shown && overlay.width === 16 && overlay.height === 16, `size ${JSON.stringify(overlay)}`);
    check.expect(overlay.transparentCorners, 'the corners are transparent');
    check.expect(overlay.circle > 0 && overlay.text > 0, `circle ${overlay.circle}, text ${overlay.text} pixels`);
    check.expect(overlay.description === '7 unread notifications', `description "${overlay.description}"`);
  }
  check.expect(seven[0].png === seven[1].png, 'both windows show the same picture');

  app.setBadgeCount(1);
  check.expect(overlayOf(windows[0]).description === '1 unread notification', 'the singular description');

  app.setBadgeCount(150);
  const saturated = overlayOf(windows[1]);
  check.expect(app.getBadgeCount() === 150, `count ${app.getBadgeCount()}`);
  check.expect(saturated.shown && saturated.png !== seven[1].png, 'the saturated text is drawn');
  check.expect(saturated.description === 'More than 99 unread notifications', `"${saturated.description}"`);

  app.setBadgeCount();
  const bullet = overlayOf(windows[0]);
  check.expect(app.getBadgeCount() === 0, `a badge without a number counts ${app.getBadgeCount()}`);
  check.expect(bullet.shown && bullet.text > 0 && bullet.png !== saturated.png, 'the bullet is drawn');
  check.expect(bullet.description === 'Unread notifications', `"${bullet.description}"`);

  // A window opened later shows the badge only from the next call on.
  const later = new BaseWindow({ show: false });
  check.expect(!overlayOf(later).shown, 'a later window has no badge yet');

  app.setBadgeCount(0);
  for (const window of [...windows, later]) check.expect(!overlayOf(window).shown, '0 removes the badge');
  check.expect(app.getBadgeCount() === 0, `count ${app.getBadgeCount()}`);

  try {
    app.setBadgeCount('seven');
    check.fail('a text count was taken');
  } catch (error) {
    check.expect(error instanceof TypeError, `threw ${error}`);
  }
  check.pass();
});
