// The notes mergemsg writes on standard error once the merge is complete.
#include "tools/mergemsg/merge_notes.h"

#include <cstdio>
#include <string>

#include "support/text.h"

namespace {

// The new file takes part in the merge as the languages it has a version for.
bool new_file_has(const merge_languages& languages, int16_t i) { return languages.new_versions[i] != -1; }

bool new_file_has_update_language(const merge_languages& languages) {
  for (int16_t i = 0; i < languages.count; ++i) {
    if (new_file_has(languages, i) && same_text_nocase(languages.names[i], languages.update_language)) return true;
  }
  return false;
}

std::string new_file_languages(const merge_languages& languages) {
  std::string list;
  for (int16_t i = 0; i < languages.count; ++i) {
    if (!new_file_has(languages, i)) continue;
    if (!list.empty()) list += ", ";
    list += languages.names[i];
  }
  return list.empty() ? "none" : list;
}

}  // namespace

// The installer would merge the same way, so it stays a note: the exit status is 0.
void merge_notes::merge_finished(const merge_languages& languages) {
  if (languages.update_language[0] == '\0' || new_file_has_update_language(languages)) return;
  std::fprintf(stderr,
               "mergemsg: %s has no language %s (its languages: %s), so the merge was an UPDATE NEW: "
               "every text of OLD kept\n",
               new_path_, language_, new_file_languages(languages).c_str());
}
