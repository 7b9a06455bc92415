// The runtime's script in a page's main world under context isolation, run once per document with
// (isolatedApi): the operations the runtime's code needs in this world and the page must not reach
// (allowEmbedderElementNamesDuring, tagAsWebView), and, when the runtime's code in the isolated world left one, its
// host for them (embeddedViewsHost, a function of that world). The host gets the operations; the page never
// sees any of them, since nothing here is stored where its scripts could look.

'use strict';

const { embeddedViewsHost, allowEmbedderElementNamesDuring, tagAsWebView } = isolatedApi;
if (typeof embeddedViewsHost === 'function') {
  embeddedViewsHost({ allowEmbedderElementNamesDuring, tagAsWebView });
}
