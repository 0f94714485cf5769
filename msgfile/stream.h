// Message files read and written through a block of their own: the scanner
// takes one character at a time, and a call into the DOS layer for each one
// would cost more than all the rest of a merge.
#pragma once

#include <cstddef>
#include <cstdint>

struct dos_file;

// Room for the versions of a long option, so that reading them again after the
// scan (by their offsets) is mostly a move inside the block.
constexpr int32_t stream_block_size = 131072;
// The end of a block is kept at the start of the next one: an option that runs
// over the end of a block has its versions read again from just behind it.
// Only as far back as the reader may go again (keep_from), so that a block
// of short options moves little.
constexpr int32_t stream_lookbehind = 32768;

// Reading: the bytes of the file from block_start on, handed out one by one.
struct message_input {
  dos_file* file = nullptr;   // open in binary mode; not owned
  int32_t block_start = 0;    // file offset of block[0]
  int32_t block_length = 0;   // bytes held
  int32_t next = 0;           // index of the next byte to hand out
  int32_t keep_from = 0;      // file offset: nothing before it is read again
  unsigned char block[stream_block_size];
};

// Starts reading a file that has just been opened.
void attach_input(message_input* input, dos_file* file);
// Reads the bytes that follow the block, keeping its last stream_lookbehind
// from keep_from on and any not yet handed out; false at the end of the file.
bool fill_input(message_input* input);
// The next byte after the block, or -1 at the end of the file.
inline int refill_input(message_input* input) { return fill_input(input) ? input->block[input->next++] : -1; }
inline int input_getc(message_input* input) {
  return input->next < input->block_length ? input->block[input->next++] : refill_input(input);
}
inline int32_t input_tell(const message_input* input) { return input->block_start + input->next; }

// Reads like input_getc with its place kept in a local: the scanner stores
// what it reads through char pointers, which could point anywhere, so with
// input_getc every character loads the place again. The place goes back to
// the input when the cursor ends; nothing else may read the input meanwhile.
class input_cursor {
 public:
  explicit input_cursor(message_input* input) : input_(input), next_(input->next), length_(input->block_length) {}
  input_cursor(const input_cursor&) = delete;
  input_cursor& operator=(const input_cursor&) = delete;
  ~input_cursor() { input_->next = next_; }

  int get() { return next_ < length_ ? input_->block[next_++] : refill(); }
  int32_t tell() const { return input_->block_start + next_; }

 private:
  int refill() {
    input_->next = next_;
    const int c = refill_input(input_);
    next_ = input_->next;
    length_ = input_->block_length;
    return c;
  }

  message_input* input_;
  int32_t next_;
  int32_t length_;
};
void input_seek(message_input* input, int32_t offset);  // from the start of the file
// Tells the input that it will not be sought to before offset again: the
// start of the option being read.
inline void input_keep_from(message_input* input, int32_t offset) { input->keep_from = offset; }
void input_seek_end(message_input* input);

// Writing: bytes gathered into the block and written a block at a time.
struct message_output {
  dos_file* file = nullptr;  // open in binary mode; not owned
  int32_t length = 0;        // bytes waiting in the block
  char block[stream_block_size];
};

void attach_output(message_output* output, dos_file* file);
// Writes what waits; a write that does not take it all stops the run with "Disk full!".
void flush_output(message_output* output);
inline void output_putc(message_output* output, char c) {
  if (output->length == stream_block_size) flush_output(output);
  output->block[output->length++] = c;
}
void output_write(message_output* output, const char* bytes, size_t count);
