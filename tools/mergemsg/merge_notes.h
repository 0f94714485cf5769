// What mergemsg says about a merge beside its output: a LANGUAGE that the new
// file does not have, which makes the merge an UPDATE NEW, and, when asked
// for, the report of what the merge does to each text.
#pragma once

#include "msgfile/merge_observer.h"
#include "msgfile/merge_report.h"

class merge_notes final : public merge_observer {
 public:
  // new_path and language as the operator typed them; language null for
  // UPDATE NEW; report null when none is asked for.
  merge_notes(const char* new_path, const char* language, merge_report* report)
      : new_path_(new_path), language_(language), report_(report) {}

  void text_written(const char* option, const char* language, text_origin origin, version_place old_text,
                    version_place new_text) override {
    if (report_ != nullptr) report_->text_written(option, language, origin, old_text, new_text);
  }
  void option_carried(const char* name) override {
    if (report_ != nullptr) report_->option_carried(name);
  }
  void option_dropped(const char* name) override {
    if (report_ != nullptr) report_->option_dropped(name);
  }
  void merge_finished(const merge_languages& languages) override;

 private:
  const char* new_path_;
  const char* language_;
  merge_report* report_;
};
