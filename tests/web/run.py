#!/usr/bin/env python3
"""The web reference pages, run in kestrane and in headless chromium, compared.

Every .html file under tests/web (but harness/ and resources/) is one page about one thing. A page loads
../harness/report.js, observes what it is about with observe(key, value) and calls finish() once; the two
browsers must give the same list of observations. Where they may not, a file beside the page named
<page>.difference.json says why and what each gives:

    {"reason": "...", "kestrane": {"key": value, ...}, "chromium": {"key": value, ...}}

Each listed key's value is checked against the browser's own observations of that key; every other
observation must agree between the two, in order.

    run.py --kestrane build/src/app/kestrane [--only SUBSTRING ...] [--captures FOLDER]

Pages under style/ are also captured: each browser takes a picture of the page at the same viewport once the
page finished, and the two pictures must match by SSIM on their grey levels (capture.py); the pairs are kept
in the captures folder for a person to look at.

A run starts one kestrane process and one chromium process for all pages; each runs a few pages at a time.
Chromium is driven over its debugging pipe (--remote-debugging-pipe): no port is opened, and host names
resolve to nothing, so the pages reach no network but loopback.

Pages under served/ load from a loopback HTTP server of the run (http://127.0.0.1:<port>/served/...), which
serves this folder's files and two answers of its own for cookie pages: /cookies/set?<name>=<value>&... sets
each pair (an "httponly-" name with HttpOnly, every one with Path=/), and /cookies/echo answers the Cookie header
it got.
"""

import argparse
import functools
import http.server
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import urllib.parse

import capture

HERE = pathlib.Path(__file__).resolve().parent
MARKER = 'web-harness:'
# A page's request for a click at a point of its viewport: the harness sends it through each browser's input road.
INPUT_MARKER = 'web-harness-input:'
TIMEOUT_MS = 15000
PARALLEL = 4
# How both browsers answer alert, confirm and prompt.
DIALOG = {'accept': True, 'promptText': 'typed answer'}


class ServedHandler(http.server.SimpleHTTPRequestHandler):
    """This folder's files, and the cookie answers of the served pages."""

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        if parts.path == '/cookies/set':
            self.send_response(200)
            for name, value in urllib.parse.parse_qsl(parts.query):
                flags = '; HttpOnly' if name.startswith('httponly-') else ''
                self.send_header('Set-Cookie', f'{name}={value}; Path=/{flags}')
            self.send_header('Content-Type', 'text/plain')
            self.send_header('Content-Length', '2')
            self.end_headers()
            self.wfile.write(b'ok')
        elif parts.path == '/cookies/echo':
            body = (self.headers.get('Cookie') or '').encode()
            self.send_response(200)
            self.send_header('Content-Type', 'text/plain')
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        else:
            super().do_GET()

    def log_message(self, *args):
        pass


