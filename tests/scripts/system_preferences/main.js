// System preferences: colours by name, the accent colour and its broadcasts, media access with the system's
// failures, the animation settings; the colour event only once the application is ready.
'use strict';

const { app, systemPreferences, testControls } = require('kestrane');
const check = require('../browser_road/support/check')('system_preferences');

const events = [];
systemPreferences.on('accent-color-changed', (event, color) => events.push(`accent ${color}`));
systemPreferences.on('color-changed', (event) => {
  check.expect(typeof event.preventDefault === 'function', 'no event object');
  events.push('colors');
});

function thrownBy(call) {
  try {
    call();
  } catch (error) {
    return error;
  }
  return undefined;
}

function takeEvents() {
  return events.splice(0, events.length);
}

// Before ready the broadcasts are heard, system colours are not. The first broadcast always counts.
const initialAccent = systemPreferences.getAccentColor();
check.expect(/^[0-9a-f]{8}$/.test(initialAccent), `accent colour ${initialAccent}`);
testControls.changeAccentColor(parseInt(initialAccent.slice(6) + initialAccent.slice(0, 6), 16));
testControls.changeSystemColor(5, 0xFFFFFFFF);
check.expectSteps(takeEvents(), [`accent ${initialAccent}`]);

// The object hears that launching finished after the app module, whose ready event runs the ready reactions:
// the colour registration exists from the next turn on.
app.whenReady().then(() => setImmediate(afterReady));

function afterReady() {
  // Events are emitted at once, from inside the broadcast; the same text again says nothing.
  testControls.changeAccentColor(0xABCDEF12);
  check.expectSteps(takeEvents(), ['accent cdef12ab']);
  check.expect(systemPreferences.getAccentColor() === 'cdef12ab', `accent ${systemPreferences.getAccentColor()}`);
  testControls.changeAccentColor(0xABCDEF12);
  testControls.changeAccentColor(0x01CDEF12);
  check.expectSteps(takeEvents(), ['accent cdef1201']);
  testControls.setAccentColorQueryFails(true);
  check.expect(systemPreferences.getAccentColor() === '', 'a failed query gave a colour');
  testControls.setAccentColorQueryFails(false);

  testControls.changeSystemColor(13, 0xFF112233);
  check.expectSteps(takeEvents(), ['colors']);

  check.expect(systemPreferences.getColor('highlight') === '#112233ff', `highlight ${systemPreferences.getColor('highlight')}`);
  check.expect(systemPreferences.getColor('window') === '#ffffffff', 'window colour');
  check.expect(systemPreferences.getColor('3d-dark-shadow') === '#696969ff', 'first entry');
  for (const name of ['Window', 'menu-h', 'windows', '', 'menu text']) {
    const error = thrownBy(() => systemPreferences.getColor(name));
    check.expect(error instanceof Error && error.message === `Unknown color: ${name}`, `colour ${name}: ${error}`);
  }
  check.expect(thrownBy(() => systemPreferences.getColor(5)) instanceof TypeError, 'a number as colour name');

  // Media access: the screen is a fixed answer; a failing query is not determined.
  const media = (type) => systemPreferences.getMediaAccessStatus(type);
  check.expect(media('screen') === 'granted' && media('camera') === 'granted' && media('microphone') === 'granted',
               'defaults');
  const states = [[0, 'not-determined'], [1, 'granted'], [2, 'denied'], [3, 'restricted'], [9, 'unknown']];
  for (const [status, text] of states) {
    testControls.setMediaAccess('camera', status);
    check.expect(media('camera') === text, `camera status ${status} reads ${media('camera')}`);
  }
  check.expect(media('microphone') === 'granted', 'the microphone follows the camera');
  testControls.setMediaAccess('camera', 1);
  for (const step of ['factory', 'information']) {
    testControls.setMediaAccessQueryFailure(step);
    check.expect(media('camera') === 'not-determined' && media('microphone') === 'not-determined',
                 `a failing ${step} step`);
    check.expect(media('screen') === 'granted', 'the screen asked the system');
  }
  testControls.setMediaAccessQueryFailure('');
  for (const type of ['Camera', 'screens', '']) {
    const error = thrownBy(() => media(type));
    check.expect(error instanceof Error && error.message.length === 18, `media type ${type}: ${error}`);
  }

  check.expect(systemPreferences.isCompositionEnabled() === true, 'composition');
  const animation = systemPreferences.getAnimationSettings();
  check.expectSteps(Object.keys(animation),
                    ['shouldRenderRichAnimation', 'scrollAnimationsEnabledBySystem', 'prefersReducedMotion']);
  check.expect(animation.shouldRenderRichAnimation && !animation.prefersReducedMotion, JSON.stringify(animation));
  testControls.setAnimationSettings(false, false);
  const reduced = systemPreferences.getAnimationSettings();
  check.expect(!reduced.shouldRenderRichAnimation && !reduced.scrollAnimationsEnabledBySystem &&
               reduced.prefersReducedMotion, JSON.stringify(reduced));

  check.expect(thrownBy(() => systemPreferences.getColor.call({}, 'window')) instanceof Error, 'a wrong receiver');
  check.expectSteps(takeEvents(), []);
  check.pass();
}
