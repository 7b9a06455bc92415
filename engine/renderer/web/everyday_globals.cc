/*
 * Defines a context's everyday web globals in one script: DOMException, text encoding, base64,
 * structuredClone, performance, crypto, Blob, File, FileReader and the URL classes. The script is
 * a function that gets the global object and a `native` object, whose C++ callbacks supply the
 * clock, random bytes, digests, cloning and URL parsing. InstallEverydayGlobals builds `native`,
 * runs the script once and calls its function; from then on the callbacks run when the page uses a
 * global that needs them. The context's event loop has to exist first, and EventTarget too if
 * FileReader is to extend it, because the script picks the reader's base class while it installs.
 */
#include "engine/renderer/web/everyday_globals.h"

#include <openssl/evp.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/base/logging.h"
#include "engine/base/rand_util.h"
#include "engine/ipc/cloneable_message.h"
#include "engine/net/url.h"
#include "engine/renderer/web/context_event_loop.h"
#include "engine/renderer/web/script_message_codec.h"
#include "engine/renderer/web/script_text.h"

namespace web {
namespace {

// The globals' script: a function of the global and the engine's `native` members.
constexpr char kEverydayGlobals[] = R"js(
(function (global, native) {
  'use strict';
  const define = (name, value) =>
    Object.defineProperty(global, name, { value, writable: true, configurable: true, enumerable: false });

  // DOMException, with the legacy codes of its names.
  const kCodes = {
    IndexSizeError: 1, HierarchyRequestError: 3, WrongDocumentError: 4, InvalidCharacterError: 5,
    NoModificationAllowedError: 7, NotFoundError: 8, NotSupportedError: 9, InvalidStateError: 11,
    SyntaxError: 12, InvalidModificationError: 13, NamespaceError: 14, InvalidAccessError: 15,
    TypeMismatchError: 17, SecurityError: 18, NetworkError: 19, AbortError: 20, URLMismatchError: 21,
    QuotaExceededError: 22, TimeoutError: 23, InvalidNodeTypeError: 24, DataCloneError: 25,
  };
  if (typeof global.DOMException !== 'function') {
    class DOMException extends Error {
      constructor(message = '', name = 'Error') {
        super(String(message));
        Object.defineProperty(this, 'name', { value: String(name), configurable: true, writable: true });
      }
      get code() { return kCodes[this.name] || 0; }
    }
    for (const [name, code] of Object.entries(kCodes)) {
      const constant = name.replace(/Error$/, '').replace(/([a-z])([A-Z])/g, '$1_$2').toUpperCase() + '_ERR';
      Object.defineProperty(DOMException, constant, { value: code });
      Object.defineProperty(DOMException.prototype, constant, { value: code });
    }
    define('DOMException', DOMException);
  }
  const domError = (message, name) => new global.DOMException(message, name);
  const failed = (member, owner, reason) => `Failed to execute '${member}' on '${owner}': ${reason}`;

  // UTF-8 both ways, as the Encoding standard has it: lone surrogates and bad bytes become U+FFFD.
  function utf8Encode(text) {
    const out = [];
    for (let i = 0; i < text.length; i++) {
      let c = text.charCodeAt(i);
      if (c >= 0xd800 && c <= 0xdbff && i + 1 < text.length) {
        const d = text.charCodeAt(i + 1);
        if (d >= 0xdc00 && d <= 0xdfff) {
          c = 0x10000 + ((c - 0xd800) << 10) + (d - 0xdc00);
          i++;
        }
      }
      if (c >= 0xd800 && c <= 0xdfff) c = 0xfffd;
      if (c < 0x80) out.push(c);
      else if (c < 0x800) out.push(0xc0 | (c >> 6), 0x80 | (c & 63));
      else if (c < 0x10000) out.push(0xe0 | (c >> 12), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63));
      else out.push(0xf0 | (c >> 18), 0x80 | ((c >> 12) & 63), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63));
    }
    return new Uint8Array(out);
  }
  // Decodes `bytes` from `state` ({needed, seen, lower, upper, code}); with `flush` an unfinished sequence is
  // an error. Gives the text, or null at the first error when `fatal`.
  function utf8Decode(bytes, state, flush, fatal) {
    let out = '';
    const push = (code) => { out += String.fromCodePoint(code); };
    for (let i = 0; i < bytes.length; i++) {
      const byte = bytes[i];
      if (state.needed === 0) {
        if (byte <= 0x7f) { push(byte); continue; }
        if (byte >= 0xc2 && byte <= 0xdf) { state.needed = 1; state.code = byte & 0x1f; }
        else if (byte >= 0xe0 && byte <= 0xef) {
          if (byte === 0xe0) state.lower = 0xa0;
          if (byte === 0xed) state.upper = 0x9f;
          state.needed = 2; state.code = byte & 0xf;
        } else if (byte >= 0xf0 && byte <= 0xf4) {
          if (byte === 0xf0) state.lower = 0x90;
          if (byte === 0xf4) state.upper = 0x8f;
          state.needed = 3; state.code = byte & 0x7;
        } else {
          if (fatal) return null;
          push(0xfffd);
        }
        continue;
      }
      if (byte < state.lower || byte > state.upper) {
        state.needed = state.seen = state.code = 0;
        state.lower = 0x80; state.upper = 0xbf;
        if (fatal) return null;
        push(0xfffd);
        i--;
        continue;
      }
      state.lower = 0x80; state.upper = 0xbf;
      state.code = (state.code << 6) | (byte & 0x3f);
      if (++state.seen === state.needed) {
        push(state.code);
        state.needed = state.seen = state.code = 0;
      }
    }
    if (flush && state.needed !== 0) {
      state.needed = state.seen = state.code = 0;
      state.lower = 0x80; state.upper = 0xbf;
      if (fatal) return null;
      push(0xfffd);
    }
    return out;
  }
  const newDecoderState = () => ({ needed: 0, seen: 0, lower: 0x80, upper: 0xbf, code: 0 });
  function bytesOf(source, member, owner) {
    if (source instanceof ArrayBuffer || (typeof SharedArrayBuffer === 'function' && source instanceof SharedArrayBuffer)) {
      return new Uint8Array(source);
    }
    if (ArrayBuffer.isView(source)) return new Uint8Array(source.buffer, source.byteOffset, source.byteLength);
    throw new TypeError(failed(member, owner, "The provided value is not of type '(ArrayBuffer or ArrayBufferView)'."));
  }

