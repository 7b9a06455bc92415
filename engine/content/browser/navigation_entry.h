#pragma once

// One place in a page's history: the URL it shows, its title and how it was reached. The navigation
// controller owns its entries; an entry keeps its unique id for its whole life.

#include <cstdint>
#include <string>

#include "engine/content/common/page_transition.h"
#include "engine/content/common/referrer.h"
#include "engine/net/url.h"

namespace content {

class NavigationEntry {
 public:
  NavigationEntry(net::Url url, Referrer referrer, PageTransition transition);
  NavigationEntry(const NavigationEntry&) = delete;
  NavigationEntry& operator=(const NavigationEntry&) = delete;
  ~NavigationEntry();

  int GetUniqueID() const { return unique_id_; }
  const net::Url& GetURL() const { return url_; }
  void SetURL(net::Url url) { url_ = std::move(url); }
  const Referrer& GetReferrer() const { return referrer_; }
  // Empty until the document gives one.
  const std::u16string& GetTitle() const { return title_; }
  void SetTitle(std::u16string title) { title_ = std::move(title); }
  PageTransition GetTransitionType() const { return transition_; }
  void SetTransitionType(PageTransition transition) { transition_ = transition; }
  // Entries with the same number were made by one document (its first load and its moves within itself): a
  // move between them stays in that document. 0 until the entry commits.
  int64_t document_sequence_number() const { return document_sequence_number_; }
  void set_document_sequence_number(int64_t number) { document_sequence_number_ = number; }

 private:
  const int unique_id_;
  net::Url url_;
  Referrer referrer_;
  std::u16string title_;
  PageTransition transition_;
  int64_t document_sequence_number_ = 0;
};

}  // namespace content
