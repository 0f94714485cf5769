// What mergemsg says about a merge beside its output: a LANGUAGE that the new
// file does not have, which makes the merge an UPDATE NEW.
#pragma once

#include "msgfile/merge_observer.h"

class merge_notes final : public merge_observer {
 public:
  // new_path and language as the operator typed them; language null for UPDATE NEW.
  merge_notes(const char* new_path, const char* language) : new_path_(new_path), language_(language) {}

  void merge_finished(const merge_languages& languages) override;

 private:
  const char* new_path_;
  const char* language_;
};
