// In the plain script runtime there is no application object to wait for: the image read returns, its answer
// task run by the nested loop while the script waits.
'use strict';

const clipboard = process._linkedBinding('kestrane_clipboard');
const nativeImage = process._linkedBinding('kestrane_native_image').nativeImage;

const pixels = Buffer.from([1, 2, 3, 255]);
clipboard.writeImage(nativeImage.createFromBitmap(pixels, { width: 1, height: 1 }));
const read = clipboard.readImage();
if (!read.toBitmap().equals(pixels)) {
  console.error(`read back ${[...read.toBitmap()]}`);
  process.exit(2);
}
clipboard.clear();
if (!clipboard.readImage().isEmpty()) process.exit(3);
console.log('read');
