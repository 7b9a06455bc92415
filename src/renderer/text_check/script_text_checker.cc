/*
 * Checks text by asking a script function which of its words are misspelled. At most one request
 * is pending: RequestTextCheck stores it under a new sequence number and posts a task,
 * CheckPendingText splits the text into words and calls the provider, and OnProviderReply turns
 * the answer into marked ranges. The sequence number ties task and reply to their request, so late
 * ones for a replaced text do nothing. A request's completion is moved out and pending_ cleared
 * before it is called, which lets the callee start a new request at once.
 */
#include "src/renderer/text_check/script_text_checker.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <set>
#include <unordered_set>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/task_runner.h"
#include "engine/gin/converter.h"
#include "src/binding/converter.h"
#include "src/binding/function_template.h"
#include "src/binding/microtask_guard.h"

namespace text_check {
namespace {

// True when some code point of `text` belongs to a script other than Common.
bool HasCheckableCharacter(const std::u16string& text) {
  // The loop has no step of its own: U16_NEXT moves `i` on by one unit, or by two for a surrogate
  // pair.
  for (int32_t i = 0; i < static_cast<int32_t>(text.size());) {
    UChar32 c;
    U16_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
    UErrorCode error = U_ZERO_ERROR;
    // Digits, spaces and most punctuation are Common, so "12 + 3" has nothing to check while "12a"
    // passes on its "a".
    if (uscript_getScript(c, &error) != USCRIPT_COMMON && U_SUCCESS(error)) return true;
  }
  return false;
}

// ICU's status values for spaces, punctuation and numbers lie below UBRK_WORD_LETTER, so those
// segments are not words here.
bool IsWordStatus(int32_t status) { return status >= UBRK_WORD_LETTER; }

bool IsPartSeparator(char16_t c) { return c == u'\'' || c == u'\u2019' || c == u'-' || c == u'\u2010'; }

// The words `iterator` finds in `text`, with their offsets.
template <typename Visit>
void ForEachWord(icu::BreakIterator& iterator, const std::u16string& text, Visit visit) {
  // This constructor aliases the characters without copying them, so `text` must stay alive and
  // unchanged until the loop is done.
  icu::UnicodeString unicode(false, text.data(), static_cast<int32_t>(text.size()));
  iterator.setText(unicode);
  int32_t start = iterator.first();
  // The status belongs to the segment that ends at the boundary just reached. "Hi all" has
  // boundaries 0, 2, 3 and 6, which gives "Hi" at 0 and "all" at 3; the space between is passed
  // over.
  for (int32_t end = iterator.next(); end != icu::BreakIterator::DONE; start = end, end = iterator.next()) {
    if (IsWordStatus(iterator.getRuleStatus())) visit(start, text.substr(start, end - start));
  }
}

}  // namespace

// Must be called with a context entered, which is kept for the later calls. The provider's
// function is read once, and only as an own property; without one, provider_function_ stays empty
// and each check is cancelled.
ScriptTextChecker::ScriptTextChecker(const std::string& language, v8::Isolate* isolate, v8::Local<v8::Object> provider)
    : language_(language), isolate_(isolate) {
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Context> context = isolate_->GetCurrentContext();
  context_.Reset(isolate_, context);
  provider_.Reset(isolate_, provider);
  v8::Local<v8::String> name = gin::StringToV8(isolate_, kProviderFunctionName);
  v8::Local<v8::Value> function;
  if (provider->HasOwnProperty(context, name).FromMaybe(false) && provider->Get(context, name).ToLocal(&function) &&
      function->IsFunction()) {
    provider_function_.Reset(isolate_, function.As<v8::Function>());
  }
}

ScriptTextChecker::~ScriptTextChecker() {
  DCHECK_ON_MAIN_THREAD();
  // The engine's request is answered, not left waiting for ever.
  CancelPending();
}

void ScriptTextChecker::CancelPending() {
  if (!pending_) return;
  std::unique_ptr<web::TextCheckCompletion> completion = std::move(pending_->completion);
  pending_.reset();
  if (completion) completion->DidCancelCheckingText();
}

void ScriptTextChecker::RequestTextCheck(const std::u16string& text,
                                         std::unique_ptr<web::TextCheckCompletion> completion) {
  DCHECK_ON_MAIN_THREAD();
  // Answered at once, before the earlier request is touched, so that one stays pending.
  if (text.empty() || !HasCheckableCharacter(text)) {
    completion->DidCancelCheckingText();
    return;
  }
  CancelPending();
  const uint64_t sequence = next_sequence_++;
  pending_ = Request{sequence, text, {}, std::move(completion)};
  // Posting lets a burst of requests collapse: of three made before the first task runs, two are
  // cancelled, their tasks find a different sequence number, and only the third text is checked.
  // The weak pointer turns the task into nothing once the checker is gone.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(&ScriptTextChecker::CheckPendingText, weak_factory_.GetWeakPtr(), sequence));
}

bool ScriptTextChecker::EnsureIterators() {
  const icu::Locale locale(language_.c_str());
  UErrorCode error = U_ZERO_ERROR;
  if (!words_) {
    words_.reset(icu::BreakIterator::createWordInstance(locale, error));
    if (U_FAILURE(error) || !words_) {
      // Left empty after a failure, so the next check tries again.
      words_.reset();
      LOG(VERBOSE) << kWordIteratorFailedLog << u_errorName(error);
      return false;
    }
  }
  // A second iterator is needed because parts are split while words_ is in the middle of its own
  // text; sharing one would reset the outer loop.
  if (!parts_) {
    error = U_ZERO_ERROR;
    parts_.reset(icu::BreakIterator::createWordInstance(locale, error));
    if (U_FAILURE(error) || !parts_) {
      parts_.reset();
      LOG(VERBOSE) << kPartIteratorFailedLog << u_errorName(error);
      return false;
    }
  }
  return true;
}

void ScriptTextChecker::CheckPendingText(uint64_t sequence) {
  // A newer request has its own task.
  if (!pending_ || pending_->sequence != sequence) return;
  if (pending_->text.empty() || provider_function_.IsEmpty()) return CancelPending();
  // Left pending; the next request cancels it.
  if (!EnsureIterators()) return;

  v8::HandleScope scope(isolate_);
  v8::Local<v8::Context> context = context_.Get(isolate_);
  v8::Context::Scope context_scope(context);

  // A set, so a repeated word is asked about once while each occurrence still gets its own entry.
  std::set<std::u16string> asked;
  ForEachWord(*words_, pending_->text, [&](int32_t location, std::u16string word) {
    Entry entry{location, static_cast<int32_t>(word.size()), word, {}};
    asked.insert(word);
    bool has_separator = false;
    for (char16_t c : word) has_separator = has_separator || IsPartSeparator(c);
    // For "don't" the separator becomes a space and the parts are "don" and "t", so the provider
    // is asked about all three.
    if (has_separator) {
      // The word's parts between its apostrophes and hyphens, each split into words again.
      std::u16string spaced = word;
      for (char16_t& c : spaced) {
        if (IsPartSeparator(c)) c = u' ';
      }
      std::vector<std::u16string> parts;
      ForEachWord(*parts_, spaced, [&](int32_t, std::u16string part) { parts.push_back(std::move(part)); });
      // With fewer than two parts, the entry is judged by the whole word alone.
      if (parts.size() >= 2) {
        asked.insert(parts.begin(), parts.end());
        entry.parts = std::move(parts);
      }
    }
    pending_->entries.push_back(std::move(entry));
  });

  v8::Local<v8::Function> reply;
  if (!binding::CreateFunctionTemplate(
           isolate_, base::BindRepeating(&ScriptTextChecker::OnProviderReply, weak_factory_.GetWeakPtr(), sequence))
           ->GetFunction(context)
           .ToLocal(&reply)) {
    return;
  }
  v8::Local<v8::Value> arguments[] = {
      binding::Converter<std::vector<std::u16string>>::ToScript(
          isolate_, std::vector<std::u16string>(asked.begin(), asked.end())),
      reply,
  };
  binding::MicrotaskGuard guard(isolate_, nullptr, /*skip_checkpoint=*/true, v8::MicrotasksScope::kDoNotRunMicrotasks);
  // An exception thrown by the provider stops here. The provider may also reply during the call,
  // which clears pending_, so nothing after it reads the request.
  v8::TryCatch try_catch(isolate_);
  // The provider's result is not used; it answers through the reply function.
  v8::Local<v8::Value> ignored;
  (void)provider_function_.Get(isolate_)->Call(context, provider_.Get(isolate_), 2, arguments).ToLocal(&ignored);
}

void ScriptTextChecker::OnProviderReply(uint64_t sequence, std::vector<std::u16string> misspelled) {
  // A reply for a text that is no longer the pending one marks nothing.
  if (!pending_ || pending_->sequence != sequence) return;
  const std::unordered_set<std::u16string> reported(misspelled.begin(), misspelled.end());
  std::vector<web::TextCheckResult> results;
  for (const Entry& entry : pending_->entries) {
    if (!reported.contains(entry.word)) continue;
    // A word without parts is marked as soon as it is reported; one with parts needs a reported
    // part too. "don't" is marked for the reply ["don't", "don"] but not for ["don't"] alone.
    bool marked = entry.parts.empty();
    for (const std::u16string& part : entry.parts) marked = marked || reported.contains(part);
    // Each entry counts by itself: for "teh cat teh" and the reply ["teh"], ranges of length 3 at
    // 0 and 8 come out, in text order.
    if (marked) results.push_back({.kind = 0, .location = entry.location, .length = entry.length});
  }
  std::unique_ptr<web::TextCheckCompletion> completion = std::move(pending_->completion);
  pending_.reset();
  completion->DidFinishCheckingText(std::move(results));
}

}  // namespace text_check
