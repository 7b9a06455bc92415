// The libraries that only some calls need are loaded by the first such call, not with the executable: a
// ready application has not mapped the HTTP client, the drawing library, fontconfig, the X11 client, the image
// codecs, the resampler, the public-suffix list, the spelling library or the HTML parser (which only renderers
// use); the desktop capturer's first thumbnails load the drawing library, and the thumbnails come out drawn;
// the first image read, resized and written loads the codecs and the resampler, and their results are right.
'use strict';

const fs = require('fs');
const { app, desktopCapturer, nativeImage } = require('kestrane');
const check = require('../support/check')('browser_road.libraries_on_first_use');

const kOnFirstUse = [
  'libcurl.so', 'libcairo.so', 'libfontconfig.so', 'libX11.so', 'libpng16.so', 'libjpeg.so', 'libpixman-1.so',
  'libpsl.so', 'libhunspell-1.7.so', 'libgumbo.so',
];
const mapped = () => {
  const maps = fs.readFileSync('/proc/self/maps', 'latin1');
  return kOnFirstUse.filter((library) => maps.includes(`/${library}`));
};

// A 4 x 2 image, red on its left half and blue on its right, as raw pixels (B, G, R, A).
function leftRedRightBlue() {
  const pixels = Buffer.alloc(4 * 2 * 4);
  for (let y = 0; y < 2; ++y) {
    for (let x = 0; x < 4; ++x) pixels.set(x < 2 ? [0, 0, 255, 255] : [255, 0, 0, 255], (y * 4 + x) * 4);
  }
  return nativeImage.createFromBitmap(pixels, { width: 4, height: 2 });
}

// Each step: what it loads, and the check of its result.
const imageSteps = [
  ['libpng16.so', (image) => {
    const decoded = nativeImage.createFromBuffer(image.toPNG());
    const size = decoded.getSize();
    return size.width === 4 && size.height === 2 && decoded.toBitmap().equals(image.toBitmap());
  }],
  ['libpixman-1.so', (image) => {
    const size = image.resize({ width: 8 }).getSize();
    return size.width === 8 && size.height === 4;
  }],
  ['libjpeg.so', (image) => {
    const jpeg = image.toJPEG(90);
    return jpeg.length > 2 && jpeg[0] === 0xff && jpeg[1] === 0xd8 && nativeImage.createFromBuffer(jpeg).getSize().width === 4;
  }],
];

app.whenReady().then(async () => {
  check.expect(mapped().length === 0, `mapped before any use: ${mapped()}`);
  const image = leftRedRightBlue();
  for (const [library, works] of imageSteps) {
    check.expect(works(image), `${library}: the first use gave a wrong result`);
    check.expect(mapped().includes(library), `${library} was not loaded by its first use (mapped: ${mapped()})`);
  }
  const sources = await desktopCapturer.getSources({ types: ['screen'], thumbnailSize: { width: 64, height: 36 } });
  check.expect(sources.length > 0 && !sources[0].thumbnail.isEmpty(), 'the capturer gave no drawn thumbnail');
  check.expect(mapped().includes('libcairo.so'), `drawing did not load the drawing library (mapped: ${mapped()})`);
  check.pass();
}).catch((error) => check.fail(error.stack));
