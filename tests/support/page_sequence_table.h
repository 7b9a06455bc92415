#pragma once

// The page sequences as a page's log shows them (content::PageEventLog), written down once: the pages in a
// renderer child and the pages with the stand-in renderer, which plays the same renderer notices, must both
// give exactly these lines. The documents of each sequence are named in its comment.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

// How often each sequence is played, by the renderer child and by the stand-in alike.
inline constexpr int kGoldenRuns = 50;

// Plays a sequence kGoldenRuns times: every run's log must be `table`, line for line. `play` makes a fresh
// page, plays the sequence and returns the page's log.
template <typename Play>
void ExpectEveryRunGives(const std::vector<std::string>& table, Play play) {
  for (int run = 0; run < kGoldenRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::vector<std::string> lines = play();
    ASSERT_EQ(lines, table);
  }
}

// index.html: <title>T</title><script>console.error('x')</script><iframe src=inner.html></iframe>
//             <script src=s.js></script>; s.js logs "src " + document.title; inner.html: <p>inner.
inline std::vector<std::string> MainFrameAndIframeSequence() {
  return {"DidStartLoading",
          "DidStartNavigation main index.html",
          "RenderFrameCreated main",
          "RenderFrameHostChanged old main",
          "ReadyToCommitNavigation main index.html",
          "NavigationEntryCommitted",
          "DidFinishNavigation main index.html committed=1 error=0",
          "Console main 3 x 1 index.html",
          "RenderFrameCreated child",
          "DidStartNavigation child inner.html",
          "ReadyToCommitNavigation child inner.html",
          "Console main 1 src T 1 s.js",
          "TitleWasSet",
          "DOMContentLoaded main",
          "DidFinishNavigation child inner.html committed=1 error=0",
          "DOMContentLoaded child",
          "DidFinishLoad child",
          "DidFinishLoad main",
          "DidStopLoading"};
}

// A file that is not there: the error page commits, no DOM ready, no finish load.
inline std::vector<std::string> MissingFileSequence(const std::string& name) {
  const std::string nav = "main " + name;
  return {"DidStartLoading",
          "DidStartNavigation " + nav,
          "RenderFrameCreated main",
          "RenderFrameHostChanged old main",
          "ReadyToCommitNavigation " + nav,
          "NavigationEntryCommitted",
          "DidFinishNavigation " + nav + " committed=1 error=-6",
          "DidStopLoading"};
}

// The renderer killed after a load, then the same document loaded again in a new renderer (the old host,
// not live, gets no deleted notice at the swap).
inline std::vector<std::string> KilledAndReloadedSequence(const std::string& name) {
  const std::string nav = "main " + name;
  return {"RenderFrameDeleted main",
          "RenderViewDeleted",
          "PrimaryMainFrameRenderProcessGone 2",
          "DidStartLoading",
          "DidStartNavigation " + nav,
          "RenderFrameCreated main",
          "RenderFrameHostChanged old main",
          "ReadyToCommitNavigation " + nav,
          "NavigationEntryCommitted",
          "DidFinishNavigation " + nav + " committed=1 error=0",
          "TitleWasSet",
          "DOMContentLoaded main",
          "DidFinishLoad main",
          "DidStopLoading"};
}

// e.html (test://site/e.html: <title>E</title><iframe src=test://site/held></iframe>) loads; its iframe's
// document never comes (test://site/held is held), and the renderer is killed while the iframe's navigation is
// under way: the frames go, the navigation fails and the loading stops, then the process's end is told.
inline std::vector<std::string> KilledMidLoadSequence() {
  return {"DidStartLoading",
          "DidStartNavigation main test://site/e.html",
          "RenderFrameCreated main",
          "RenderFrameHostChanged old main",
          "ReadyToCommitNavigation main test://site/e.html",
          "NavigationEntryCommitted",
          "DidFinishNavigation main test://site/e.html committed=1 error=0",
          "RenderFrameCreated child",
          "DidStartNavigation child test://site/held",
          "RenderFrameDeleted main",
          "RenderFrameDeleted child",
          "RenderViewDeleted",
          "DidFinishNavigation child test://site/held committed=0 error=-3",
          "DidStopLoading",
          "PrimaryMainFrameRenderProcessGone 2"};
}

// a.html loaded in a renderer that fits only "file" URLs; then test://site/page.html (<p>page) loads: the
// page moves to a new renderer, the swap told in order (new host made, hosts changed, the old one deleted, then
// the left renderer's view).
inline std::vector<std::string> RendererSwapSequence() {
  return {"DidStartLoading",
          "DidStartNavigation main test://site/page.html",
          "RenderFrameCreated main",
          "RenderFrameHostChanged old main",
          "RenderFrameDeleted main",
          "RenderViewDeleted",
          "ReadyToCommitNavigation main test://site/page.html",
          "NavigationEntryCommitted",
          "DidFinishNavigation main test://site/page.html committed=1 error=0",
          "TitleWasSet",
          "DOMContentLoaded main",
          "DidFinishLoad main",
          "DidStopLoading"};
}

// test://site/start redirects to test://site/hop, which redirects to test://site/page.html (<p>page).
inline std::vector<std::string> TwoRedirectsSequence() {
  return {"DidStartLoading",
          "DidStartNavigation main test://site/start",
          "RenderFrameCreated main",
          "RenderFrameHostChanged old main",
          "DidRedirectNavigation main test://site/hop",
          "DidRedirectNavigation main test://site/page.html",
          "ReadyToCommitNavigation main test://site/page.html",
          "NavigationEntryCommitted",
          "DidFinishNavigation main test://site/page.html committed=1 error=0",
          "TitleWasSet",
          "DOMContentLoaded main",
          "DidFinishLoad main",
          "DidStopLoading"};
}

// A loaded page's script calls window.open('f2.html', 'second'); the new page (a foreground tab, 3) loads
// f2.html (<p>second) in the same renderer.
inline std::vector<std::string> WindowOpenSequence() {
  return {"IsWebContentsCreationOverridden main f2.html second",
          "WebContentsCreated f2.html",
          "AddNewContents f2.html 3",
          "opened DidStartLoading",
          "opened DidStartNavigation main f2.html",
          "opened ReadyToCommitNavigation main f2.html",
          "opened NavigationEntryCommitted",
          "opened DidFinishNavigation main f2.html committed=1 error=0",
          "opened TitleWasSet",
          "opened DOMContentLoaded main",
          "opened DidFinishLoad main",
          "opened DidStopLoading"};
}

// d.html loaded, then its script sets location.hash: a same-document move, no loading notices.
inline std::vector<std::string> HashChangeSequence(const std::string& name) {
  return {"DidStartNavigation main " + name + " same-document", "NavigationEntryCommitted same-document",
          "DidFinishNavigation main " + name + " committed=1 error=0"};
}

// g.html has a before-unload listener that asks; its script calls window.close() and the leave-page dialog
// is answered "leave".
inline std::vector<std::string> CloseWithBeforeUnloadSequence() {
  return {"RunBeforeUnloadDialog main", "BeforeUnloadFired 1", "CloseContents"};
}

}  // namespace testing_support
