// Native images in the main process through require('kestrane'): raw pixels of exactly width x 4 x height
// bytes come back unchanged, any other length throws; scale factors and sizes; data URLs of PNG and of other
// types; the resize table of a 200 x 100 image; raw pixels past 32 bits; a file with two scale variants; a
// checked-in PNG decodes to its known pixels.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { app, nativeImage } = require('kestrane');
const check = require('../browser_road/support/check')('native_image');

function expectThrows(call, message) {
  try {
    call();
  } catch (error) {
    check.expect(error instanceof Error && error.message === message, `threw ${error} instead of "${message}"`);
    return;
  }
  check.fail(`no error, expected "${message}"`);
}

const size = (image) => `${image.getSize().width}x${image.getSize().height}`;

app.whenReady().then(() => {
  const raw = Buffer.from([...Array(16).keys()]);
  const image = nativeImage.createFromBitmap(raw, { width: 2, height: 2 });
  check.expect(image.toBitmap().equals(raw), `pixels came back as ${[...image.toBitmap()]}`);
  for (const length of [15, 17]) {
    expectThrows(() => nativeImage.createFromBitmap(Buffer.alloc(length), { width: 2, height: 2 }),
                 'Invalid buffer size');
  }

  const double = nativeImage.createFromBitmap(raw, { width: 2, height: 2, scaleFactor: 2 });
  check.expect(String(double.getScaleFactors()) === '2', `scale factors ${double.getScaleFactors()}`);
  check.expect(size(double) === '1x1', `size at scale 2 is ${size(double)}`);

  const png = nativeImage.createFromDataURL(image.toDataURL());
  check.expect(String(png.getScaleFactors()) === '1', `PNG data URL gives ${png.getScaleFactors()}`);
  check.expect(nativeImage.createFromDataURL('data:image/gif;base64,R0lGODlhAQABAAAAACw=').isEmpty(),
               'a GIF data URL gives an image');

  const wide = nativeImage.createFromBitmap(Buffer.alloc(200 * 100 * 4, 0x40), { width: 200, height: 100 });
  const table = [[{ width: 50 }, '50x25'], [{ height: 50 }, '100x50'], [{ width: 50, height: 50 }, '50x50'],
    [{}, '200x100']];
  for (const [options, expected] of table) {
    const resized = size(wide.resize(options));
    check.expect(resized === expected, `resize(${JSON.stringify(options)}) is ${resized}, not ${expected}`);
  }
  check.expect(wide.resize({ width: 0, height: 0 }).isEmpty(), 'resizing to 0 x 0 gives an image');

  // Raw pixels whose width x 4 x height passes 32 bits need that many bytes, not the count's low 32 bits:
  // 2^32 (low bits 0) and 2^32 + 16 (low bits the buffer's very length).
  for (const [width, height] of [[0x10000, 0x4000], [68, 15790321]]) {
    const options = { width, height };
    check.expect(nativeImage.createFromBuffer(Buffer.alloc(16), options).isEmpty(),
                 `raw pixels of ${width} x ${height} gave an image from 16 bytes`);
    expectThrows(() => nativeImage.createFromBitmap(Buffer.alloc(16), options), 'Invalid buffer size');
  }

  const file = path.join(__dirname, '../../src/common/api/data/four_colours.png');
  const variants = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrane-image-variants-'));
  for (const name of ['icon.png', 'icon@2x.png', 'icon@3x.png']) fs.copyFileSync(file, path.join(variants, name));
  const scales = nativeImage.createFromPath(path.join(variants, 'icon.png')).getScaleFactors();
  fs.rmSync(variants, { recursive: true, force: true });
  check.expect(String(scales) === '1,2,3', `a file with two variants gave scale factors ${scales}`);

  const pixels = [...nativeImage.createFromPath(file).toBitmap()].join();
  check.expect(pixels === '0,0,255,255,0,255,0,255,128,0,0,128,0,0,0,0', `the PNG decoded to ${pixels}`);
  check.pass();
});
