#include "engine/renderer/web/network_members_script.h"

namespace web {

// Runs once per context with (global, native). `native.load` is the one road out: it checks the request, runs
// it through the frame's loader, checks the answer's read and calls back with an answer object or null (refused
// or failed; the console heard why). Events go through the context's EventTarget when it has one; until then
// only the `on...` handlers hear them.
const char kNetworkMembersScript[] = R"js(
(function (global, native) {
  'use strict';
  const EventTargetBase = typeof global.EventTarget === 'function' ? global.EventTarget : Object;
  const hasEventTarget = EventTargetBase !== Object;

  function domException(message, name) {
    if (typeof global.DOMException === 'function') return new global.DOMException(message, name);
    const error = new Error(message);
    error.name = name;
    return error;
  }
  function makeEvent(type, init) {
    const event = new global.Event(type);
    for (const key of Object.keys(init || {})) {
      Object.defineProperty(event, key, { value: init[key], enumerable: true, configurable: true });
    }
    return event;
  }
  function fire(target, type, init) {
    const event = makeEvent(type, init);
    if (hasEventTarget) {
      target.dispatchEvent(event);
      return event;
    }
    const handler = target['on' + type];
    if (typeof handler === 'function') {
      try {
        handler.call(target, event);
      } catch (error) {
        native.reportError(error);
      }
    }
    return event;
  }
  // The `on...` handler attributes: with an EventTarget each is one listener that calls the current handler.
  function defineHandlers(proto, types) {
    for (const type of types) {
      const slot = Symbol('on' + type);
      Object.defineProperty(proto, 'on' + type, {
        get() { return this[slot] === undefined ? null : this[slot]; },
        set(handler) {
          const first = this[slot] === undefined;
          this[slot] = typeof handler === 'function' ? handler : null;
          if (first && hasEventTarget) {
            this.addEventListener(type, (event) => {
              const current = this[slot];
              if (typeof current === 'function') return current.call(this, event);
            });
          }
        },
        enumerable: true,
        configurable: true,
      });
    }
  }
  const later = (task) => Promise.resolve().then(task);

  // ---- Headers
  const forbiddenRequestHeaders = new Set([
    'accept-charset', 'accept-encoding', 'access-control-request-headers', 'access-control-request-method',
    'connection', 'content-length', 'cookie', 'cookie2', 'date', 'dnt', 'expect', 'host', 'keep-alive', 'origin',
    'referer', 'te', 'trailer', 'transfer-encoding', 'upgrade', 'via']);
  function isForbiddenRequestHeader(name) {
    return forbiddenRequestHeaders.has(name) || name.startsWith('proxy-') || name.startsWith('sec-');
  }
  const tokenPattern = /^[!#$%&'*+\-.^_`|~0-9A-Za-z]+$/;
  function normalizeValue(value) { return String(value).replace(/^[\t\n\r ]+|[\t\n\r ]+$/g, ''); }
  function checkHeader(operation, name, value) {
    if (!tokenPattern.test(name)) {
      throw new TypeError(`Failed to execute '${operation}' on 'Headers': Invalid name`);
    }
    if (value !== undefined && /[\0\n\r]/.test(value)) {
      throw new TypeError(`Failed to execute '${operation}' on 'Headers': Invalid value`);
    }
  }
  const headerList = Symbol('headerList');
  const headerGuard = Symbol('headerGuard');
  class Headers {
    constructor(init) {
      this[headerList] = [];
      this[headerGuard] = 'none';
      if (init === undefined || init === null) return;
      if (init instanceof Headers) {
        for (const [name, value] of init[headerList]) this.append(name, value);
      } else if (typeof init === 'object' && typeof init[Symbol.iterator] === 'function') {
        for (const pair of init) {
          const entry = Array.from(pair);
          if (entry.length !== 2) {
            throw new TypeError("Failed to construct 'Headers': The provided value cannot be converted to a sequence.");
          }
          this.append(entry[0], entry[1]);
        }
      } else if (typeof init === 'object') {
        for (const name of Object.keys(init)) this.append(name, init[name]);
      } else {
        throw new TypeError("Failed to construct 'Headers': The provided value is not of type '(record<ByteString, ByteString> or sequence<sequence<ByteString>>)'.");
      }
    }
    append(name, value) {
      name = String(name);
      value = normalizeValue(value);
      checkHeader('append', name, value);
      const lower = name.toLowerCase();
      if (this[headerGuard] === 'immutable') throw new TypeError("Failed to execute 'append' on 'Headers': Headers are immutable");
      if (this[headerGuard] === 'request' && isForbiddenRequestHeader(lower)) return;
      this[headerList].push([lower, value]);
    }
    delete(name) {
      name = String(name);
      checkHeader('delete', name);
      if (this[headerGuard] === 'immutable') throw new TypeError("Failed to execute 'delete' on 'Headers': Headers are immutable");
      const lower = name.toLowerCase();
      this[headerList] = this[headerList].filter(([key]) => key !== lower);
    }
    get(name) {
      name = String(name);
      checkHeader('get', name);
      const lower = name.toLowerCase();
      const values = this[headerList].filter(([key]) => key === lower).map(([, value]) => value);
      return values.length ? values.join(', ') : null;
    }
    getSetCookie() {
      return this[headerList].filter(([key]) => key === 'set-cookie').map(([, value]) => value);
    }
    has(name) {
      name = String(name);
      checkHeader('has', name);
      const lower = name.toLowerCase();
      return this[headerList].some(([key]) => key === lower);
    }
    set(name, value) {
      name = String(name);
      value = normalizeValue(value);
      checkHeader('set', name, value);
      if (this[headerGuard] === 'immutable') throw new TypeError("Failed to execute 'set' on 'Headers': Headers are immutable");
      const lower = name.toLowerCase();
      if (this[headerGuard] === 'request' && isForbiddenRequestHeader(lower)) return;
      const index = this[headerList].findIndex(([key]) => key === lower);
      if (index < 0) {
        this[headerList].push([lower, value]);
        return;
      }
      this[headerList][index][1] = value;
      this[headerList] = this[headerList].filter(([key], i) => key !== lower || i <= index);
    }
    // Sorted by name, one entry per name (set-cookie excepted), as the standard iterates them.
    *entries() {
      const names = [...new Set(this[headerList].map(([key]) => key))].sort();
      for (const name of names) {
        if (name === 'set-cookie') {
          for (const value of this.getSetCookie()) yield [name, value];
        } else {
          yield [name, this.get(name)];
        }
      }
    }
    *keys() { for (const [name] of this.entries()) yield name; }
    *values() { for (const [, value] of this.entries()) yield value; }
    forEach(callback, thisArg) { for (const [name, value] of this.entries()) callback.call(thisArg, value, name, this); }
    [Symbol.iterator]() { return this.entries(); }
    get [Symbol.toStringTag]() { return 'Headers'; }
  }
  function headersFromList(list, guard) {
    const headers = new Headers();
    for (let i = 0; i + 1 < list.length; i += 2) headers[headerList].push([list[i].toLowerCase(), list[i + 1]]);
    headers[headerGuard] = guard;
    return headers;
  }
  function flatHeaders(headers) {
    const flat = [];
    for (const [name, value] of headers[headerList]) flat.push(name, value);
    return flat;
  }

  // ---- FormData
  const formEntries = Symbol('formEntries');
  class FormData {
    constructor(form) {
      this[formEntries] = [];
      if (form === undefined) return;
      const entries = native.formEntries(form);
      if (!entries) {
        throw new TypeError("Failed to construct 'FormData': parameter 1 is not of type 'HTMLFormElement'.");
      }
      for (let i = 0; i + 1 < entries.length; i += 2) this[formEntries].push([entries[i], entries[i + 1]]);
    }
    append(name, value, filename) { this[formEntries].push([String(name), entryValue(value, filename)]); }
    delete(name) { name = String(name); this[formEntries] = this[formEntries].filter(([key]) => key !== name); }
    get(name) {
      name = String(name);
      const found = this[formEntries].find(([key]) => key === name);
      return found ? found[1] : null;
    }
    getAll(name) { name = String(name); return this[formEntries].filter(([key]) => key === name).map(([, v]) => v); }
    has(name) { name = String(name); return this[formEntries].some(([key]) => key === name); }
    set(name, value, filename) {
      name = String(name);
      const index = this[formEntries].findIndex(([key]) => key === name);
      const entry = [name, entryValue(value, filename)];
      if (index < 0) {
        this[formEntries].push(entry);
        return;
      }
      this[formEntries][index] = entry;
      this[formEntries] = this[formEntries].filter(([key], i) => key !== name || i <= index);
    }
    *entries() { for (const [name, value] of this[formEntries]) yield [name, value]; }
    *keys() { for (const [name] of this[formEntries]) yield name; }
    *values() { for (const [, value] of this[formEntries]) yield value; }
    forEach(callback, thisArg) { for (const [name, value] of this[formEntries]) callback.call(thisArg, value, name, this); }
    [Symbol.iterator]() { return this.entries(); }
    get [Symbol.toStringTag]() { return 'FormData'; }
  }
  function isBlob(value) { return typeof global.Blob === 'function' && value instanceof global.Blob; }
  function entryValue(value, filename) {
    if (!isBlob(value)) return String(value);
    if (typeof global.File === 'function' && (!(value instanceof global.File) || filename !== undefined)) {
      return new global.File([value], filename === undefined ? 'blob' : String(filename), { type: value.type });
    }
    return value;
  }

  // ---- Bodies: bytes (a Uint8Array) and a content type, or a Blob read when first asked.
  function bytesOf(view) { return new Uint8Array(view.buffer, view.byteOffset, view.byteLength).slice(); }
  function encode(text) { return new Uint8Array(native.encodeText(String(text))); }
  function concat(chunks) {
    const total = chunks.reduce((sum, chunk) => sum + chunk.length, 0);
    const out = new Uint8Array(total);
    let offset = 0;
    for (const chunk of chunks) {
      out.set(chunk, offset);
      offset += chunk.length;
    }
    return out;
  }
  async function blobBytes(blob) { return new Uint8Array(await blob.arrayBuffer()); }
  // {bytes | blob | parts, type}: what a body init turns into.
  function extractBody(init) {
    if (typeof init === 'string') return { bytes: encode(init), type: 'text/plain;charset=UTF-8' };
    if (init instanceof ArrayBuffer) return { bytes: new Uint8Array(init.slice(0)), type: null };
    if (ArrayBuffer.isView(init)) return { bytes: bytesOf(init), type: null };
    if (typeof global.URLSearchParams === 'function' && init instanceof global.URLSearchParams) {
      return { bytes: encode(init.toString()), type: 'application/x-www-form-urlencoded;charset=UTF-8' };
    }
    if (init instanceof FormData) return multipartBody(init);
    if (isBlob(init)) return { blob: init, type: init.type || null };
    return { bytes: encode(init), type: 'text/plain;charset=UTF-8' };
  }
  function multipartBody(form) {
    const boundary = '----KestraneFormBoundary' + Math.random().toString(36).slice(2, 18);
    const quote = (text) => text.replace(/\n/g, '%0A').replace(/\r/g, '%0D').replace(/"/g, '%22');
    const parts = [];
    for (const [name, value] of form[formEntries]) {
      if (typeof value === 'string') {
        parts.push(encode(`--${boundary}\r\nContent-Disposition: form-data; name="${quote(name)}"\r\n\r\n${value}\r\n`));
      } else {
        parts.push(encode(`--${boundary}\r\nContent-Disposition: form-data; name="${quote(name)}"; filename="${quote(value.name || 'blob')}"\r\nContent-Type: ${value.type || 'application/octet-stream'}\r\n\r\n`));
        parts.push(value);
        parts.push(encode('\r\n'));
      }
    }
    parts.push(encode(`--${boundary}--\r\n`));
    return { parts, type: 'multipart/form-data; boundary=' + boundary };
  }
  async function bodyBytes(body) {
    if (body.bytes) return body.bytes;
    if (body.blob) return blobBytes(body.blob);
    const chunks = [];
    for (const part of body.parts) chunks.push(part instanceof Uint8Array ? part : await blobBytes(part));
    return concat(chunks);
  }
  function parseUrlEncoded(text) {
    const form = new FormData();
    for (const piece of text.split('&')) {
      if (!piece) continue;
      const at = piece.indexOf('=');
      const decode = (s) => decodeURIComponent(s.replace(/\+/g, ' '));
      form.append(decode(at < 0 ? piece : piece.slice(0, at)), decode(at < 0 ? '' : piece.slice(at + 1)));
    }
    return form;
  }

  const bodyState = Symbol('body');
  const bodyUsed = Symbol('bodyUsed');
  // The Body members of Request and Response.
  const BodyMixin = {
    get bodyUsed() { return this[bodyUsed]; },
    get body() {
      const body = this[bodyState];
      if (!body || typeof global.ReadableStream !== 'function') return null;
      const self = this;
      return new global.ReadableStream({
        async start(controller) {
          self[bodyUsed] = true;
          controller.enqueue(await bodyBytes(body));
          controller.close();
        },
      });
    },
    async arrayBuffer() { const bytes = await consume(this, 'arrayBuffer'); return bytes.buffer; },
    async bytes() { return consume(this, 'bytes'); },
    async text() { return native.decodeText((await consume(this, 'text')).buffer); },
    async json() { return JSON.parse(native.decodeText((await consume(this, 'json')).buffer)); },
    async blob() {
      const bytes = await consume(this, 'blob');
      if (typeof global.Blob !== 'function') throw new TypeError("Failed to execute 'blob': Blob is not available");
      const type = this.headers.get('content-type');
      return new global.Blob([bytes], { type: type === null ? '' : type.toLowerCase() });
    },
    async formData() {
      const bytes = await consume(this, 'formData');
      const type = (this.headers.get('content-type') || '').toLowerCase();
      if (type.startsWith('application/x-www-form-urlencoded')) return parseUrlEncoded(native.decodeText(bytes.buffer));
      throw new TypeError("Failed to fetch");
    },
  };
  async function consume(owner, operation) {
    const kind = owner instanceof Request ? 'Request' : 'Response';
    if (owner[bodyUsed]) {
      throw new TypeError(`Failed to execute '${operation}' on '${kind}': body stream already read`);
    }
    owner[bodyUsed] = true;
    const body = owner[bodyState];
    return body ? bodyBytes(body) : new Uint8Array(0);
  }
  function mixBody(proto) {
    for (const name of Object.getOwnPropertyNames(BodyMixin)) {
      Object.defineProperty(proto, name, Object.getOwnPropertyDescriptor(BodyMixin, name));
    }
  }

  // ---- AbortController and AbortSignal
  const signalState = Symbol('signalState');
  class AbortSignal extends EventTargetBase {
    constructor(key) {
      if (key !== signalState) throw new TypeError('Illegal constructor');
      super();
      this[signalState] = { aborted: false, reason: undefined, algorithms: [] };
    }
    get aborted() { return this[signalState].aborted; }
    get reason() { return this[signalState].reason; }
    throwIfAborted() { if (this.aborted) throw this.reason; }
    static abort(reason) {
      const signal = new AbortSignal(signalState);
      signalAbort(signal, reason);
      return signal;
    }
    static timeout(milliseconds) {
      const signal = new AbortSignal(signalState);
      if (typeof global.setTimeout === 'function') {
        global.setTimeout(() => signalAbort(signal, domException('signal timed out', 'TimeoutError')), milliseconds);
      }
      return signal;
    }
    static any(signals) {
      const signal = new AbortSignal(signalState);
      for (const source of signals) {
        if (source.aborted) {
          signalAbort(signal, source.reason);
          return signal;
        }
      }
      for (const source of signals) source[signalState].algorithms.push(() => signalAbort(signal, source.reason));
      return signal;
    }
    get [Symbol.toStringTag]() { return 'AbortSignal'; }
  }
  defineHandlers(AbortSignal.prototype, ['abort']);
  function signalAbort(signal, reason) {
    const state = signal[signalState];
    if (state.aborted) return;
    state.aborted = true;
    state.reason = reason === undefined ? domException('signal is aborted without reason', 'AbortError') : reason;
    for (const algorithm of state.algorithms.splice(0)) algorithm();
    fire(signal, 'abort');
  }
  class AbortController {
    constructor() { this._signal = new AbortSignal(signalState); }
    get signal() { return this._signal; }
    abort(reason) { signalAbort(this._signal, reason); }
    get [Symbol.toStringTag]() { return 'AbortController'; }
  }

  // ---- Request and Response
  const requestState = Symbol('requestState');
  const standardMethods = ['DELETE', 'GET', 'HEAD', 'OPTIONS', 'POST', 'PUT'];
  class Request {
    constructor(input, init = {}) {
      let base = null;
      if (input instanceof Request) {
        base = input[requestState];
      } else {
        const url = native.resolve(String(input));
        if (url === undefined) throw new TypeError(`Failed to construct 'Request': Invalid URL`);
        if (/^[^:]*:\/\/[^/]*@/.test(url)) {
          throw new TypeError(`Failed to construct 'Request': Request cannot be constructed from a URL that includes credentials: ${input}`);
        }
        base = { url, method: 'GET', headers: [], mode: 'cors', credentials: 'same-origin', redirect: 'follow',
                 signal: null, body: null, cache: 'default' };
      }
      let method = init.method !== undefined ? String(init.method) : base.method;
      if (!tokenPattern.test(method)) throw new TypeError(`Failed to construct 'Request': '${method}' is not a valid HTTP method.`);
      if (standardMethods.includes(method.toUpperCase())) method = method.toUpperCase();
      if (['CONNECT', 'TRACE', 'TRACK'].includes(method.toUpperCase())) {
        throw new TypeError(`Failed to construct 'Request': '${method}' HTTP method is unsupported.`);
      }
      const mode = init.mode !== undefined ? String(init.mode) : base.mode;
      if (mode === 'navigate') throw new TypeError("Failed to construct 'Request': Cannot construct a Request with a RequestInit whose mode member is set as 'navigate'.");
      this[requestState] = {
        url: base.url, method, mode,
        credentials: init.credentials !== undefined ? String(init.credentials) : base.credentials,
        redirect: init.redirect !== undefined ? String(init.redirect) : base.redirect,
        cache: init.cache !== undefined ? String(init.cache) : base.cache,
        signal: init.signal !== undefined ? init.signal : base.signal,
      };
      this._headers = new Headers(init.headers !== undefined ? init.headers : (input instanceof Request ? input.headers : undefined));
      this._headers[headerGuard] = 'request';
      this[headerGuard] = 'request';
      let body = input instanceof Request ? input[bodyState] : null;
      if (init.body !== undefined && init.body !== null) {
        if (method === 'GET' || method === 'HEAD') {
          throw new TypeError("Failed to construct 'Request': Request with GET/HEAD method cannot have body.");
        }
        body = extractBody(init.body);
        if (body.type && !this._headers.has('content-type')) this._headers.append('content-type', body.type);
      }
      if (input instanceof Request && init.body === undefined && input[bodyUsed]) {
        throw new TypeError("Failed to construct 'Request': Cannot construct a Request with a Request object that has already been used.");
      }
      this[bodyState] = body;
      this[bodyUsed] = false;
      this._signal = new AbortSignal(signalState);
      const parent = this[requestState].signal;
      if (parent) {
        if (parent.aborted) signalAbort(this._signal, parent.reason);
        else parent[signalState].algorithms.push(() => signalAbort(this._signal, parent.reason));
      }
    }
    get url() { return this[requestState].url; }
    get method() { return this[requestState].method; }
    get headers() { return this._headers; }
    get mode() { return this[requestState].mode; }
    get credentials() { return this[requestState].credentials; }
    get redirect() { return this[requestState].redirect; }
    get cache() { return this[requestState].cache; }
    get signal() { return this._signal; }
    get destination() { return ''; }
    get referrer() { return 'about:client'; }
    clone() {
      if (this[bodyUsed]) throw new TypeError("Failed to execute 'clone' on 'Request': Request body is already used");
      return new Request(this);
    }
    get [Symbol.toStringTag]() { return 'Request'; }
  }
  mixBody(Request.prototype);

  const responseState = Symbol('responseState');
  const nullBodyStatuses = [101, 103, 204, 205, 304];
  class Response {
    constructor(body = null, init = {}) {
      const status = init.status !== undefined ? Number(init.status) : 200;
      if (!(status >= 200 && status <= 599)) {
        throw new RangeError(`Failed to construct 'Response': The status provided (${status}) is outside the range [200, 599].`);
      }
      const statusText = init.statusText !== undefined ? String(init.statusText) : '';
      this[responseState] = { status, statusText, type: 'default', url: '', redirected: false };
      this._headers = new Headers(init.headers);
      this[bodyState] = null;
      this[bodyUsed] = false;
      if (body !== null && body !== undefined) {
        if (nullBodyStatuses.includes(status)) {
          throw new TypeError("Failed to construct 'Response': Response with null body status cannot have body");
        }
        this[bodyState] = extractBody(body);
        if (this[bodyState].type && !this._headers.has('content-type')) this._headers.append('content-type', this[bodyState].type);
      }
    }
    get type() { return this[responseState].type; }
    get url() { return this[responseState].url; }
    get redirected() { return this[responseState].redirected; }
    get status() { return this[responseState].status; }
    get ok() { return this.status >= 200 && this.status <= 299; }
    get statusText() { return this[responseState].statusText; }
    get headers() { return this._headers; }
    clone() {
      if (this[bodyUsed]) throw new TypeError("Failed to execute 'clone' on 'Response': Response body is already used");
      const copy = Object.create(Response.prototype);
      copy[responseState] = { ...this[responseState] };
      copy._headers = new Headers(this._headers);
      copy._headers[headerGuard] = this._headers[headerGuard];
      copy[bodyState] = this[bodyState];
      copy[bodyUsed] = false;
      return copy;
    }
    static error() {
      const response = new Response(null, { status: 200 });
      response[responseState] = { status: 0, statusText: '', type: 'error', url: '', redirected: false };
      response._headers[headerGuard] = 'immutable';
      return response;
    }
    static json(data, init = {}) {
      const text = JSON.stringify(data);
      if (text === undefined) throw new TypeError("Failed to execute 'json' on 'Response': The data is not JSON serializable");
      const headers = new Headers(init.headers);
      if (!headers.has('content-type')) headers.set('content-type', 'application/json');
      return new Response(text, { ...init, headers });
    }
    static redirect(url, status = 302) {
      const resolved = native.resolve(String(url));
      if (resolved === undefined) throw new TypeError("Failed to execute 'redirect' on 'Response': Invalid URL");
      if (![301, 302, 303, 307, 308].includes(status)) throw new RangeError("Failed to execute 'redirect' on 'Response': Invalid status code");
      const response = new Response(null, { status, headers: { location: resolved } });
      response._headers[headerGuard] = 'immutable';
      return response;
    }
    get [Symbol.toStringTag]() { return 'Response'; }
  }
  mixBody(Response.prototype);
  // An answer of the loader as the page sees it: an opaque one shows nothing of itself.
  function responseFromLoad(answer) {
    const response = Object.create(Response.prototype);
    const opaque = answer.tainting === 'opaque';
    response[responseState] = {
      status: opaque ? 0 : answer.status, statusText: opaque ? '' : answer.statusText,
      type: answer.tainting, url: opaque ? '' : answer.url, redirected: answer.redirected,
    };
    response._headers = headersFromList(opaque ? [] : answer.headers, 'immutable');
    response[bodyState] = opaque ? null : { bytes: new Uint8Array(answer.body), type: null };
    response[bodyUsed] = false;
    return response;
  }
  const modes = { cors: 0, 'no-cors': 1, 'same-origin': 2 };

  global.fetch = function fetch(input, init) {
    return new Promise((resolve, reject) => {
      const request = new Request(input, init);
      const signal = request.signal;
      if (signal.aborted) {
        reject(signal.reason);
        return;
      }
      let settled = false;
      signal[signalState].algorithms.push(() => {
        if (settled) return;
        settled = true;
        reject(signal.reason);
      });
      const state = request[requestState];
      const start = (bytes) => native.load(state.method, state.url, flatHeaders(request.headers),
        bytes ? bytes.buffer : null, modes[state.mode] ?? 0, 0, false, (answer) => {
          if (settled) return;
          settled = true;
          if (!answer) {
            reject(new TypeError('Failed to fetch'));
            return;
          }
          resolve(responseFromLoad(answer));
        });
      const body = request[bodyState];
      if (!body) {
        start(null);
        return;
      }
      request[bodyUsed] = true;
      bodyBytes(body).then(start, reject);
    });
  };

  // ---- XMLHttpRequest
  const xhrState = Symbol('xhrState');
  const xhrEvents = ['readystatechange', 'loadstart', 'progress', 'abort', 'error', 'load', 'timeout', 'loadend'];
  class XMLHttpRequestEventTarget extends EventTargetBase {
    get [Symbol.toStringTag]() { return 'XMLHttpRequestEventTarget'; }
  }
  defineHandlers(XMLHttpRequestEventTarget.prototype, xhrEvents.filter((type) => type !== 'readystatechange'));
  class XMLHttpRequestUpload extends XMLHttpRequestEventTarget {
    get [Symbol.toStringTag]() { return 'XMLHttpRequestUpload'; }
  }
  function progress(target, type, loaded, total) {
    const init = { lengthComputable: total > 0, loaded, total };
    if (typeof global.ProgressEvent === 'function') {
      const event = new global.ProgressEvent(type, init);
      if (hasEventTarget) return target.dispatchEvent(event);
    }
    fire(target, type, init);
  }
  class XMLHttpRequest extends XMLHttpRequestEventTarget {
    constructor() {
      super();
      this[xhrState] = {
        readyState: 0, method: 'GET', url: '', async: true, headers: new Headers(), sent: false, response: null,
        responseType: '', timeout: 0, withCredentials: false, generation: 0, mime: null, error: false,
      };
      this._upload = new XMLHttpRequestUpload();
    }
    get readyState() { return this[xhrState].readyState; }
    get upload() { return this._upload; }
    get timeout() { return this[xhrState].timeout; }
    set timeout(value) { this[xhrState].timeout = Number(value) >>> 0; }
    get withCredentials() { return this[xhrState].withCredentials; }
    set withCredentials(value) { this[xhrState].withCredentials = Boolean(value); }
    get responseType() { return this[xhrState].responseType; }
    set responseType(value) {
      value = String(value);
      if (!['', 'arraybuffer', 'blob', 'document', 'json', 'text'].includes(value)) return;
      const state = this[xhrState];
      if (state.readyState >= 3) {
        throw domException("Failed to set the 'responseType' property on 'XMLHttpRequest': The response type cannot be set if the object's state is LOADING or DONE.", 'InvalidStateError');
      }
      if (!state.async && state.readyState === 1 && !state.sent) {
        throw domException("Failed to set the 'responseType' property on 'XMLHttpRequest': The response type cannot be changed for synchronous requests made from a document.", 'InvalidAccessError');
      }
      state.responseType = value;
    }
    open(method, url, async = true, user, password) {
      const state = this[xhrState];
      method = String(method);
      if (!tokenPattern.test(method)) throw domException(`Failed to execute 'open' on 'XMLHttpRequest': '${method}' is not a valid HTTP method.`, 'SyntaxError');
      if (['CONNECT', 'TRACE', 'TRACK'].includes(method.toUpperCase())) {
        throw domException(`Failed to execute 'open' on 'XMLHttpRequest': '${method}' HTTP method is unsupported.`, 'SecurityError');
      }
      const resolved = native.resolve(String(url));
      if (resolved === undefined) throw domException(`Failed to execute 'open' on 'XMLHttpRequest': Invalid URL`, 'SyntaxError');
      if (standardMethods.includes(method.toUpperCase())) method = method.toUpperCase();
      state.generation++;
      Object.assign(state, { method, url: resolved, async: Boolean(async), headers: new Headers(), sent: false,
                             response: null, error: false });
      state.headers[headerGuard] = 'request';
      if (state.readyState !== 1) {
        state.readyState = 1;
        fire(this, 'readystatechange');
      }
    }
    setRequestHeader(name, value) {
      const state = this[xhrState];
      if (state.readyState !== 1 || state.sent) {
        throw domException("Failed to execute 'setRequestHeader' on 'XMLHttpRequest': The object's state must be OPENED.", 'InvalidStateError');
      }
      name = String(name);
      value = normalizeValue(value);
      if (!tokenPattern.test(name)) throw domException(`Failed to execute 'setRequestHeader' on 'XMLHttpRequest': '${name}' is not a valid HTTP header field name.`, 'SyntaxError');
      if (isForbiddenRequestHeader(name.toLowerCase())) {
        native.consoleError(`Refused to set unsafe header "${name}"`);
        return;
      }
      state.headers[headerGuard] = 'none';
      if (state.headers.has(name)) state.headers.set(name, state.headers.get(name) + ', ' + value);
      else state.headers.append(name, value);
      state.headers[headerGuard] = 'request';
    }
    overrideMimeType(mime) {
      const state = this[xhrState];
      if (state.readyState >= 3) throw domException("Failed to execute 'overrideMimeType' on 'XMLHttpRequest': MimeType cannot be overridden when the state is LOADING or DONE.", 'InvalidStateError');
      state.mime = String(mime);
    }
    send(body = null) {
      const state = this[xhrState];
      if (state.readyState !== 1 || state.sent) {
        throw domException("Failed to execute 'send' on 'XMLHttpRequest': The object's state must be OPENED.", 'InvalidStateError');
      }
      if (state.method === 'GET' || state.method === 'HEAD') body = null;
      let extracted = null;
      if (body !== null && body !== undefined) {
        extracted = extractBody(body);
        if (extracted.type && !state.headers.has('content-type')) state.headers.append('content-type', extracted.type);
      }
      state.sent = true;
      const generation = state.generation;
      const finish = (answer) => {
        if (state.generation !== generation) return;
        if (!answer) {
          networkError(this, 'error', generation);
          return;
        }
        state.response = answer.tainting === 'opaque' ? null : answer;
        state.responseHeaders = headersFromList(answer.headers, 'immutable');
        if (!state.async) {
          state.readyState = 4;
          return;
        }
        state.readyState = 2;
        fire(this, 'readystatechange');
        if (state.generation !== generation) return;
        state.readyState = 3;
        fire(this, 'readystatechange');
        if (state.generation !== generation) return;
        const length = answer.body.byteLength;
        progress(this, 'progress', length, length);
        if (state.generation !== generation) return;
        state.readyState = 4;
        state.sent = false;
        fire(this, 'readystatechange');
        if (state.generation !== generation) return;
        progress(this, 'load', length, length);
        if (state.generation !== generation) return;
        progress(this, 'loadend', length, length);
      };
      const start = (bytes) => native.load(state.method, state.url, flatHeaders(state.headers), bytes ? bytes.buffer : null,
                                           0, 1, !state.async, (answer) => {
        if (state.async) {
          finish(answer);
          return;
        }
        state.sent = false;
        if (!answer) {
          state.readyState = 4;
          state.error = true;
          throw domException(`Failed to execute 'send' on 'XMLHttpRequest': Failed to load '${state.url}'.`, 'NetworkError');
        }
        finish(answer);
        fire(this, 'readystatechange');
        fire(this, 'load');
        fire(this, 'loadend');
      });
      if (!state.async) {
        if (extracted && !extracted.bytes) throw new TypeError('A synchronous request cannot send a Blob');
        start(extracted && extracted.bytes);
        return;
      }
      progress(this, 'loadstart', 0, 0);
      if (state.generation !== generation) return;
      if (state.timeout > 0 && typeof global.setTimeout === 'function') {
        global.setTimeout(() => {
          if (state.generation === generation && state.readyState !== 4) networkError(this, 'timeout', generation);
        }, state.timeout);
      }
      if (!extracted) start(null);
      else bodyBytes(extracted).then(start, () => networkError(this, 'error', generation));
    }
    abort() {
      const state = this[xhrState];
      const generation = ++state.generation;
      if ((state.readyState === 1 && state.sent) || state.readyState === 2 || state.readyState === 3) {
        networkError(this, 'abort', generation);
      }
      if (state.generation === generation && state.readyState === 4) state.readyState = 0;
    }
    get status() { const r = this[xhrState].response; return r && this[xhrState].readyState >= 2 ? r.status : 0; }
    get statusText() { const r = this[xhrState].response; return r && this[xhrState].readyState >= 2 ? r.statusText : ''; }
    get responseURL() { const r = this[xhrState].response; return r ? r.url : ''; }
    getResponseHeader(name) {
      const state = this[xhrState];
      if (!state.response || state.readyState < 2) return null;
      return state.responseHeaders.get(name);
    }
    getAllResponseHeaders() {
      const state = this[xhrState];
      if (!state.response || state.readyState < 2) return '';
      let text = '';
      for (const [name, value] of state.responseHeaders) text += `${name}: ${value}\r\n`;
      return text;
    }
    get responseText() {
      const state = this[xhrState];
      if (state.responseType !== '' && state.responseType !== 'text') {
        throw domException(`Failed to read the 'responseText' property from 'XMLHttpRequest': The value is only accessible if the object's 'responseType' is '' or 'text' (was '${state.responseType}').`, 'InvalidStateError');
      }
      if (!state.response || state.readyState < 3) return '';
      return native.decodeText(state.response.body);
    }
    get response() {
      const state = this[xhrState];
      if (state.responseType === '' || state.responseType === 'text') return this.responseText;
      if (!state.response || state.readyState !== 4) return null;
      if (state.responseType === 'arraybuffer') return state.response.body;
      if (state.responseType === 'json') {
        try {
          return JSON.parse(native.decodeText(state.response.body));
        } catch (error) {
          return null;
        }
      }
      if (state.responseType === 'blob' && typeof global.Blob === 'function') {
        const type = state.mime || state.responseHeaders.get('content-type') || '';
        return new global.Blob([state.response.body], { type });
      }
      return null;
    }
    get responseXML() { return null; }
    get [Symbol.toStringTag]() { return 'XMLHttpRequest'; }
  }
  defineHandlers(XMLHttpRequest.prototype, ['readystatechange']);
  function networkError(xhr, type, generation) {
    const state = xhr[xhrState];
    state.readyState = 4;
    state.sent = false;
    state.response = null;
    state.error = true;
    fire(xhr, 'readystatechange');
    if (state.generation !== generation) return;
    progress(xhr, type, 0, 0);
    if (state.generation !== generation) return;
    progress(xhr, 'loadend', 0, 0);
  }
  for (const [name, value] of [['UNSENT', 0], ['OPENED', 1], ['HEADERS_RECEIVED', 2], ['LOADING', 3], ['DONE', 4]]) {
    Object.defineProperty(XMLHttpRequest, name, { value, enumerable: true });
    Object.defineProperty(XMLHttpRequest.prototype, name, { value, enumerable: true });
  }

  // ---- EventSource: the answer's whole text is its stream; when it ends the source connects again.
  const sourceState = Symbol('sourceState');
  class EventSource extends EventTargetBase {
    constructor(url, init = {}) {
      super();
      const resolved = native.resolve(String(url));
      if (resolved === undefined) throw domException(`Failed to construct 'EventSource': The URL '${url}' is invalid.`, 'SyntaxError');
      this[sourceState] = { url: resolved, readyState: 0, lastEventId: '', retry: 3000,
                            withCredentials: Boolean(init.withCredentials) };
      connectSource(this);
    }
    get url() { return this[sourceState].url; }
    get readyState() { return this[sourceState].readyState; }
    get withCredentials() { return this[sourceState].withCredentials; }
    close() { this[sourceState].readyState = 2; }
    get [Symbol.toStringTag]() { return 'EventSource'; }
  }
  defineHandlers(EventSource.prototype, ['open', 'message', 'error']);
  for (const [name, value] of [['CONNECTING', 0], ['OPEN', 1], ['CLOSED', 2]]) {
    Object.defineProperty(EventSource, name, { value, enumerable: true });
    Object.defineProperty(EventSource.prototype, name, { value, enumerable: true });
  }
  function connectSource(source) {
    const state = source[sourceState];
    const headers = ['accept', 'text/event-stream', 'cache-control', 'no-cache'];
    if (state.lastEventId) headers.push('last-event-id', state.lastEventId);
    native.load('GET', state.url, headers, null, 0, 0, false, (answer) => {
      if (state.readyState === 2) return;
      const type = answer ? (headersFromList(answer.headers, 'immutable').get('content-type') || '') : '';
      if (!answer || answer.status !== 200 || !/^text\/event-stream\s*(;|$)/i.test(type)) {
        if (answer && answer.status === 200) {
          native.consoleError(`EventSource's response has a MIME type ("${type}") that is not "text/event-stream". Aborting the connection.`);
        }
        state.readyState = 2;
        fire(source, 'error');
        return;
      }
      state.readyState = 1;
      fire(source, 'open');
      dispatchStream(source, native.decodeText(answer.body), native.originOf(answer.url));
      if (state.readyState === 2) return;
      state.readyState = 0;
      fire(source, 'error');
      if (state.readyState === 2) return;
      if (typeof global.setTimeout !== 'function') {
        state.readyState = 2;
        return;
      }
      global.setTimeout(() => { if (state.readyState === 0) connectSource(source); }, state.retry);
    });
  }
  function dispatchStream(source, text, origin) {
    const state = source[sourceState];
    let data = '', eventType = '';
    for (const line of text.replace(/^\uFEFF/, '').split(/\r\n|\r|\n/)) {
      if (state.readyState === 2) return;
      if (line === '') {
        if (data !== '') {
          if (data.endsWith('\n')) data = data.slice(0, -1);
          const init = { data, origin, lastEventId: state.lastEventId };
          const event = typeof global.MessageEvent === 'function' && hasEventTarget
            ? new global.MessageEvent(eventType || 'message', init) : null;
          if (event) source.dispatchEvent(event);
          else if (!eventType || eventType === 'message') fire(source, 'message', init);
        }
        data = '';
        eventType = '';
        continue;
      }
      if (line.startsWith(':')) continue;
      const colon = line.indexOf(':');
      const field = colon < 0 ? line : line.slice(0, colon);
      let value = colon < 0 ? '' : line.slice(colon + 1);
      if (value.startsWith(' ')) value = value.slice(1);
      if (field === 'event') eventType = value;
      else if (field === 'data') data += value + '\n';
      else if (field === 'id' && !value.includes('\0')) state.lastEventId = value;
      else if (field === 'retry' && /^\d+$/.test(value)) state.retry = Number(value);
    }
  }

  // ---- WebSocket: the page's object over the connection the network service gives (native.openWebSocket).
  const socketState = Symbol('socketState');
  class WebSocket extends EventTargetBase {
    constructor(url, protocols = []) {
      super();
      let resolved = native.resolve(String(url));
      if (resolved === undefined) throw domException(`Failed to construct 'WebSocket': The URL '${url}' is invalid.`, 'SyntaxError');
      resolved = resolved.replace(/^http(s?):/, 'ws$1:');
      if (!/^wss?:/.test(resolved)) {
        throw domException(`Failed to construct 'WebSocket': The URL's scheme must be either 'http', 'https', 'ws', or 'wss'. '${resolved.split(':')[0]}' is not allowed.`, 'SyntaxError');
      }
      if (resolved.includes('#')) {
        throw domException(`Failed to construct 'WebSocket': The URL contains a fragment identifier ('${resolved.slice(resolved.indexOf('#') + 1)}'). Fragment identifiers are not allowed in WebSocket URLs.`, 'SyntaxError');
      }
      protocols = typeof protocols === 'string' ? [protocols] : Array.from(protocols, String);
      for (const protocol of protocols) {
        if (!tokenPattern.test(protocol) || protocols.indexOf(protocol) !== protocols.lastIndexOf(protocol)) {
          throw domException(`Failed to construct 'WebSocket': The subprotocol '${protocol}' is invalid.`, 'SyntaxError');
        }
      }
      const state = { url: resolved, readyState: 0, protocol: '', extensions: '', binaryType: 'blob',
                      bufferedAmount: 0, channel: null };
      this[socketState] = state;
      state.channel = native.openWebSocket(resolved, protocols, {
        connected: (protocol, extensions) => {
          if (state.readyState !== 0) return;
          state.readyState = 1;
          state.protocol = protocol;
          state.extensions = extensions;
          fire(this, 'open');
        },
        message: (binary, payload) => {
          if (state.readyState !== 1) return;
          let data = payload;
          if (!binary) data = native.decodeText(payload);
          else if (state.binaryType === 'blob' && typeof global.Blob === 'function') data = new global.Blob([payload]);
          const init = { data, origin: native.originOf(state.url) };
          if (typeof global.MessageEvent === 'function' && hasEventTarget) this.dispatchEvent(new global.MessageEvent('message', init));
          else fire(this, 'message', init);
        },
        sent: (size) => { state.bufferedAmount = Math.max(0, state.bufferedAmount - size); },
        closed: (wasClean, code, reason) => {
          if (state.readyState === 3) return;
          const failed = !wasClean && state.readyState !== 2;
          state.readyState = 3;
          if (failed) fire(this, 'error');
          fire(this, 'close', { wasClean, code, reason });
        },
      });
    }
    get url() { return this[socketState].url; }
    get readyState() { return this[socketState].readyState; }
    get bufferedAmount() { return this[socketState].bufferedAmount; }
    get protocol() { return this[socketState].protocol; }
    get extensions() { return this[socketState].extensions; }
    get binaryType() { return this[socketState].binaryType; }
    set binaryType(value) { if (value === 'blob' || value === 'arraybuffer') this[socketState].binaryType = value; }
    send(data) {
      const state = this[socketState];
      if (state.readyState === 0) {
        throw domException("Failed to execute 'send' on 'WebSocket': Still in CONNECTING state.", 'InvalidStateError');
      }
      if (state.readyState !== 1) return;
      const send = (binary, bytes) => {
        state.bufferedAmount += bytes.byteLength;
        native.sendWebSocket(state.channel, binary, bytes.buffer);
      };
      if (typeof data === 'string') send(false, encode(data));
      else if (data instanceof ArrayBuffer) send(true, new Uint8Array(data.slice(0)));
      else if (ArrayBuffer.isView(data)) send(true, bytesOf(data));
      else if (isBlob(data)) blobBytes(data).then((bytes) => { if (state.readyState === 1) send(true, bytes); });
      else send(false, encode(data));
    }
    close(code, reason) {
      const state = this[socketState];
      if (code !== undefined && code !== 1000 && !(code >= 3000 && code <= 4999)) {
        throw domException(`Failed to execute 'close' on 'WebSocket': The close code must be either 1000, or between 3000 and 4999. ${code} is neither.`, 'InvalidAccessError');
      }
      reason = reason === undefined ? '' : String(reason);
      if (encode(reason).byteLength > 123) {
        throw domException("Failed to execute 'close' on 'WebSocket': The close reason must not be greater than 123 UTF-8 bytes.", 'SyntaxError');
      }
      if (state.readyState >= 2) return;
      state.readyState = 2;
      native.closeWebSocket(state.channel, code === undefined ? 1005 : code, reason);
    }
    get [Symbol.toStringTag]() { return 'WebSocket'; }
  }
  defineHandlers(WebSocket.prototype, ['open', 'message', 'error', 'close']);
  for (const [name, value] of [['CONNECTING', 0], ['OPEN', 1], ['CLOSING', 2], ['CLOSED', 3]]) {
    Object.defineProperty(WebSocket, name, { value, enumerable: true });
    Object.defineProperty(WebSocket.prototype, name, { value, enumerable: true });
  }
  if (typeof global.CloseEvent !== 'function' && hasEventTarget) {
    global.CloseEvent = class CloseEvent extends global.Event {
      constructor(type, init = {}) {
        super(type, init);
        this._init = { wasClean: Boolean(init.wasClean), code: Number(init.code || 0), reason: String(init.reason || '') };
      }
      get wasClean() { return this._init.wasClean; }
      get code() { return this._init.code; }
      get reason() { return this._init.reason; }
    };
  }

  const classes = { Headers, Request, Response, FormData, AbortController, AbortSignal, XMLHttpRequest,
                    XMLHttpRequestEventTarget, XMLHttpRequestUpload, EventSource, WebSocket };
  for (const name of Object.keys(classes)) {
    Object.defineProperty(global, name, { value: classes[name], writable: true, configurable: true });
  }
})
)js";

}  // namespace web