def start_server():
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(ServedHandler, directory=str(HERE)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def find_pages(only, port):
    pages = []
    for path in sorted(HERE.rglob('*.html')):
        relative = path.relative_to(HERE)
        if relative.parts[0] in ('harness', 'resources'):
            continue
        name = relative.with_suffix('').as_posix()
        if only and not any(part in name for part in only):
            continue
        url = f'http://127.0.0.1:{port}/{relative.as_posix()}' if relative.parts[0] == 'served' else path.as_uri()
        pages.append({'id': name, 'path': path, 'url': url, 'capture': capture.is_captured(relative)})
    return pages


def run_kestrane(executable, pages, captures):
    with tempfile.TemporaryDirectory(prefix='kestrane-web-') as folder:
        config = pathlib.Path(folder, 'config.json')
        out = pathlib.Path(folder, 'results.json')
        config.write_text(json.dumps({
            'pages': [capture.kestrane_page_entry(page, captures) for page in pages],
            'out': str(out), 'parallel': PARALLEL, 'timeoutMs': TIMEOUT_MS, 'dialog': DIALOG,
            'viewport': capture.VIEWPORT,
        }))
        env = dict(os.environ, KESTRANE_WEB_HARNESS=str(config))
        env.pop('KESTRANE_SCRIPT_RUNTIME', None)
        try:
            process = subprocess.run([executable, str(HERE / 'harness' / 'kestrane')], env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                     timeout=60 + len(pages) * TIMEOUT_MS / 1000 / PARALLEL)
        except subprocess.TimeoutExpired as expired:
            printed = expired.output.decode(errors='replace') if isinstance(expired.output, bytes) else expired.output
            raise RuntimeError(f'kestrane did not finish in {expired.timeout:.0f} s:\n{printed}') from None
        if not out.exists():
            raise RuntimeError(f'kestrane wrote no results (exit {process.returncode}):\n{process.stdout}')
        return json.loads(out.read_text())


def chromium_executable():
    for name in ('chromium', 'chromium-browser'):
        found = shutil.which(name)
        if found:
            return found
    raise RuntimeError('chromium is not installed: run scripts/setup')


class Chromium:
    """One headless chromium, driven over the debugging pipe; its targets' sessions are flattened into it."""

    def __init__(self, profile):
        commands_read, self.commands = os.pipe()
        self.events, events_write = os.pipe()
        # The pages are the project's own files and reach no network, so the sandbox (which needs user
        # namespaces that containers often lack) buys nothing here; /dev/shm may be tiny in a container.
        arguments = [chromium_executable(), '--headless', '--no-sandbox', '--disable-dev-shm-usage',
                     '--remote-debugging-pipe', '--user-data-dir=' + profile,
                     '--disable-gpu', '--disable-background-networking', '--disable-component-update',
                     '--disable-sync', '--no-first-run', '--no-default-browser-check', '--mute-audio',
                     '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1', 'about:blank']

        # The pipe is chromium's descriptors 3 (commands) and 4 (replies and events); every other descriptor
        # of this process is closed on exec.
        def pipes_as_3_and_4():
            events_copy = os.dup(events_write)
            os.dup2(commands_read, 3)
            os.dup2(events_copy, 4)
            os.set_inheritable(3, True)
            os.set_inheritable(4, True)

        self.log_path = pathlib.Path(profile, 'harness-chromium.log')
        self.log = open(self.log_path, 'wb')
        self.process = subprocess.Popen(arguments, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT, close_fds=False, preexec_fn=pipes_as_3_and_4)
        os.close(commands_read)
        os.close(events_write)
        self.next_id = 1
        self.lock = threading.Condition()
        self.replies = {}
        self.listeners = {}
        self.closed = False
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        buffer = b''
        with os.fdopen(self.events, 'rb', buffering=0) as events:
            while True:
                chunk = events.read(1 << 16)
                if not chunk:
                    break
                buffer += chunk
                while b'\0' in buffer:
                    raw, buffer = buffer.split(b'\0', 1)
                    message = json.loads(raw)
                    with self.lock:
                        if 'id' in message:
                            self.replies[message['id']] = message
                            self.lock.notify_all()
                            continue
                        listener = self.listeners.get(message.get('sessionId'))
                    if listener:
                        listener(message['method'], message.get('params', {}))
        with self.lock:
            self.closed = True
            self.lock.notify_all()

    def send(self, method, params=None, session=None, wait=True):
        with self.lock:
            message_id = self.next_id
            self.next_id += 1
        message = {'id': message_id, 'method': method, 'params': params or {}}
        if session:
            message['sessionId'] = session
        os.write(self.commands, json.dumps(message).encode() + b'\0')
        if not wait:
            return None
        with self.lock:
            while message_id not in self.replies and not self.closed:
                self.lock.wait()
            reply = self.replies.pop(message_id, None)
        if reply is None:
            raise RuntimeError(f'chromium went (exit {self.process.poll()}); it printed:\n{self.printed()}')
        if 'error' in reply:
            raise RuntimeError(f'{method}: {reply["error"]}')
        return reply['result']

    def click(self, session, point):
        """A page's clickAt() request: a left press and release at its point, as the user's mouse gives them."""
        for kind in ('mousePressed', 'mouseReleased'):
            self.send('Input.dispatchMouseEvent', {'type': kind, 'x': point['x'], 'y': point['y'], 'button': 'left',
                                                   'buttons': 1 if kind == 'mousePressed' else 0, 'clickCount': 1},
                      session, wait=False)

    def run_page(self, page, captures):
        target = self.send('Target.createTarget', {'url': 'about:blank'})['targetId']
        session = self.send('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
        if page['capture']:
            capture.prepare_chromium_page(self, session)
        done = threading.Event()
        result = {'console': []}

        def listen(method, params):
            if method == 'Runtime.consoleAPICalled':
                text = ' '.join(str(arg.get('value', arg.get('description', ''))) for arg in params['args'])
                if text.startswith(MARKER) and 'observations' not in result:
                    result['observations'] = json.loads(text[len(MARKER):])
                    done.set()
                elif text.startswith(INPUT_MARKER):
                    self.click(session, json.loads(text[len(INPUT_MARKER):]))
                else:
                    result['console'].append(text)
            elif method == 'Runtime.exceptionThrown':
                details = params['exceptionDetails']
                result['console'].append(details.get('exception', {}).get('description', details.get('text')))
            elif method == 'Page.javascriptDialogOpening':
                result['console'].append(f'dialog {params["type"]}: {params["message"]}')
                self.send('Page.handleJavaScriptDialog', DIALOG, session, wait=False)

        with self.lock:
            self.listeners[session] = listen
        self.send('Runtime.enable', session=session)
        self.send('Page.enable', session=session)
        self.send('Page.navigate', {'url': page['url']}, session)
        if not done.wait(TIMEOUT_MS / 1000):
            result['error'] = f'no finish() within {TIMEOUT_MS} ms; chromium printed:\n{self.printed()}'
        elif page['capture']:
            capture.capture_chromium_page(self, session, page, captures)
        self.send('Target.closeTarget', {'targetId': target})
        return result

    def printed(self):
        self.log.flush()
        return self.log_path.read_text(errors='replace')[-4000:]

    def close(self):
        try:
            self.send('Browser.close', wait=False)
            self.process.wait(timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        self.log.close()


def run_chromium(pages, captures):
    with tempfile.TemporaryDirectory(prefix='chromium-web-') as profile:
        browser = Chromium(profile)
        # A first start on a fresh machine (profile, font caches) can take longer than a page may: the pages'
        # clocks start once chromium answers.
        browser.send('Browser.getVersion')
        results = {}
        queue = list(pages)
        queue_lock = threading.Lock()

        def work():
            while True:
                with queue_lock:
                    if not queue:
                        return
                    page = queue.pop(0)
                results[page['id']] = browser.run_page(page, captures)

        workers = [threading.Thread(target=work) for _ in range(PARALLEL)]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join()
        # Chromium is the yardstick: a page it did not finish beside three others on a loaded machine (its
        # frames come late then) runs once more alone before kestrane's observations are held against it.
        for page in pages:
            if 'error' in results[page['id']]:
                results[page['id']] = browser.run_page(page, captures)
        browser.close()
        return results


def compare(page, kestrane, chromium):
    """The faults of one page: none when the two agree (as its difference file allows)."""
    faults = []
    for name, result in (('kestrane', kestrane), ('chromium', chromium)):
        if result is None:
            faults.append(f'{name}: no result')
        elif 'error' in result:
            faults.append(f'{name}: {result["error"]}; console: {result.get("console")}')
    if faults:
        return faults
    difference_file = page['path'].with_name(page['path'].stem + '.difference.json')
    difference = json.loads(difference_file.read_text()) if difference_file.exists() else {}
    if difference and not difference.get('reason'):
        faults.append(f'{difference_file.name} gives no reason')
    listed = set(difference.get('kestrane', {})) | set(difference.get('chromium', {}))
    for name, result in (('kestrane', kestrane), ('chromium', chromium)):
        for key, expected in difference.get(name, {}).items():
            values = [value for seen_key, value in result['observations'] if seen_key == key]
            if not values or any(value != expected for value in values):
                faults.append(f'{name} gives {key} = {values}, {difference_file.name} says {expected!r}')
    ours = [entry for entry in kestrane['observations'] if entry[0] not in listed]
    theirs = [entry for entry in chromium['observations'] if entry[0] not in listed]
    if ours != theirs:
        faults.append('the observations differ:\n' + describe_difference(ours, theirs))
    return faults


def describe_difference(ours, theirs):
    lines = []
    for index in range(max(len(ours), len(theirs))):
        mine = ours[index] if index < len(ours) else None
        other = theirs[index] if index < len(theirs) else None
        mark = '  ' if mine == other else '! '
        lines.append(f'{mark}{index}: kestrane {json.dumps(mine)}  chromium {json.dumps(other)}')
    return '\n'.join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--kestrane', required=True, help='the kestrane executable')
    parser.add_argument('--only', action='append', default=[], help='run only pages whose name holds this text')
    parser.add_argument('--captures', help='where the captured pages\' pictures go (default: a folder of the run)')
    arguments = parser.parse_args()
    server = start_server()
    pages = find_pages(arguments.only, server.server_address[1])
    if not pages:
        print('no pages')
        return 1
    captures = capture.captures_folder(arguments.captures)
    results = {}

    def run(name, function, *args):
        try:
            results[name] = function(*args)
        except Exception as error:  # the other browser's run still reports
            print(f'{name} did not run: {error}')

    threads = [threading.Thread(target=run, args=('kestrane', run_kestrane, arguments.kestrane, pages, captures)),
               threading.Thread(target=run, args=('chromium', run_chromium, pages, captures))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if len(results) != 2:
        return 1
    # The pages that agree first, so that a log read from its end shows the faults.
    faults_of = {}
    for page in pages:
        faults = compare(page, results['kestrane'].get(page['id']), results['chromium'].get(page['id']))
        if page['capture'] and not faults:
            faults = capture.compare_captures(page, captures)
        faults_of[page['id']] = faults
    failed = [page_id for page_id, faults in faults_of.items() if faults]
    for page_id, faults in faults_of.items():
        if not faults:
            print('ok   ' + page_id)
    for page_id in failed:
        print('FAIL ' + page_id)
        for fault in faults_of[page_id]:
            print('     ' + fault.replace('\n', '\n     '))
    print(f'{len(pages) - len(failed)} of {len(pages)} pages agree')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
