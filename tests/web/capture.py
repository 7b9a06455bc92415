"""The capture mode of the reference pages: the pages under style/ are pictured by both browsers at one
viewport, and each pair must match by SSIM on grey levels.

Kestrane captures through its page (capturePage, written as PNG by the harness); chromium through
Page.captureScreenshot after its viewport is set to the same size. The pictures are kept as
<folder>/<page id>.kestrane.png and .chromium.png. The comparison decodes the PNGs itself (no imaging library
is needed) and computes SSIM over 8x8 windows of the luma.
"""

import base64
import pathlib
import struct
import tempfile
import zlib

VIEWPORT = {'width': 800, 'height': 600}
# Below this a pair does not match.
SSIM_THRESHOLD = 0.9
CAPTURED_FOLDERS = ('style',)


def is_captured(relative):
    return relative.parts[0] in CAPTURED_FOLDERS


def captures_folder(given):
    folder = pathlib.Path(given) if given else pathlib.Path(tempfile.mkdtemp(prefix='web-captures-'))
    folder.mkdir(parents=True, exist_ok=True)
    return folder


def picture_path(captures, page, browser):
    return captures / (page['id'].replace('/', '__') + f'.{browser}.png')


def kestrane_page_entry(page, captures):
    entry = {'id': page['id'], 'url': page['url']}
    if page['capture']:
        entry['capture'] = str(picture_path(captures, page, 'kestrane'))
    return entry


def prepare_chromium_page(browser, session):
    browser.send('Emulation.setDeviceMetricsOverride',
                 dict(VIEWPORT, deviceScaleFactor=1, mobile=False), session)


def capture_chromium_page(browser, session, page, captures):
    shot = browser.send('Page.captureScreenshot', {'format': 'png'}, session)
    picture_path(captures, page, 'chromium').write_bytes(base64.b64decode(shot['data']))


def decode_png(data):
    """(width, height, grey rows): 8-bit greyscale, RGB or RGBA, not interlaced."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG')
    position, chunks, header = 8, [], None
    while position < len(data):
        length, kind = struct.unpack('>I4s', data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            chunks.append(body)
        elif kind == b'IEND':
            break
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or not channels or interlace:
        raise ValueError(f'unsupported PNG (depth {depth}, colour type {colour}, interlace {interlace})')
    raw = zlib.decompress(b''.join(chunks))
    stride = width * channels
    previous = bytearray(stride)
    grey = []
    for row in range(height):
        start = row * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                estimate = left + up - corner
                pa, pb, pc = abs(estimate - left), abs(estimate - up), abs(estimate - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        previous = line
        if channels < 3:
            grey.append(list(line[::channels]))
        else:
            # Over white where transparent, as a page is shown.
            values = []
            for x in range(0, stride, channels):
                r, g, b = line[x], line[x + 1], line[x + 2]
                alpha = line[x + 3] if channels == 4 else 255
                luma = 0.299 * r + 0.587 * g + 0.114 * b
                values.append((luma * alpha + 255 * (255 - alpha)) / 255)
            grey.append(values)
    return width, height, grey


def ssim(first, second, window=8):
    """The mean SSIM of two grey pictures of one size, over non-overlapping windows."""
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    height, width = len(first), len(first[0])
    total, count = 0.0, 0
    for top in range(0, height - window + 1, window):
        for left in range(0, width - window + 1, window):
            a = [v for row in first[top:top + window] for v in row[left:left + window]]
            b = [v for row in second[top:top + window] for v in row[left:left + window]]
            n = len(a)
            mean_a, mean_b = sum(a) / n, sum(b) / n
            var_a = sum((v - mean_a) ** 2 for v in a) / n
            var_b = sum((v - mean_b) ** 2 for v in b) / n
            covariance = sum((x - mean_a) * (y - mean_b) for x, y in zip(a, b)) / n
            total += ((2 * mean_a * mean_b + c1) * (2 * covariance + c2)) / \
                     ((mean_a ** 2 + mean_b ** 2 + c1) * (var_a + var_b + c2))
            count += 1
    return total / count if count else 1.0


def compare_captures(page, captures):
    """The faults of a captured page's pictures: none when they match."""
    pictures = {}
    for browser in ('kestrane', 'chromium'):
        path = picture_path(captures, page, browser)
        if not path.exists():
            return [f'{browser} made no picture']
        try:
            pictures[browser] = decode_png(path.read_bytes())
        except (ValueError, zlib.error) as error:
            return [f'{browser}\'s picture does not read: {error}']
    (kw, kh, ours), (cw, ch, theirs) = pictures['kestrane'], pictures['chromium']
    if (kw, kh) != (cw, ch):
        return [f'the pictures differ in size: kestrane {kw}x{kh}, chromium {cw}x{ch}']
    score = ssim(ours, theirs)
    print(f'     SSIM {score:.3f} ({picture_path(captures, page, "kestrane").parent})')
    if score < SSIM_THRESHOLD:
        return [f'SSIM {score:.3f} is below {SSIM_THRESHOLD}']
    return []
