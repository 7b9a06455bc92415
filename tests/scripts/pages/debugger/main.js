// A page's debugger over its real renderer's agent: one object per page; attaching with a protocol version;
// commands with ids from 1 that keep increasing, their replies matched by id whatever their shape; the agent's
// events; the end of the connection by a script and by the page's end, each rejecting what is in flight.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_debugger');

const url = pathToFileURL(path.join(__dirname, 'index.html')).href;
const closedText = 'The target closed while the command was being handled';

async function loadedPage() {
  const page = check.keep(new webContents.WebContents({}));
  await new Promise((resolve) => {
    page.once('did-finish-load', resolve);
    page._loadURL(url, {});
  });
  return page;
}

// How a promise settled: ['resolved', value] or ['rejected', message].
const settled = (promise) => promise.then((value) => ['resolved', value], (error) => ['rejected', error.message]);

function throwsTypeError(call, message, what) {
  try {
    call();
  } catch (error) {
    return check.expect(error instanceof TypeError && error.message === message, `${what}: ${error}`);
  }
  return check.fail(`${what}: nothing thrown`);
}

// The id the next command gets: a command is sent, the agent is made to answer `id` at once, and the command
// resolves with that answer only when it had that id.
async function expectNextId(debug, page, id) {
  const command = settled(debug.sendProtocolCommand('Runtime.evaluate', { expression: '0' }));
  testControls.debuggerAgentMessage(page.id, JSON.stringify({ id, result: { probe: id } }));
  const [how, value] = await command;
  check.expect(how === 'resolved' && value.probe === id, `the next command did not have id ${id}: ${how} ${JSON.stringify(value)}`);
}

async function commandsAndReplies() {
  const page = await loadedPage();
  const debug = page.debugger;
  check.expect(debug === page.debugger && debug.constructor.name === 'Debugger', 'the property gave another object');
  check.expect(!debug.isConnected(), 'connected before connect');
  const [how, message] = await settled(debug.sendProtocolCommand('Runtime.evaluate', { expression: '1' }));
  check.expect(how === 'rejected' && message === 'No target is available', `before connect: ${how} ${message}`);

  throwsTypeError(() => debug.connect('0.9'), 'The requested protocol version is not supported', 'version 0.9');
  check.expect(!debug.isConnected(), 'a refused version attached');
  debug.connect('1.3');
  check.expect(debug.isConnected(), 'not connected');
  throwsTypeError(() => debug.connect(), 'The debugger is already attached to the target', 'a second connect');
  throwsTypeError(() => debug.connect.call({}), 'Illegal invocation: the receiver is not a Debugger', 'another receiver');

  // The first command has id 1; refused commands take no id.
  for (const [args, text] of [[[], 'The command\'s method name is missing'], [[5], 'The command\'s method name is missing'],
                              [['Runtime.evaluate', {}, ''], 'An empty session id is not allowed']]) {
    const [refusedHow, refusedText] = await settled(debug.sendProtocolCommand(...args));
    check.expect(refusedHow === 'rejected' && refusedText === text, `${JSON.stringify(args)}: ${refusedHow} ${refusedText}`);
  }
  await expectNextId(debug, page, 1);

  // The renderer's own answers: a result, the error of a method it does not know; a session id and parameters
  // that are not an object do not keep a command from it.
  const table = [
    [['Runtime.evaluate', { expression: '6 * 7' }], ['resolved', { result: { value: 42 } }]],
    [['Nope.method'], ['rejected', '\'Nope.method\' wasn\'t found']],
    [['Runtime.evaluate', { expression: '"in session"' }, 'session-1'], ['resolved', { result: { value: 'in session' } }]],
    [['Runtime.evaluate', 'not an object'], ['resolved', { result: { value: null } }]],
  ];
  for (const [args, expected] of table) {
    const seen = await settled(debug.sendProtocolCommand(...args));
    check.expect(JSON.stringify(seen) === JSON.stringify(expected), `${JSON.stringify(args)}: ${JSON.stringify(seen)}`);
  }

  // Replies of every shape, matched by id: (reply without its id, what the command gets).
  const shapes = [
    [{ error: {} }, ['rejected', '']],
    [{ error: { message: 'the agent\'s own text' } }, ['rejected', 'the agent\'s own text']],
    [{ error: { message: 7 } }, ['rejected', '']],
    [{}, ['resolved', {}]],
    [{ result: [1, 2] }, ['resolved', {}]],
    [{ result: { nested: { list: [1, 'two'] } } }, ['resolved', { nested: { list: [1, 'two'] } }]],
  ];
  let id = 6;
  for (const [reply, expected] of shapes) {
    const command = settled(debug.sendProtocolCommand('Runtime.evaluate', { expression: '0' }));
    testControls.debuggerAgentMessage(page.id, JSON.stringify({ id, ...reply }));
    const seen = await command;
    check.expect(JSON.stringify(seen) === JSON.stringify(expected), `reply ${JSON.stringify(reply)}: ${JSON.stringify(seen)}`);
    id += 1;
  }

  // Events: the agent's own on a navigation, and made ones; what is not an event or a reply is ignored.
  const events = [];
  debug.on('message', (...values) => events.push(values));
  for (const ignored of ['not json', '[1, 2]', '{"id": 999, "result": {}}', '{"params": {}}', '{"method": 5}']) {
    testControls.debuggerAgentMessage(page.id, ignored);
  }
  testControls.debuggerAgentMessage(page.id, '{"method": "Made.event", "params": {"a": 1}, "sessionId": "s1"}');
  testControls.debuggerAgentMessage(page.id, '{"method": "Bare.event", "params": "not an object"}');
  testControls.debuggerAgentMessage(page.id, [...Buffer.from('{"method": "Bytes.'), 0xff, ...Buffer.from('"}')]);
  check.expect(JSON.stringify(events) === JSON.stringify([['Made.event', { a: 1 }, 's1'], ['Bare.event', {}, ''],
                                                          ['Bytes.\ufffd', {}, '']]), `events ${JSON.stringify(events)}`);
  events.length = 0;
  await new Promise((resolve) => {
    page.once('did-finish-load', resolve);
    page._loadURL(`${url}?again`, {});
  });
  check.expect(events.length === 1 && events[0][0] === 'Page.frameNavigated' && events[0][1].url === `${url}?again` &&
               events[0][2] === '', `navigation events ${JSON.stringify(events)}`);

  // A script ends the connection with two commands in flight: both rejected in order, one disconnected event.
  const ended = [];
  debug.on('disconnected', (reason) => ended.push(`disconnected ${reason}`));
  const inFlight = ['first', 'second'].map((name) => debug.sendProtocolCommand('Runtime.evaluate', { expression: '0' })
    .then(() => ended.push(`${name} resolved`), (error) => ended.push(`${name} ${error.message}`)));
  debug.disconnect();
  debug.disconnect();
  await Promise.all(inFlight);
  check.expectSteps(ended, ['disconnected target closed', `first ${closedText}`, `second ${closedText}`]);
  check.expect(!debug.isConnected(), 'connected after disconnect');

  // Ids go on across connections.
  debug.connect();
  await expectNextId(debug, page, id + 2);
  debug.disconnect();
  page.destroy();
}

