// The global commands that every page of the host understands.
#include "host/global_commands.h"

#include "hostfiles/host_folder.h"
#include "host/host_state.h"
#include "platform/ascii/ascii.h"

namespace {

// Handles two slash commands typed by the user on the current channel. Each handler rebuilds the
// words from the split host_input, so the line must already be split, and returns 0 with nothing
// changed or printed when the channel is vacant or the words do not fit. On a match it prepares a
// reply, sends it and returns 1.
channel_state* current_channel() {
  if (host_channel < 0 || static_cast<size_t>(host_channel) >= the_host.channels.size()) return nullptr;
  channel_state& channel = the_host.channels[static_cast<size_t>(host_channel)];
  return channel.occupied ? &channel : nullptr;
}

}  // namespace

extern "C" {

int16_t go_page_command(void) {
  channel_state* channel = current_channel();
  const std::vector<std::string> words = input_words(host_input, the_host.input_length);
  if (channel == nullptr || words.size() != 2 || !same_text_ignoring_case(words[0].c_str(), "/GO")) return 0;
  // Stored in upper case, so "/go main" puts the user on page MAIN.
  channel->page = upper_ascii(words[1]);
  host_prepare_text("You are now on page %s.\n", channel->page.c_str());
  host_send_output(host_channel);
  return 1;
}

int16_t where_command(void) {
  channel_state* channel = current_channel();
  const std::vector<std::string> words = input_words(host_input, the_host.input_length);
  if (channel == nullptr || words.size() != 1 || !same_text_ignoring_case(words[0].c_str(), "/WHERE")) return 0;
  host_prepare_text("You are on page %s.\n", channel->page.c_str());
  host_send_output(host_channel);
  return 1;
}

}  // extern "C"
