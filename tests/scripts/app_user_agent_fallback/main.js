// The user-agent fallback: the browser client's default until set, the text as set, the default again after
// an empty one.
'use strict';

const { app } = require('kestrane');
const check = require('../browser_road/support/check')('app_user_agent_fallback');

app.whenReady().then(() => {
  const fallback = app.userAgentFallback;
  check.expect(typeof fallback === 'string' && fallback.length > 0, `default user agent: ${fallback}`);
  app.userAgentFallback = 'Tester/1.0 "quoted"';
  check.expect(app.userAgentFallback === 'Tester/1.0 "quoted"', `set user agent: ${app.userAgentFallback}`);
  app.userAgentFallback = '';
  check.expect(app.userAgentFallback === fallback, `cleared user agent: ${app.userAgentFallback}`);
  check.pass();
});
