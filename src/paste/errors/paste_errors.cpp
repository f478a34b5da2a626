/*
 * Both functions work on an error as a flat list of texts, message first and then the causes from
 * the outside in. They take the last text as the root of a new error and wrap the others round it
 * again. Only the new root decides which type the result carries.
 */
#include "paste/errors/paste_errors.h"

#include <vector>

namespace talvo::paste {
namespace {

// Rebuilds the chain of `texts` (outermost first) on top of `innermost`.
base::Error rebuild(base::Error innermost, const std::vector<std::string>& outer) {
  // Each context call adds a new outermost layer, so the text nearest the root must go on first,
  // hence the reverse walk.
  for (auto it = outer.rbegin(); it != outer.rend(); ++it) innermost = std::move(innermost).context(*it);
  return innermost;
}

}  // namespace

base::Error as_restore_failure(const base::Error& error) {
  std::vector<std::string> texts = {error.message()};
  for (std::string& cause : error.causes()) texts.push_back(std::move(cause));
  // The list holds at least the message, so back() is valid for an error without causes too; that
  // message then becomes the root.
  std::string innermost = std::move(texts.back());
  texts.pop_back();
  return rebuild(base::Error::of(ClipboardRestoreFailed{std::move(innermost)}), texts);
}

base::Error paste_and_restore_failed(const base::Error& paste, const base::Error& restore) {
  std::vector<std::string> texts = {paste.message() + "; the earlier clipboard could not be restored either (" +
                                    restore.full() + ")"};
  for (std::string& cause : paste.causes()) texts.push_back(std::move(cause));
  std::string innermost = std::move(texts.back());
  texts.pop_back();
  return rebuild(base::Error(std::move(innermost)), texts);
}

}  // namespace talvo::paste
