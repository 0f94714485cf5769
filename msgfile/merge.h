// The text-block merge: builds a message file from the installed (old) copy
// and a release's (new) copy, option by option and language by language.
#pragma once

struct merge_observer;

// update_language: the installing language for UPDATE ALL, null (or empty)
// for UPDATE NEW. Every failure stops the run through fatal_message, so a
// return means the output file is complete and closed.
// observer, when given, hears of the merge's decisions (msgfile/merge_observer.h).
void merge_text_blocks(const char* old_path, const char* new_path, const char* output_path,
                       const char* update_language, merge_observer* observer = nullptr);
