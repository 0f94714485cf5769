// Printing accounts and the effect of an entry.
#include "host/show_account.h"

#include <algorithm>
#include <string>

#include "hostfiles/host_folder.h"
#include "host/visible_text.h"

namespace {

// Puts one blank between names and none at the ends: A and B give "A B", an empty list "(none)".
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return text.empty() ? "(none)" : text;
}

// Compares names exactly and keeps their order. show_changes calls it both ways round: with keys
// B, C before and A, B after, A was given and C was taken.
std::vector<std::string> missing_from(const std::vector<std::string>& names, const std::vector<std::string>& other) {
  std::vector<std::string> missing;
  for (const std::string& name : names)
    if (std::find(other.begin(), other.end(), name) == other.end()) missing.push_back(name);
  return missing;
}

// The class and its three numbers form one text, so show_changes compares them in one step, and a
// change to any of them prints all of them, old and new.
std::string class_text(const account& shown) {
  return shown.class_name + " (perm " + std::to_string(shown.class_perm) + ", days " +
         std::to_string(shown.class_days) + ", msg " + std::to_string(shown.class_msg) + ")";
}

// The user's output, each line marked so that blank lines show.
void show_seen(const std::string& seen, std::FILE* out) {
  if (seen.empty()) {
    std::fputs("the user saw nothing\n", out);
    return;
  }
  std::fputs("the user saw:\n", out);
  // text_lines removes the line ends, so an empty line still prints as its mark alone.
  for (const std::string& line : text_lines(seen)) show_line(out, "  | %s", line.c_str());
}

// What the entry changed on the account.
void show_changes(const entry_result& result, std::FILE* out) {
  const account& before = result.before;
  const account& after = result.after;
  bool changed = false;
  // The heading is written with the first change only, and changed then also keeps the closing
  // "unchanged" line away. Every report below therefore has to go through note.
  auto note = [&](const char* what, const std::string& text) {
    if (!changed) std::fputs("the account changed:\n", out);
    changed = true;
    show_line(out, "  %-7s %s", what, text.c_str());
  };
  auto change = [&](const char* what, const std::string& from, const std::string& to) {
    if (from != to) note(what, from + " -> " + to);
  };
  // "0x", eight hexadecimal digits and the ending zero take 11 of the 16 bytes.
  char flags_before[16], flags_after[16];
  std::snprintf(flags_before, sizeof flags_before, "0x%08X", before.flags);
  std::snprintf(flags_after, sizeof flags_after, "0x%08X", after.flags);
  change("flags", flags_before, flags_after);
  change("class", class_text(before), class_text(after));
  const std::vector<std::string> given = missing_from(after.keys, before.keys);
  const std::vector<std::string> taken = missing_from(before.keys, after.keys);
  if (!given.empty()) note("keys", "given " + joined(given));
  if (!taken.empty()) note("keys", "taken " + joined(taken));
  change("credits", std::to_string(before.credits), std::to_string(after.credits));
  // Postings are listed even when the credits end where they began: 50 added and 50 taken leave
  // the credits line out but give two posting lines.
  for (const credit_posting& posting : result.new_postings)
    note("posting", std::to_string(posting.amount) + ", flag " + std::to_string(posting.post_flag));
  if (!changed) std::fputs("the account is unchanged\n", out);
}

}  // namespace

// Prints the ledger as it is handed over, in the caller's order; an empty one simply adds no
// posting lines.
void show_account(const account& shown, const std::vector<credit_posting>& ledger, std::FILE* out) {
  show_line(out, "account %s", shown.user_id.c_str());
  show_line(out, "  class   %s", class_text(shown).c_str());
  show_line(out, "  flags   0x%08X", shown.flags);
  show_line(out, "  keys    %s", joined(shown.keys).c_str());
  show_line(out, "  credits %lld (paid %lld)", static_cast<long long>(shown.credits),
               static_cast<long long>(shown.paid_credits));
  for (const credit_posting& posting : ledger)
    show_line(out, "  posting %lld: %d, flag %d, %s", static_cast<long long>(posting.number), posting.amount,
                 posting.post_flag, posting.posted_at.c_str());
}

void show_entry(const entry_result& result, const char* module_name, std::FILE* out) {
  show_line(out, "%s returned %d", module_name, result.returned);
  show_seen(result.seen, out);
  // After a failed read, before or after may be an empty account, and comparing them would report
  // changes that never happened.
  if (!result.unreadable.empty())
    show_line(out, "error: the account cannot be read (%s)", result.unreadable.c_str());
  else
    show_changes(result, out);
  // Page and channel calls come from the channel's state and not from the account, so they are
  // shown even when the account could not be read.
  if (result.page_before != result.page_after)
    show_line(out, "page %s -> %s", result.page_before.c_str(), result.page_after.c_str());
  for (const std::string& call : result.channel_calls) show_line(out, "channel call %s", call.c_str());
  if (result.logged_off) std::fputs("the user was logged off\n", out);
}
