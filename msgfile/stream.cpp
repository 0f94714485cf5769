// The blocks of message_input and message_output, filled and written through
// the DOS layer.
#include "msgfile/stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dos/dos.h"
#include "support/fatal.h"

// Nothing is read here: the empty block at offset 0 makes the first input_getc call fill_input.
void attach_input(message_input* input, dos_file* file) {
  input->file = file;
  input->block_start = 0;
  input->block_length = 0;
  input->next = 0;
  input->keep_from = 0;
}

bool fill_input(message_input* input) {
  // The file is sought to the block's end every time, so that whoever moved it
  // (the block copy after END_UPD) cannot shift what is read.
  const int32_t block_end = input->block_start + input->block_length;
  const int32_t position = input->block_start + input->next;
  // A keep_from beyond the block's end gives 0. With a full block from offset 0, all handed out,
  // and keep_from 120000, 11072 bytes are kept, block_start becomes 120000 and 120000 more bytes
  // fit.
  const int32_t wanted = std::clamp(block_end - input->keep_from, 0, std::min(stream_lookbehind, input->block_length));
  // Bytes not yet handed out stay even when wanted is smaller, or they would be skipped.
  const int32_t kept = std::max(wanted, block_end - position);
  std::memmove(input->block, input->block + input->block_length - kept, static_cast<size_t>(kept));
  input->block_start = block_end - kept;
  input->block_length = kept;
  input->next = position - input->block_start;
  if (dos_fseek(input->file, block_end, SEEK_SET) != 0) return false;
  const size_t got = dos_fread(input->block + kept, 1, static_cast<size_t>(stream_block_size - kept), input->file);
  input->block_length += static_cast<int32_t>(got);
  return got > 0;
}

void input_seek(message_input* input, int32_t offset) {
  // The block's end counts as inside, so the bytes behind it survive for the next fill.
  if (offset >= input->block_start && offset <= input->block_start + input->block_length) {
    input->next = offset - input->block_start;
    return;
  }
  // The file itself is not moved: fill_input seeks to the empty block's end, which is offset.
  input->block_start = offset;
  input->block_length = 0;
  input->next = 0;
}

void input_seek_end(message_input* input) {
  dos_fseek(input->file, 0, SEEK_END);
  input_seek(input, dos_ftell(input->file));
}

// Bytes still waiting are dropped, so flush before attaching another file.
void attach_output(message_output* output, dos_file* file) {
  output->file = file;
  output->length = 0;
}

void output_write(message_output* output, const char* bytes, size_t count) {
  while (count > 0) {
    // A block that has just become full waits for the next byte or flush, so the last bytes need a
    // flush_output.
    if (output->length == stream_block_size) flush_output(output);
    const size_t room = static_cast<size_t>(stream_block_size - output->length);
    const size_t taken = count < room ? count : room;
    std::memcpy(output->block + output->length, bytes, taken);
    output->length += static_cast<int32_t>(taken);
    bytes += taken;
    count -= taken;
  }
}

void flush_output(message_output* output) {
  const size_t waiting = static_cast<size_t>(output->length);
  output->length = 0;
  if (dos_fwrite(output->block, 1, waiting, output->file) != waiting) fatal_message("Disk full!");
}