  class TextEncoder {
    get encoding() { return 'utf-8'; }
    encode(input = '') { return utf8Encode(String(input)); }
    encodeInto(source, destination) {
      if (!(destination instanceof Uint8Array)) {
        throw new TypeError(failed('encodeInto', 'TextEncoder', "parameter 2 is not of type 'Uint8Array'."));
      }
      source = String(source);
      let read = 0;
      let written = 0;
      for (const character of source) {
        const bytes = utf8Encode(character);
        if (written + bytes.length > destination.length) break;
        destination.set(bytes, written);
        written += bytes.length;
        read += character.length;
      }
      return { read, written };
    }
  }
  define('TextEncoder', TextEncoder);

  const kUtf8Labels = ['unicode-1-1-utf-8', 'unicode11utf8', 'unicode20utf8', 'utf-8', 'utf8', 'x-unicode20utf8'];
  class TextDecoder {
    #fatal; #ignoreBOM; #state = newDecoderState(); #bomSeen = false;
    constructor(label = 'utf-8', options = {}) {
      const name = String(label).trim().toLowerCase();
      if (!kUtf8Labels.includes(name)) {
        throw new RangeError(`Failed to construct 'TextDecoder': The encoding label provided ('${label}') is invalid.`);
      }
      this.#fatal = Boolean(options && options.fatal);
      this.#ignoreBOM = Boolean(options && options.ignoreBOM);
    }
    get encoding() { return 'utf-8'; }
    get fatal() { return this.#fatal; }
    get ignoreBOM() { return this.#ignoreBOM; }
    decode(input, options = {}) {
      const bytes = input === undefined ? new Uint8Array(0) : bytesOf(input, 'decode', 'TextDecoder');
      const stream = Boolean(options && options.stream);
      let text = utf8Decode(bytes, this.#state, !stream, this.#fatal);
      if (text === null) {
        this.#state = newDecoderState();
        this.#bomSeen = false;
        throw new TypeError(failed('decode', 'TextDecoder', 'The encoded data was not valid.'));
      }
      if (!this.#ignoreBOM && !this.#bomSeen && text.length > 0) {
        if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
        this.#bomSeen = true;
      }
      if (!stream) this.#bomSeen = false;
      return text;
    }
  }
  define('TextDecoder', TextDecoder);

  // Base64 of Latin-1 text, as the HTML standard has it.
  const kBase64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  define('btoa', function btoa(data) {
    if (arguments.length < 1) throw new TypeError(failed('btoa', 'Window', '1 argument required, but only 0 present.'));
    data = String(data);
    let out = '';
    for (let i = 0; i < data.length; i += 3) {
      const codes = [data.charCodeAt(i), data.charCodeAt(i + 1), data.charCodeAt(i + 2)];
      for (let j = 0; j < 3 && i + j < data.length; j++) {
        if (codes[j] > 0xff) {
          throw domError(failed('btoa', 'Window', 'The string to be encoded contains characters outside of the Latin1 range.'),
                         'InvalidCharacterError');
        }
      }
      const [a, b = 0, c = 0] = codes.map((code) => (Number.isNaN(code) ? 0 : code));
      const left = data.length - i;
      out += kBase64[a >> 2] + kBase64[((a & 3) << 4) | (b >> 4)];
      out += left > 1 ? kBase64[((b & 15) << 2) | (c >> 6)] : '=';
      out += left > 2 ? kBase64[c & 63] : '=';
    }
    return out;
  });
  define('atob', function atob(data) {
    if (arguments.length < 1) throw new TypeError(failed('atob', 'Window', '1 argument required, but only 0 present.'));
    let text = String(data).replace(/[\t\n\f\r ]/g, '');
    if (text.length % 4 === 0) text = text.replace(/==?$/, '');
    if (text.length % 4 === 1 || /[^A-Za-z0-9+/]/.test(text)) {
      throw domError(failed('atob', 'Window', 'The string to be decoded is not correctly encoded.'), 'InvalidCharacterError');
    }
    let out = '';
    let buffer = 0;
    let bits = 0;
    for (const character of text) {
      buffer = (buffer << 6) | kBase64.indexOf(character);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out += String.fromCharCode((buffer >> bits) & 0xff);
      }
    }
    return out;
  });

  define('structuredClone', function structuredClone(value, options = undefined) {
    if (arguments.length < 1) {
      throw new TypeError(failed('structuredClone', 'Window', '1 argument required, but only 0 present.'));
    }
    try {
      return native.clone(value);
    } catch (error) {
      // The codec's refusals are plain errors (as the main process's scripts know them); a page hears the
      // DataCloneError of the standard.
      if (error instanceof Error && error.constructor === Error && /could not be cloned/.test(error.message)) {
        throw domError(failed('structuredClone', 'Window', error.message), 'DataCloneError');
      }
      throw error;
    }
  });

  // performance: the context's clock and its marks and measures.
  const entries = [];
  class PerformanceEntry {
    constructor(name, entryType, startTime, duration, detail) {
      Object.defineProperties(this, {
        name: { value: name, enumerable: true }, entryType: { value: entryType, enumerable: true },
        startTime: { value: startTime, enumerable: true }, duration: { value: duration, enumerable: true },
        detail: { value: detail === undefined ? null : native.clone(detail), enumerable: true },
      });
    }
    toJSON() { return { name: this.name, entryType: this.entryType, startTime: this.startTime, duration: this.duration }; }
  }
  const markTime = (member, name) => {
    if (typeof name === 'number') return name;
    for (let i = entries.length - 1; i >= 0; i--) {
      if (entries[i].entryType === 'mark' && entries[i].name === name) return entries[i].startTime;
    }
    throw domError(failed(member, 'Performance', `The mark '${name}' does not exist.`), 'SyntaxError');
  };
  const performance = {
    now: native.now,
    get timeOrigin() { return native.timeOrigin; },
    mark(name, options = {}) {
      const startTime = options && options.startTime !== undefined ? Number(options.startTime) : native.now();
      const entry = new PerformanceEntry(String(name), 'mark', startTime, 0, options ? options.detail : undefined);
      entries.push(entry);
      return entry;
    },
    measure(name, start = undefined, end = undefined) {
      let detail;
      if (start !== null && typeof start === 'object') {
        detail = start.detail;
        end = start.end;
        start = start.start;
      }
      const startTime = start === undefined ? 0 : markTime('measure', typeof start === 'number' ? start : String(start));
      const endTime = end === undefined ? native.now() : markTime('measure', typeof end === 'number' ? end : String(end));
      const entry = new PerformanceEntry(String(name), 'measure', startTime, endTime - startTime, detail);
      entries.push(entry);
      return entry;
    },
    getEntries() { return entries.slice().sort((a, b) => a.startTime - b.startTime); },
    getEntriesByType(type) { return performance.getEntries().filter((entry) => entry.entryType === String(type)); },
    getEntriesByName(name, type = undefined) {
      return performance.getEntries().filter((entry) => entry.name === String(name) && (type === undefined || entry.entryType === String(type)));
    },
    clearMarks(name = undefined) { clearEntries('mark', name); },
    clearMeasures(name = undefined) { clearEntries('measure', name); },
    toJSON() { return { timeOrigin: native.timeOrigin }; },
  };
  function clearEntries(type, name) {
    for (let i = entries.length - 1; i >= 0; i--) {
      if (entries[i].entryType === type && (name === undefined || entries[i].name === String(name))) entries.splice(i, 1);
    }
  }
  define('performance', performance);

  // crypto: random values from the system's generator; digests of the SHA family.
  const kIntegerArrays = ['Int8Array', 'Uint8Array', 'Uint8ClampedArray', 'Int16Array', 'Uint16Array', 'Int32Array',
                          'Uint32Array', 'BigInt64Array', 'BigUint64Array'];
  const kDigests = { 'sha-1': 'SHA-1', 'sha-256': 'SHA-256', 'sha-384': 'SHA-384', 'sha-512': 'SHA-512' };
  const subtle = {
    digest(algorithm, data) {
      return new Promise((resolve) => {
        const name = typeof algorithm === 'string' ? algorithm : algorithm && algorithm.name;
        const known = kDigests[String(name).toLowerCase()];
        if (!known) throw domError('Algorithm: Unrecognized name', 'NotSupportedError');
        const bytes = bytesOf(data, 'digest', 'SubtleCrypto');
        resolve(native.digest(known, bytes.slice()));
      });
    },
  };
  const crypto = {
    getRandomValues(array) {
      if (!ArrayBuffer.isView(array) || !kIntegerArrays.includes(array.constructor.name)) {
        throw domError(failed('getRandomValues', 'Crypto', "The provided ArrayBufferView is of type '" +
                              (array && array.constructor ? array.constructor.name : typeof array) + "', which is not an integer array type."),
                       'TypeMismatchError');
      }
      if (array.byteLength > 65536) {
        throw domError(failed('getRandomValues', 'Crypto', `The ArrayBufferView's byte length (${array.byteLength}) exceeds the number of bytes of entropy available via this API (65536).`),
                       'QuotaExceededError');
      }
      native.randomBytes(new Uint8Array(array.buffer, array.byteOffset, array.byteLength));
      return array;
    },
    randomUUID() {
      const bytes = native.randomBytes(new Uint8Array(16));
      bytes[6] = (bytes[6] & 0x0f) | 0x40;
      bytes[8] = (bytes[8] & 0x3f) | 0x80;
      const hex = Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
      return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
    },
    subtle,
  };
  define('crypto', crypto);

  // Blob and File keep their bytes; FileReader reads them in tasks of its own, with its events.
  const blobBytes = new WeakMap();
  const normaliseType = (type) => (/^[\x20-\x7e]*$/.test(String(type)) ? String(type).toLowerCase() : '');
  class Blob {
    constructor(parts = [], options = {}) {
      if (parts === null || typeof parts !== 'object' || typeof parts[Symbol.iterator] !== 'function') {
        throw new TypeError("Failed to construct 'Blob': The provided value cannot be converted to a sequence.");
      }
      const chunks = [];
      for (const part of parts) {
        if (part instanceof Blob) chunks.push(blobBytes.get(part));
        else if (part instanceof ArrayBuffer || ArrayBuffer.isView(part)) chunks.push(bytesOf(part).slice());
        else chunks.push(utf8Encode(String(part)));
      }
      const size = chunks.reduce((total, chunk) => total + chunk.length, 0);
      const bytes = new Uint8Array(size);
      let offset = 0;
      for (const chunk of chunks) {
        bytes.set(chunk, offset);
        offset += chunk.length;
      }
      blobBytes.set(this, bytes);
      this._type = normaliseType(options && options.type !== undefined ? options.type : '');
    }
    get size() { return blobBytes.get(this).length; }
    get type() { return this._type; }
    slice(start = 0, end = undefined, contentType = '') {
      const bytes = blobBytes.get(this);
      const clamp = (index) => (index < 0 ? Math.max(bytes.length + index, 0) : Math.min(index, bytes.length));
      const from = clamp(Math.trunc(Number(start)) || 0);
      const to = end === undefined ? bytes.length : clamp(Math.trunc(Number(end)) || 0);
      const slice = new Blob([], { type: contentType });
      blobBytes.set(slice, bytes.slice(from, Math.max(from, to)));
      return slice;
    }
    text() { return Promise.resolve(utf8Decode(blobBytes.get(this), newDecoderState(), true, false)); }
    arrayBuffer() { return Promise.resolve(blobBytes.get(this).slice().buffer); }
    bytes() { return Promise.resolve(blobBytes.get(this).slice()); }
    get [Symbol.toStringTag]() { return 'Blob'; }
  }
  define('Blob', Blob);
  class File extends Blob {
    constructor(parts, name, options = {}) {
      if (arguments.length < 2) {
        throw new TypeError(`Failed to construct 'File': 2 arguments required, but only ${arguments.length} present.`);
      }
      super(parts, options);
      this._name = String(name);
      this._lastModified = options && options.lastModified !== undefined ? Number(options.lastModified) : Date.now();
    }
    get name() { return this._name; }
    get lastModified() { return this._lastModified; }
    get webkitRelativePath() { return ''; }
    get [Symbol.toStringTag]() { return 'File'; }
  }
  define('File', File);

  const kReaderEvents = ['loadstart', 'progress', 'load', 'abort', 'error', 'loadend'];
  // A reader is an EventTarget where the context has one (a window; a worker's reader keeps its own listeners)
  // and its events are ProgressEvents; its `on...` handlers hear each event after the listeners.
  const ReaderBase = typeof global.EventTarget === 'function' ? global.EventTarget : Object;
  const readerListeners = new WeakMap();
  const listenersOf = (reader, type) => {
    let byType = readerListeners.get(reader);
    if (!byType) readerListeners.set(reader, byType = new Map());
    if (!byType.has(type)) byType.set(type, []);
    return byType.get(type);
  };
  class FileReader extends ReaderBase {
    #generation = 0;
    constructor() {
      super();
      this.readyState = FileReader.EMPTY;
      this.result = null;
      this.error = null;
      for (const type of kReaderEvents) this['on' + type] = null;
    }
    #fire(type, loaded, total) {
      if (ReaderBase !== Object) {
        const init = { lengthComputable: true, loaded, total };
        this.dispatchEvent(typeof global.ProgressEvent === 'function' ? new global.ProgressEvent(type, init) : new global.Event(type));
        return;
      }
      const event = { type, target: this, currentTarget: this, loaded, total, lengthComputable: true };
      const handler = this['on' + type];
      const listeners = listenersOf(this, type).concat(typeof handler === 'function' ? [handler] : []);
      for (const listener of listeners) {
        try {
          listener.call(this, event);
        } catch (error) {
          global.reportError(error);
        }
      }
    }
    #read(blob, member, convert) {
      if (!(blob instanceof Blob)) {
        throw new TypeError(failed(member, 'FileReader', "parameter 1 is not of type 'Blob'."));
      }
      if (this.readyState === FileReader.LOADING) {
        throw domError(failed(member, 'FileReader', 'The object is already busy reading Blobs.'), 'InvalidStateError');
      }
      this.readyState = FileReader.LOADING;
      this.result = null;
      this.error = null;
      const generation = ++this.#generation;
      const bytes = blobBytes.get(blob);
      const steps = [
        () => this.#fire('loadstart', 0, bytes.length),
        () => this.#fire('progress', bytes.length, bytes.length),
        () => {
          this.readyState = FileReader.DONE;
          this.result = convert(bytes, blob);
          this.#fire('load', bytes.length, bytes.length);
        },
        () => this.#fire('loadend', bytes.length, bytes.length),
      ];
      const next = () => {
        if (generation !== this.#generation || steps.length === 0) return;
        steps.shift()();
        global.setTimeout(next, 0);
      };
      global.setTimeout(next, 0);
    }
    readAsArrayBuffer(blob) { this.#read(blob, 'readAsArrayBuffer', (bytes) => bytes.slice().buffer); }
    readAsBinaryString(blob) { this.#read(blob, 'readAsBinaryString', (bytes) => Array.from(bytes, (byte) => String.fromCharCode(byte)).join('')); }
    readAsText(blob, encoding = 'utf-8') {
      this.#read(blob, 'readAsText', (bytes) => new TextDecoder(encoding).decode(bytes));
    }
    readAsDataURL(blob) {
      this.#read(blob, 'readAsDataURL', (bytes, source) =>
        `data:${source.type || 'application/octet-stream'};base64,` + global.btoa(Array.from(bytes, (byte) => String.fromCharCode(byte)).join('')));
    }
    abort() {
      if (this.readyState !== FileReader.LOADING) return;
      ++this.#generation;
      this.readyState = FileReader.DONE;
      this.result = null;
      this.#fire('abort', 0, 0);
      this.#fire('loadend', 0, 0);
    }
  }
  if (ReaderBase === Object) {
    FileReader.prototype.addEventListener = function (type, listener) {
      const list = listenersOf(this, type);
      if (typeof listener === 'function' && !list.includes(listener)) list.push(listener);
    };
    FileReader.prototype.removeEventListener = function (type, listener) {
      const list = listenersOf(this, type);
      if (list.includes(listener)) list.splice(list.indexOf(listener), 1);
    };
  }
  for (const [name, value] of [['EMPTY', 0], ['LOADING', 1], ['DONE', 2]]) {
    Object.defineProperty(FileReader, name, { value });
    Object.defineProperty(FileReader.prototype, name, { value });
  }
  define('FileReader', FileReader);

  // URL and URLSearchParams: the engine's URL parser gives the parts; the rest follows the URL standard.
  const kDefaultPorts = { 'http:': '80', 'https:': '443', 'ws:': '80', 'wss:': '443', 'ftp:': '21' };
  function percentDecode(text) {
    const bytes = [];
    for (let i = 0; i < text.length; i++) {
      if (text[i] === '%' && /^[0-9a-fA-F]{2}$/.test(text.slice(i + 1, i + 3))) {
        bytes.push(parseInt(text.slice(i + 1, i + 3), 16));
        i += 2;
      } else {
        for (const byte of utf8Encode(text[i])) bytes.push(byte);
      }
    }
    return utf8Decode(bytes, newDecoderState(), true, false);
  }
  function formEncode(text) {
    let out = '';
    for (const byte of utf8Encode(String(text))) {
      const c = String.fromCharCode(byte);
      if (/[A-Za-z0-9*\-._]/.test(c)) out += c;
      else if (byte === 0x20) out += '+';
      else out += '%' + byte.toString(16).toUpperCase().padStart(2, '0');
    }
    return out;
  }
  const parseQuery = (query) => query.split('&').filter((piece) => piece.length > 0).map((piece) => {
    const equals = piece.indexOf('=');
    const name = equals < 0 ? piece : piece.slice(0, equals);
    const value = equals < 0 ? '' : piece.slice(equals + 1);
    return [percentDecode(name.replace(/\+/g, ' ')), percentDecode(value.replace(/\+/g, ' '))];
  });

  const urlRecords = new WeakMap();
  class URLSearchParams {
    #list = []; #url = null;
    constructor(init = '') {
      if (init instanceof URLSearchParams) {
        this.#list = init.#list.map((pair) => pair.slice());
      } else if (init !== null && typeof init === 'object' && typeof init[Symbol.iterator] === 'function') {
        for (const pair of init) {
          const items = Array.from(pair);
          if (items.length !== 2) {
            throw new TypeError("Failed to construct 'URLSearchParams': The provided value cannot be converted to a sequence.");
          }
          this.#list.push([String(items[0]), String(items[1])]);
        }
      } else if (init !== null && typeof init === 'object') {
        for (const key of Object.keys(init)) this.#list.push([key, String(init[key])]);
      } else {
        const text = String(init);
        this.#list = parseQuery(text.startsWith('?') ? text.slice(1) : text);
      }
    }
    static _forUrl(url, query) {
      const params = new URLSearchParams(query);
      params.#url = url;
      return params;
    }
    _replace(query) { this.#list = parseQuery(query); }
    #update() {
      if (!this.#url) return;
      const text = this.toString();
      urlRecords.get(this.#url).query = text === '' ? null : text;
    }
    get size() { return this.#list.length; }
    append(name, value) { this.#list.push([String(name), String(value)]); this.#update(); }
    delete(name, value = undefined) {
      name = String(name);
      this.#list = this.#list.filter(([key, item]) => key !== name || (value !== undefined && item !== String(value)));
      this.#update();
    }
    get(name) {
      const pair = this.#list.find(([key]) => key === String(name));
      return pair ? pair[1] : null;
    }
    getAll(name) { return this.#list.filter(([key]) => key === String(name)).map(([, value]) => value); }
    has(name, value = undefined) {
      return this.#list.some(([key, item]) => key === String(name) && (value === undefined || item === String(value)));
    }
    set(name, value) {
      name = String(name);
      const index = this.#list.findIndex(([key]) => key === name);
      if (index < 0) {
        this.#list.push([name, String(value)]);
      } else {
        this.#list[index][1] = String(value);
        this.#list = this.#list.filter(([key], i) => key !== name || i === index);
      }
      this.#update();
    }
    sort() {
      // Stable, by code units.
      this.#list = this.#list.map((pair, index) => [pair, index])
        .sort(([a, i], [b, j]) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : i - j)).map(([pair]) => pair);
      this.#update();
    }
    forEach(callback, thisArg = undefined) {
      for (const [key, value] of this.#list.slice()) callback.call(thisArg, value, key, this);
    }
    *entries() { for (const pair of this.#list.slice()) yield pair.slice(); }
    *keys() { for (const [key] of this.#list.slice()) yield key; }
    *values() { for (const [, value] of this.#list.slice()) yield value; }
    [Symbol.iterator]() { return this.entries(); }
    toString() { return this.#list.map(([key, value]) => formEncode(key) + '=' + formEncode(value)).join('&'); }
    get [Symbol.toStringTag]() { return 'URLSearchParams'; }
  }
  define('URLSearchParams', URLSearchParams);

  // A URL's record: {scheme, username, password, host, port, path, query, fragment, authority}, from the engine's
  // parse of `input` against `base`; null when it does not parse.
  function parseRecord(input, base) {
    const parts = native.parseUrl(String(input), base === undefined ? '' : String(base));
    if (!parts) return null;
    const [scheme, userinfo, host, port, path, query, fragment, authority] = parts;
    // A special scheme's URL needs a host (file: aside).
    if (scheme !== 'file' && ('' + scheme + ':') in kDefaultPorts && host === '') return null;
    const colon = userinfo.indexOf(':');
    const protocol = scheme + ':';
    return {
      protocol, authority, host, path, query, fragment,
      username: colon < 0 ? userinfo : userinfo.slice(0, colon),
      password: colon < 0 ? '' : userinfo.slice(colon + 1),
      port: kDefaultPorts[protocol] === port ? '' : port,
    };
  }
  function serialize(record, withFragment = true) {
    let out = record.protocol;
    if (record.authority) {
      out += '//';
      if (record.username || record.password) {
        out += record.username + (record.password ? ':' + record.password : '') + '@';
      }
      out += record.host + (record.port ? ':' + record.port : '');
    }
    out += record.path;
    if (record.query !== null) out += '?' + record.query;
    if (withFragment && record.fragment !== null) out += '#' + record.fragment;
    return out;
  }
  const invalidUrl = (input) => new TypeError(`Failed to construct 'URL': Invalid URL`);
  class URL {
    #params;
    constructor(url, base = undefined) {
      if (arguments.length < 1) throw new TypeError("Failed to construct 'URL': 1 argument required, but only 0 present.");
      let baseText;
      if (base !== undefined) {
        const baseRecord = parseRecord(base instanceof URL ? base.href : base);
        if (!baseRecord) throw invalidUrl(base);
        baseText = serialize(baseRecord);
      }
      const record = parseRecord(url instanceof URL ? url.href : url, baseText);
      if (!record) throw invalidUrl(url);
      urlRecords.set(this, record);
      this.#params = URLSearchParams._forUrl(this, record.query || '');
    }
    static canParse(url, base = undefined) {
      try {
        new URL(url, base);
        return true;
      } catch {
        return false;
      }
    }
    #reparse(change) {
      const record = Object.assign({}, urlRecords.get(this), change);
      const parsed = parseRecord(serialize(record));
      if (!parsed) return;
      urlRecords.set(this, parsed);
      this.#params._replace(parsed.query || '');
    }
    get href() { return serialize(urlRecords.get(this)); }
    set href(value) {
      const record = parseRecord(value);
      if (!record) throw new TypeError(`Failed to set the 'href' property on 'URL': Invalid URL '${value}'`);
      urlRecords.set(this, record);
      this.#params._replace(record.query || '');
    }
    get origin() {
      const record = urlRecords.get(this);
      if (!(record.protocol in kDefaultPorts)) return 'null';
      return record.protocol + '//' + record.host + (record.port ? ':' + record.port : '');
    }
    get protocol() { return urlRecords.get(this).protocol; }
    set protocol(value) {
      const scheme = String(value).split(':')[0].toLowerCase();
      if (/^[a-z][a-z0-9+.-]*$/.test(scheme)) this.#reparse({ protocol: scheme + ':' });
    }
    get username() { return urlRecords.get(this).username; }
    set username(value) { if (urlRecords.get(this).authority) this.#reparse({ username: String(value) }); }
    get password() { return urlRecords.get(this).password; }
    set password(value) { if (urlRecords.get(this).authority) this.#reparse({ password: String(value) }); }
    get host() {
      const record = urlRecords.get(this);
      return record.host + (record.port ? ':' + record.port : '');
    }
    set host(value) {
      const match = /^([^:/?#]*)(?::(\d*))?/.exec(String(value));
      if (match && match[1] && urlRecords.get(this).authority) {
        this.#reparse(match[2] !== undefined ? { host: match[1], port: match[2] } : { host: match[1] });
      }
    }
    get hostname() { return urlRecords.get(this).host; }
    set hostname(value) {
      const host = String(value).split(/[:/?#]/)[0];
      if (host && urlRecords.get(this).authority) this.#reparse({ host });
    }
    get port() { return urlRecords.get(this).port; }
    set port(value) {
      const digits = /^\d*/.exec(String(value))[0];
      if (urlRecords.get(this).authority && (digits !== '' || String(value) === '')) this.#reparse({ port: digits });
    }
    get pathname() { return urlRecords.get(this).path; }
    set pathname(value) {
      let path = String(value);
      if (urlRecords.get(this).authority && !path.startsWith('/')) path = '/' + path;
      this.#reparse({ path: path.replace(/[?#]/g, (c) => (c === '?' ? '%3F' : '%23')) });
    }
    get search() {
      const query = urlRecords.get(this).query;
      return query ? '?' + query : '';
    }
    set search(value) {
      const text = String(value);
      const query = text.startsWith('?') ? text.slice(1) : text;
      this.#reparse({ query: query === '' ? null : query.replace(/#/g, '%23') });
    }
    get searchParams() { return this.#params; }
    get hash() {
      const fragment = urlRecords.get(this).fragment;
      return fragment ? '#' + fragment : '';
    }
    set hash(value) {
      const text = String(value);
      const fragment = text.startsWith('#') ? text.slice(1) : text;
      this.#reparse({ fragment: fragment === '' ? null : fragment });
    }
    toString() { return this.href; }
    toJSON() { return this.href; }
    get [Symbol.toStringTag]() { return 'URL'; }
  }
  define('URL', URL);
})
)js";

// Serves as performance.now itself: the script puts this function straight on the performance
// object, so page code calls it with whatever arguments and receiver it likes, and neither is
// read. The script also calls it for the start of a mark without a startTime and for the end of a
// measure without an end.
void Now(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The loop is looked up from the current context at each call instead of being kept from install
  // time, so the callback holds no pointer that could outlive the loop.
  ContextEventLoop* loop = ContextEventLoop::FromContext(info.GetIsolate()->GetCurrentContext());
  // A missing loop gives 0.0 and not undefined, which keeps the arithmetic of marks and measures
  // numeric. With a loop, a mark 'a' taken at 12.5 and measure('m', 'a') called at 20 give an
  // entry with startTime 12.5 and duration 20 - 12.5 = 7.5.
  info.GetReturnValue().Set(loop ? loop->MillisecondsSinceOrigin(base::TimeTicks::Now()) : 0.0);
}

// Fills the Uint8Array it is given and returns it.
void RandomBytes(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // An argument of another kind stops the process and throws nothing, so the errors a page should
  // hear have to be raised in the script before the call. getRandomValues does this with its
  // TypeMismatchError and QuotaExceededError and then wraps the page's array in a Uint8Array;
  // randomUUID passes a new array of 16 bytes.
  CHECK(info.Length() == 1 && info[0]->IsUint8Array());
  v8::Local<v8::Uint8Array> array = info[0].As<v8::Uint8Array>();
  // Data() points at the start of the whole buffer, while the view may begin further in, so the
  // offset has to be added. For a Uint16Array of 4 elements at byte 4 of a 16-byte buffer, the
  // script passes a view with offset 4 and length 8: bytes 4 to 11 are filled and the rest of the
  // buffer keeps its contents. Without the offset, bytes 0 to 7 would be overwritten.
  auto* bytes = static_cast<uint8_t*>(array->Buffer()->Data()) + array->ByteOffset();
  // The count is in bytes, not in elements of the page's array. getRandomValues lets through at
  // most 65536 of them, so a Uint32Array of 16384 elements (4 * 16384 = 65536) still passes and
  // one of 16385 is refused in the script. The bytes are written in place, which is how the page's
  // own array comes to hold them.
  base::RandBytes(bytes, array->ByteLength());
  // randomUUID uses this return value; getRandomValues ignores it and returns the page's array,
  // since the view passed here is a different object. randomUUID then forces the version and
  // variant bits: a random 0xb7 in byte 6 becomes (0xb7 & 0x0f) | 0x40 = 0x47, and 0xff in byte 8
  // becomes (0xff & 0x3f) | 0x80 = 0xbf.
  info.GetReturnValue().Set(array);
}

// (algorithm name, Uint8Array) -> ArrayBuffer of the digest.
void Digest(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // Runs inside the executor of the promise that subtle.digest returns. The hashing is therefore
  // done on the calling thread before the page has its promise, and a large input holds the thread
  // for that long. Errors the script throws in the executor, such as an unknown algorithm or data
  // that is no buffer, turn into rejections; a failed CHECK here does not, as it ends the process.
  CHECK(info.Length() == 2 && info[1]->IsUint8Array());
  // The name is expected in the spelling of the values in the script's kDigests table, not as the
  // page wrote it: 'sha-256' and 'Sha-256' are both lowered to the key 'sha-256' and arrive as
  // 'SHA-256'. The comparisons below are case-sensitive and rely on that.
  const std::string name = Utf8Of(isolate, info[0]);
  // The last arm is SHA-512 without a comparison of its own. A digest added to kDigests therefore
  // needs an arm here as well, or it would silently be computed as SHA-512. The EVP_MD objects
  // belong to the crypto library and are not freed here.
  const EVP_MD* algorithm = name == "SHA-1"     ? EVP_sha1()
                            : name == "SHA-256" ? EVP_sha256()
                            : name == "SHA-384" ? EVP_sha384()
                                                : EVP_sha512();
  // The script passes bytes.slice(), a copy of what the page gave. The digest is thus taken over a
  // copy of the bytes and not over the page's own memory, which matters when that memory is a
  // SharedArrayBuffer that another thread may write to meanwhile.
  v8::Local<v8::Uint8Array> data = info[1].As<v8::Uint8Array>();
  // A sliced copy starts at offset 0 of its own buffer, so the addition changes nothing for the
  // present caller. It keeps the function right for a view that starts further into its buffer,
  // should the script ever pass one without copying.
  const auto* bytes = static_cast<const uint8_t*>(data->Buffer()->Data()) + data->ByteOffset();
  // EVP_MAX_MD_SIZE is the library's upper bound for a digest, so the stack buffer holds each of
  // the four results. How many bytes are really used is known only from `length` after the call:
  // 20 for SHA-1, 32 for SHA-256, 48 for SHA-384 and 64 for SHA-512.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Does the whole hash in one call, with no context object to create or free; the null engine
  // selects the default implementation. Empty data is a valid message and gives a digest of the
  // usual length. A failure in the library stops the process, so the code below can rely on
  // `digest` and `length` being set.
  CHECK(EVP_Digest(bytes, data->ByteLength(), digest, &length, algorithm, nullptr));
  // The buffer has exactly the digest's length, because the page receives this very object from
  // the promise and reads the digest's size from its byteLength, for example 32 after 'SHA-256'.
  v8::Local<v8::ArrayBuffer> result = v8::ArrayBuffer::New(isolate, length);
  // Copies `length` bytes and not the whole array: past them `digest` was never initialised, and a
  // copy of the full size would also run over the end of the smaller result buffer.
  std::copy(digest, digest + length, static_cast<unsigned char*>(result->Data()));
  info.GetReturnValue().Set(result);
}

// Copies a value by serialising it to a message and reading that message back at once in the same
// isolate. structuredClone calls it for its argument, and the constructor of PerformanceEntry for
// a `detail` that is not undefined, so that a mark keeps the detail as it was when the mark was
// made. Errors are left pending as V8 exceptions for the script: structuredClone turns some of
// them into a DataCloneError, while mark and measure let them through as they are.
void Clone(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // A primitive is its own clone (a symbol is none), with or without the embedder's codec.
  if (!info[0]->IsObject() && !info[0]->IsSymbol()) {
    // Numbers, strings, booleans, bigints, null and undefined leave here unchanged, so mark('a', {
    // detail: 5 }) works even in a process where no codec is set. Functions count as objects for
    // IsObject and go on to the codec, as symbols do.
    info.GetReturnValue().Set(info[0]);
    return;
  }
  // The codec is asked for at each call and not at install time. The globals can therefore be
  // installed where there is none, and only cloning an object or a symbol fails there.
  ScriptMessageCodec* codec = GetScriptMessageCodec();
  ipc::CloneableMessage message;
  if (!codec) {
    // The wording matters to the script. structuredClone turns a plain Error into a DataCloneError
    // when its message contains "could not be cloned"; this text says "cannot be cloned", so it
    // does not match and the page gets the plain Error. Changing the phrase here, or that of the
    // codec's refusals, changes which error a page catches.
    isolate->ThrowException(v8::Exception::Error(ScriptText(isolate, "Values cannot be cloned in this process")));
    return;
  }
  // On refusal nothing is returned and the function leaves at once, so that the codec's error
  // reaches the `catch` in structuredClone. Reading the message back after a failed Serialize
  // would work on an incomplete message with an exception already pending.
  if (!codec->Serialize(isolate, info[0], &message)) return;
  // The copy is rebuilt from the message and not from the original object. The message is a local
  // that is gone when the callback returns, so nothing of it is kept between calls.
  info.GetReturnValue().Set(codec->Deserialize(isolate, message));
}

// (input, base or "") -> [scheme, userinfo, host, port, path, query or null, fragment or null, has authority],
// or null when the input does not parse.
void ParseUrl(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // Both arguments arrive as strings, since parseRecord applies String() to them before the call.
  // A page's object with a throwing toString therefore fails in the script and never gets here.
  const std::string input = Utf8Of(isolate, info[0]);
  // An empty base stands for no base, which is what parseRecord passes when it was given none. A
  // base from the page cannot be mistaken for that: the URL constructor first parses it alone and
  // hands on its serialised form, which holds at least the colon after the scheme. The property
  // setters pass no base either, because #reparse serialises the changed record to a complete URL
  // and parses that again.
  const std::string base = Utf8Of(isolate, info[1]);
  // Without a base the input has to be a complete URL by itself; with one it may be relative. For
  // a base whose path is /a/c/d, the input '../b?x=1' drops the 'd', goes up over 'c' and gives
  // the path /a/b with the query 'x=1'.
  const net::Url url = base.empty() ? net::Url(input) : net::Url(base).Resolve(input);
  // Invalid input is an ordinary result here and not an exception, because the callers treat it
  // differently: the URL constructor and the href setter throw a TypeError with their own text,
  // canParse answers false, and setters that go through #reparse leave the URL as it was.
  if (!url.is_valid()) {
    info.GetReturnValue().SetNull();
    return;
  }
  // One null handle serves for both the query and the fragment. Null means that the part is
  // absent, which differs from present but empty: serialize writes '?' or '#' for an empty string
  // and nothing for null. The search and hash getters give '' in both cases.
  v8::Local<v8::Value> null = v8::Null(isolate);
  // The order is a contract with parseRecord, which takes the parts apart by position, so a change
  // here needs the same change there. The scheme comes without its colon, which the script adds.
  // The userinfo comes whole and is split at its first colon: 'u:p:q' gives the username 'u' and
  // the password 'p:q'. The port is compared as text with the scheme's default, so '443' under
  // https becomes '' and '8443' stays.
  v8::Local<v8::Value> parts[] = {
      ScriptText(isolate, url.scheme()),
      ScriptText(isolate, url.userinfo()),
      ScriptText(isolate, url.host()),
      ScriptText(isolate, url.port()),
      ScriptText(isolate, url.path()),
      url.has_query() ? ScriptText(isolate, url.query()).As<v8::Value>() : null,
      url.has_ref() ? ScriptText(isolate, url.ref()).As<v8::Value>() : null,
      v8::Boolean::New(isolate, url.has_authority()),
  };
  // The element count is taken from the table, so it follows when a part is added. Each call makes
  // a new array; parseRecord copies the parts into a record of its own and keeps no reference to
  // the array.
  info.GetReturnValue().Set(v8::Array::New(isolate, parts, std::size(parts)));
}

}  // namespace

// Call it once for a context, after its event loop is attached. A second call would replace the
// globals, since the script defines them as configurable, but would keep an existing DOMException.
// Objects made by the first set would then be strangers to the second: a Blob of the old class is
// not an instance of the new one, and its bytes are in the old WeakMap. A failed step ends the
// process, so no caller goes on with a half-equipped context.
void InstallEverydayGlobals(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // The handles made below are released on return. The callbacks and the `native` object live on
  // all the same, because the closures of the installed globals refer to them.
  v8::HandleScope scope(isolate);
  // The script and its function run in this context, whichever one the caller had entered, and the
  // scope leaves it again on return. It also makes the new objects, such as the `native` object
  // itself, belong to this context.
  v8::Context::Scope context_scope(context);
  // The loop is needed right here for the time origin. Its absence stops the process at install
  // time, where the wrong order of setup is easy to find, while Now puts up with a missing loop
  // later and answers 0.
  ContextEventLoop* loop = ContextEventLoop::FromContext(context);
  CHECK(loop) << "the everyday globals need the context's event loop";
  // Travels to the script only as an argument and is not made a property of the global. The page
  // reaches its members through the functions that wrap them and check their arguments, which is
  // why RandomBytes and Digest can insist on exact types. The exception is `now`, which the
  // performance object carries directly and which takes no arguments.
  v8::Local<v8::Object> native = v8::Object::New(isolate);
  // The names have to match what the script reads from `native`. A misspelt one does not stop the
  // install: the script finds undefined there, and the global that uses it fails with a TypeError
  // when the page first calls it.
  const struct {
    const char* name;
    v8::FunctionCallback callback;
  } members[] = {
      {"now", &Now}, {"randomBytes", &RandomBytes}, {"digest", &Digest}, {"clone", &Clone}, {"parseUrl", &ParseUrl}};
  // Gives each callback a function of its own in this context. None gets a data value, so all they
  // know comes from their arguments, the isolate and the current context, and the same C++
  // functions can serve many contexts at once.
  for (const auto& member : members) {
    native->Set(context, ScriptText(isolate, member.name), v8::Function::New(context, member.callback).ToLocalChecked())
        .Check();
  }
  // A plain number, taken once: milliseconds since the Unix epoch, with their fraction. It comes
  // from the same loop that Now measures against, so that performance.timeOrigin +
  // performance.now() gives a wall-clock time; an origin of 1000000 and a now() of 250.5 make
  // 1000250.5. The timeOrigin getter and toJSON of performance both read this member.
  native
      ->Set(context, ScriptText(isolate, "timeOrigin"),
            v8::Number::New(isolate, loop->time_origin_wall_clock().InMillisecondsFSinceUnixEpoch()))
      .Check();
  // The text is compiled anew for each context. It is a constant of the program, so a syntax error
  // in it does not depend on the page and stops the process at the first install. Being a raw
  // literal, it reaches V8 with its backslashes as written, as the script's regular expressions
  // need; the sequence that closes the literal must not occur inside it.
  v8::Local<v8::Script> script = v8::Script::Compile(context, ScriptText(isolate, kEverydayGlobals)).ToLocalChecked();
  // Running the script installs nothing yet: its text is a single parenthesised function
  // expression, so the value of the run is that function. The cast depends on this, and a
  // statement added after the closing parenthesis could change the value and break it.
  v8::Local<v8::Function> install = script->Run(context).ToLocalChecked().As<v8::Function>();
  // In the order of the function's parameters, global and then native. What the script reads from
  // the global while installing must already be there: EventTarget decides whether FileReader
  // extends it or keeps its own listeners. ProgressEvent, setTimeout and reportError are looked up
  // when a reader runs, so they may be added later.
  v8::Local<v8::Value> arguments[] = {context->Global(), native};
  // The receiver is undefined because the script's outer function is strict and does not use
  // `this`. It returns nothing of use; ToLocalChecked is there to make sure that it ran to its
  // end, since an exception halfway would leave the later globals undefined, for example URL
  // without its definition after a failure in FileReader.
  install->Call(context, v8::Undefined(isolate), 2, arguments).ToLocalChecked();
}

}  // namespace web
