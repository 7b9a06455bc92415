/*
 * Turns the blocking open and save dialogs into calls that settle a promise. Each one copies the
 * settings into a closure for the dialog thread, which fills a plain result struct; the reply then
 * carries that struct back to the calling thread, where the promise has been waiting in its own
 * closure and the script object is built.
 */
#include "src/browser/dialog/file_dialog.h"

#include <utility>

#include "src/binding/dictionary.h"
#include "src/binding/file_path_converter.h"
#include "src/browser/dialog/dialog_thread.h"

namespace browser::file_dialog {

namespace {

struct OpenResult {
  bool chosen = false;
  std::vector<base::FilePath> paths;
};

struct SaveResult {
  bool chosen = false;
  base::FilePath path;
};

// A dictionary's promise, settled with the dialog's result object.
class ResultPromise : public binding::PromiseBase {
 public:
  explicit ResultPromise(binding::PromiseBase promise) : binding::PromiseBase(std::move(promise)) {}

  // {canceled, <key>: value}, made in the promise's context on the main thread.
  template <typename Value>
  void Resolve(bool chosen, const char* key, const Value& value) {
    Settle(Settlement::kResolve, [&] {
      binding::Dictionary result = binding::Dictionary::CreateEmpty(isolate());
      result.Set("canceled", !chosen);
      result.Set(key, value);
      return result.GetHandle().As<v8::Value>();
    });
  }
};

}  // namespace

void ShowOpenDialog(const api::DialogSettings& settings, binding::PromiseBase promise) {
  RunOnDialogThreadWithResult(
      base::BindOnce(
          [](api::DialogSettings settings) {
            OpenResult result;
            // The blocking form appends paths only after all of them were read, so a cancelled or
            // failed dialog reports an empty filePaths list.
            result.chosen = ShowOpenDialogSync(settings, &result.paths);
            return result;
          },
          settings),
      base::BindOnce(
          [](ResultPromise promise, OpenResult result) { promise.Resolve(result.chosen, "filePaths", result.paths); },
          ResultPromise(std::move(promise))));
}

void ShowSaveDialog(const api::DialogSettings& settings, binding::PromiseBase promise) {
  RunOnDialogThreadWithResult(
      base::BindOnce(
          [](api::DialogSettings settings) {
            SaveResult result;
            result.chosen = ShowSaveDialogSync(settings, &result.path);
            // A read that fails may still have written to the path, and a cancelled result must
            // carry an empty filePath.
            if (!result.chosen) result.path.clear();
            return result;
          },
          settings),
      base::BindOnce(
          [](ResultPromise promise, SaveResult result) { promise.Resolve(result.chosen, "filePath", result.path); },
          ResultPromise(std::move(promise))));
}

}  // namespace browser::file_dialog
