// Runs in the page served from app://h/index.html: each line it logs is compared by the main script.
(async () => {
  const log = (...parts) => console.log(parts.join(' '));
  const read = async (url, init) => {
    const response = await fetch(url, init);
    return [response, await response.text()];
  };
  const attempt = async (name, url, init) => {
    try {
      const [response, body] = await read(url, init);
      log(name, response.status, JSON.stringify(body.slice(0, 60)));
    } catch (error) {
      log(name, error.name);
    }
  };
  let [response, body] = await read('app://h/text');
  log('text', response.status, response.headers.get('content-type'), body);
  response = await fetch('app://h/json404');
  log('json404', response.status, response.statusText, response.headers.get('content-type'),
      JSON.stringify(await response.json()));
  response = await fetch('app://h/two');
  log('two', response.headers.get('x-two'));
  [response, body] = await read('app://h/post', { method: 'POST', body: 'abc', headers: { 'x-a': '1' } });
  log('post', body);
  [response, body] = await read('app://h/twice');
  log('twice', body);
  for (const scheme of ['app', 'txt', 'bin', 'files', 'str', 'web']) {
    [response, body] = await read(`${scheme}://h/r`);
    log('redirect', scheme, response.redirected, response.url, JSON.stringify(body.trim()));
  }
  [response, body] = await read('app://h/see-other', { method: 'POST', body: 'abc' });
  log('see-other', response.url, body);
  await attempt('null', 'app://h/null');
  await attempt('empty-buffer', 'bin://h/empty');
  await attempt('stream-null-data', 'str://h/null-data');
  await attempt('stream-early-end', 'str://h/early');
  await attempt('stream-utf8', 'str://h/utf8');
  await attempt('stream-text-data', 'str://h/text-data');
  await attempt('stream-error', 'str://h/error');
  const big = new Uint8Array(await (await fetch('str://h/big')).arrayBuffer());
  let sum = 0;
  for (let i = 0; i < big.length; i += 4096) sum = (sum + big[i]) % 65536;
  log('stream-big', big.length, sum);
  [response, body] = await read('web://h/hop');
  log('fetch-hop', response.status, response.url, body);
  [response, body] = await read('web://h/post');
  log('fetch-post', body);
  [response, body] = await read('web://h/no-type');
  log('fetch-no-type', body);
  await attempt('plain', 'plain://h/x');
  await attempt('fetch-only', 'fetchonly://h/x');
  log('page: done');
})();
