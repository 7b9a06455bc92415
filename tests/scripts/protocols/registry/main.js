// The scheme handlers of a session as scripts see them: serving and overriding, the completion functions and
// their deprecation warnings, exact scheme keys, the deprecated schemeHasHandler, the class that scripts cannot
// construct and the argument checks.
'use strict';

const { app, schemes, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('protocols.registry');

const warnings = [];
process.on('warning', (warning) => warnings.push(`${warning.name}: ${warning.message}`));

app.whenReady().then(async () => {
  const page = check.keep(new webContents.WebContents({}));
  const handlers = page.session.schemeHandlers;
  check.expect(handlers === page.session.schemeHandlers, 'the session gave two objects');
  const h1 = () => {};
  const h2 = () => {};
  const completions = [];
  check.expect(handlers.serveSchemeWithText('app', h1, (error) => completions.push(['cb1', error])) === true,
               'the first registration failed');
  check.expect(handlers.serveSchemeWithText('app', h2, (error) => completions.push(['cb2', error])) === false,
               'a second registration of app succeeded');
  check.expect(handlers.serveSchemeWithText('app', h2, 42) === false, 'a third registration succeeded');
  check.expect(completions.length === 2 && completions[0][0] === 'cb1' && completions[0][1] === null,
               `the first completion heard ${JSON.stringify(completions)}`);
  check.expect(completions[1][0] === 'cb2' && completions[1][1] instanceof Error &&
                   completions[1][1].message === 'The scheme is already served',
               `the second completion heard ${completions[1] && completions[1][1]}`);

  check.expect(handlers.isSchemeServed('app') && !handlers.isSchemeOverridden('app'), 'app is not served only');
  check.expect(handlers.overrideSchemeWithText('http', h1) && handlers.isSchemeOverridden('http') &&
                   !handlers.isSchemeServed('http'),
               'http is not overridden only');
  check.expect(!handlers.overrideScheme('http', h2), 'a second override succeeded');
  check.expect(handlers.stopOverridingScheme('http') && !handlers.stopOverridingScheme('http'),
               'stopping the override twice');

  // Keys are exact.
  check.expect(handlers.serveScheme('App', h1) && handlers.isSchemeServed('App') && handlers.isSchemeServed('app'),
               'App and app are not two entries');
  check.expect(handlers.stopServingScheme('App') && handlers.isSchemeServed('app'), 'removing App removed app');
  check.expect(handlers.stopServingScheme('app') === true, 'app could not be removed');
  let notServed = null;
  check.expect(handlers.stopServingScheme('app', (error) => { notServed = error; }) === false,
               'app was removed twice');
  check.expect(notServed instanceof Error && notServed.message === 'The scheme is not served',
               `the second removal heard ${notServed}`);

  // Every kind registers.
  for (const method of ['serveSchemeWithBytes', 'serveSchemeWithFile', 'serveSchemeWithFetch',
    'serveSchemeWithStream', 'overrideSchemeWithBytes', 'overrideSchemeWithFile', 'overrideSchemeWithFetch',
    'overrideSchemeWithStream', 'overrideScheme']) {
    check.expect(handlers[method](`k-${method.toLowerCase()}`, h1) === true, `${method} failed`);
  }

  // The deprecated check: built-in schemes have a handler, and each call warns.
  check.expect(await handlers.schemeHasHandler('https') === true, 'https has no handler');
  check.expect(await handlers.schemeHasHandler('nothing-here') === false, 'an unknown scheme has a handler');
  check.expect(await handlers.schemeHasHandler('k-overridescheme') === true,
               'an overridden scheme has no handler');

  // The class is not made from script.
  for (const make of [() => new schemes.SchemeHandlers(), () => schemes.SchemeHandlers()]) {
    try {
      make();
      check.fail('SchemeHandlers was made from script');
    } catch (error) {
      check.expect(error.message === 'SchemeHandlers objects cannot be created from script: use ' +
                       'session.schemeHandlers',
                   `constructing threw ${error}`);
    }
  }
  // Argument checks come before anything is registered.
  for (const [scheme, handler] of [[5, h1], ['five', 'not a function']]) {
    try {
      handlers.serveSchemeWithText(scheme, handler);
      check.fail(`serveSchemeWithText(${scheme}, ${handler}) returned`);
    } catch (error) {
      check.expect(error instanceof TypeError, `a wrong argument threw ${error}`);
    }
  }
  check.expect(!handlers.isSchemeServed('five'), 'a refused call registered five');

  await new Promise((resolve) => setImmediate(resolve));
  const expected = [
    'DeprecationWarning: Passing a completion function to the scheme handler methods is deprecated: use their ' +
        'return value',
    'DeprecationWarning: Passing a completion function to the scheme handler methods is deprecated: use their ' +
        'return value',
    'DeprecationWarning: Passing a completion function to the scheme handler methods is deprecated: use their ' +
        'return value',
    'DeprecationWarning: schemeHandlers.schemeHasHandler is deprecated: use isSchemeServed or isSchemeOverridden',
    'DeprecationWarning: schemeHandlers.schemeHasHandler is deprecated: use isSchemeServed or isSchemeOverridden',
    'DeprecationWarning: schemeHandlers.schemeHasHandler is deprecated: use isSchemeServed or isSchemeOverridden',
  ];
  check.expectSteps(warnings, expected);
  check.pass();
});
