/*
 * Supplies the default rules for HTML elements as CSS text built into the program. Nothing is
 * parsed here: the text has the form ParseStyleSheet reads, so a change to a default is a change
 * to ordinary CSS. It goes from display types through lists, tables and text to form controls and
 * embedded content, and later rules refine earlier ones for the same elements.
 */
#include "engine/renderer/css/user_agent_sheet.h"

namespace css {

// The view points into a string literal, which lives as long as the program, so callers may keep
// it and have nothing to free. Its length is found by looking for the terminating null, so the
// text must not contain a null character itself.
std::string_view UserAgentStyleSheetText() {
  // Order counts between rules of equal specificity: textarea gets sans-serif with the other form
  // controls and then monospace from its own later rule. Elsewhere specificity decides: [hidden]
  // outranks the type selectors that give a display. Margins in em follow the element's own font
  // size, so an h1 directly in a body at 16px has 32px text and margins of 0.67 * 32 = 21.44px.
  return R"css(
html, address, blockquote, body, center, dialog, div, figure, figcaption, footer, form, header, hr, legend,
listing, main, p, plaintext, pre, search, xmp, article, aside, h1, h2, h3, h4, h5, h6, hgroup, nav, section,
dl, dt, dd, ol, ul, menu, fieldset, details, summary, optgroup { display: block; }
head, link, meta, script, style, template, title, base, noscript, datalist, param, area, map, [hidden],
input[type=hidden], dialog:not([open]) { display: none; }
li { display: list-item; }
ul, menu { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
ul ul ul, ol ul ul, ul ol ul, ol ol ul { list-style-type: square; }
table { display: table; border-spacing: 2px; }
thead, tbody, tfoot { display: table-row-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; }
th { font-weight: bold; text-align: center; }
caption { display: block; text-align: center; }
html { color: black; font-family: serif; font-size: 16px; }
body { margin: 8px; }
p, blockquote, figure, dl, menu, ul, ol { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
ul, ol, menu { padding-left: 40px; }
ul ul, ol ul, ul ol, ol ol { margin-top: 0; margin-bottom: 0; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { font-size: 1em; margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }
hr { border: 1px inset gray; margin: 0.5em auto; color: gray; }
pre, listing, xmp, plaintext { white-space: pre; margin-top: 1em; margin-bottom: 1em; }
pre, code, kbd, samp, tt, listing, xmp, plaintext { font-family: monospace; font-size: 13px; }
b, strong, dt { font-weight: bold; }
i, cite, em, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: smaller; }
big { font-size: larger; }
sub, sup { font-size: smaller; }
a:any-link { color: #0000ee; text-decoration: underline; }
center { text-align: center; }
fieldset { margin-left: 2px; margin-right: 2px; padding: 0.35em 0.75em 0.625em; border: 2px groove #c0c0c0; }
input, select, textarea, button { display: inline-block; font-family: sans-serif; font-size: 13.333px;
  color: black; }
input, textarea { border: 2px inset #767676; padding: 1px 2px; background-color: white; }
input[type=checkbox], input[type=radio] { border: 1px solid #767676; width: 13px; height: 13px;
  margin: 3px 3px 3px 4px; padding: 0; }
button, input[type=button], input[type=submit], input[type=reset] { border: 2px outset #767676;
  padding: 1px 6px; background-color: #efefef; text-align: center; }
select { border: 1px solid #767676; padding: 0 4px; background-color: white; }
textarea { white-space: pre-wrap; font-family: monospace; }
img, canvas, video, iframe, embed, object, svg { display: inline-block; }
iframe { border: 2px inset #767676; }
)css";
}

}  // namespace css
