// Loading compiled message files and picking an option's text in the host's language.
#include "host/message_store.h"

#include <cassert>
#include <filesystem>

#include "hostfiles/host_folder.h"
#include "platform/ascii/ascii.h"

bool load_message_file(const std::string& path, const std::string& language_name, message_file& file,
                       std::string& reason) {
  file.contents = {};
  file.language = 0;
  if (path.empty()) {
    reason = "file not found";
    return false;
  }
  std::string bytes;
  if (!read_file_bytes(path, bytes, reason)) return false;
  // Refused whole: a file that is only partly read would hand out options without texts.
  if (!mcv_decode(bytes, file.contents, reason)) {
    reason = "damaged (" + reason + "); run kalmex " + lower_ascii(std::filesystem::path(path).stem().string()) +
             " to compile it again";
    return false;
  }
  for (size_t index = 0; index < file.contents.languages.size(); ++index) {
    if (same_text_ignoring_case(file.contents.languages[index].c_str(), language_name.c_str())) {
      file.language = index;
      return true;
    }
  }
  reason = "language " + language_name + " not in the file; its first language is used";
  return true;
}

const std::string* message_text(const message_file& file, int number) {
  if (number < 1 || static_cast<size_t>(number) > file.contents.options.size()) return nullptr;
  const mcv_option& option = file.contents.options[static_cast<size_t>(number) - 1];
  assert(file.language < option.texts.size());  // the decoder gives every option a text slot per language
  if (option.texts[file.language]) return &*option.texts[file.language];
  if (option.texts[0]) return &*option.texts[0];
  return nullptr;
}

bool is_yes(const std::string* text) {
  if (text == nullptr) return false;
  const char* first = text->c_str();
  while (is_white_space(*first)) ++first;
  return *first == 'Y' || *first == 'y';
}