// The page goes while its debugger is attached and a command waits: the command is rejected, the debugger
// hears the end once, and it stays usable as an object without a target.
async function pageGoes() {
  const page = await loadedPage();
  const debug = page.debugger;
  debug.connect();
  const heard = [];
  debug.on('disconnected', (reason) => heard.push(reason));
  const waiting = settled(debug.sendProtocolCommand('Runtime.evaluate', { expression: '0' }));
  const destroyed = new Promise((resolve) => page.once('destroyed', resolve));
  page.destroy();
  await destroyed;
  const [how, message] = await waiting;
  check.expect(how === 'rejected' && message === closedText, `the waiting command: ${how} ${message}`);
  check.expectSteps(heard, ['target closed']);
  check.expect(!debug.isConnected(), 'connected to a page that went');
  throwsTypeError(() => debug.connect(), 'No target is available', 'connect after the page went');
  const [afterHow, afterText] = await settled(debug.sendProtocolCommand('Runtime.evaluate'));
  check.expect(afterHow === 'rejected' && afterText === 'No target is available', `after the page: ${afterText}`);

  // A listener of the agent's events that destroys the page: what the agent sent meanwhile, then the end, and
  // nothing after it.
  const second = await loadedPage();
  const secondDebugger = second.debugger;
  secondDebugger.connect();
  const seen = [];
  secondDebugger.on('message', (method) => {
    seen.push(method);
    second.destroy();
  });
  secondDebugger.on('disconnected', () => seen.push('disconnected'));
  const gone = new Promise((resolve) => second.once('destroyed', resolve));
  testControls.debuggerAgentMessage(second.id, '{"method": "One.event"}');
  testControls.debuggerAgentMessage(second.id, '{"method": "Two.event"}');
  await gone;
  await new Promise((resolve) => setTimeout(resolve, 50));
  check.expectSteps(seen, ['One.event', 'Two.event', 'disconnected']);
}

app.whenReady().then(async () => {
  try {
    await commandsAndReplies();
    await pageGoes();
    check.pass();
  } catch (error) {
    check.fail(error.stack);
  }
});
