// What the merge tells an observer as it goes, for a caller that wants to say
// what a merge did (mergemsg). The installer merges without one.
#pragma once

#include <cstdint>

// The languages of a merge that has written its output: the list in the
// output's order, old languages first, and what the new file holds of each.
struct merge_languages {
  const char* const* names;
  const int16_t* new_versions;  // the new file's version of each language, -1 none
  int16_t count;                // entries of names and new_versions
  const char* update_language;  // as the merge compared it; "" for UPDATE NEW
};

// Each call comes at the moment of its decision; the default does nothing.
struct merge_observer {
  // The output is complete; the language names live until the call returns.
  virtual void merge_finished(const merge_languages& languages) { (void)languages; }

 protected:
  ~merge_observer() = default;
};
