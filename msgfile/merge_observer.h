// What the merge tells an observer as it goes, for a caller that wants to say
// what a merge did (mergemsg). The installer merges without one, and the merge
// then costs no more than a test of the pointer at each decision.
#pragma once

#include <cstdint>

#include "msgfile/stream.h"

// Where a version text lies in one of the merge's files; file null: there is none.
struct version_place {
  message_input* file = nullptr;
  int32_t offset = 0;  // of the text's first byte, after its "{"
};

// Which file a text of the output came from.
enum class text_origin { old_file, new_file };

// The languages of a merge that has written its output: the list in the
// output's order, old languages first, and what the new file holds of each.
struct merge_languages {
  const char* const* names;
  const int16_t* new_versions;  // the new file's version of each language, -1 none
  int16_t count;                // entries of names and new_versions
  const char* update_language;  // as the merge compared it; "" for UPDATE NEW
};

// Each call comes at the moment of its decision, in the order of the output;
// the default does nothing. An observer may read the texts it is shown; it
// leaves both files where they were.
struct merge_observer {
  // The text of language went out for option (spelled as in the output),
  // taken from origin; old_text and new_text are that language's texts of the
  // option in each file (file null where the file has none).
  virtual void text_written(const char* option, const char* language, text_origin origin, version_place old_text,
                            version_place new_text) {
    (void)option, (void)language, (void)origin, (void)old_text, (void)new_text;
  }
  // An option of the old file goes to the output whole, from the LEVEL option
  // after END_UPD on.
  virtual void option_carried(const char* name) { (void)name; }
  // An option of the old file that the output does not hold, told when the
  // new file has been read to its end.
  virtual void option_dropped(const char* name) { (void)name; }
  // The output is complete; the language names live until the call returns.
  virtual void merge_finished(const merge_languages& languages) { (void)languages; }

 protected:
  ~merge_observer() = default;
};
