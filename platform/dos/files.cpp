// Open streams with the C runtime's modes as DOS has them: binary, and text mode
// where CR LF reads as LF, Ctrl-Z ends the file and LF writes as CR LF. Positions
// (seek, tell) count the file's own bytes in both modes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/dos_internal.h"
#include "platform/dos/host_calls.h"

namespace {

// Eight 512-byte sectors per host call.
constexpr size_t file_buffer_size = 4096;

enum class buffer_use { idle, reading, writing };

}  // namespace

struct dos_file {
  int fd = -1;
  int drive = 0;                 // for critical errors
  std::string host_path;         // for the log
  bool text = true;              // DOS text mode
  bool readable = false;
  bool writable = false;
  bool append = false;           // every write goes to the end
  buffer_use use = buffer_use::idle;
  int64_t buffer_offset = 0;     // file offset of buffer[0]; the position itself while idle
  size_t buffer_length = 0;      // bytes read into the buffer, or waiting to be written
  size_t buffer_position = 0;    // next byte to read
  bool at_end = false;           // a read met the end (or Ctrl-Z in text mode)
  bool failed = false;           // a read or write failed
  int pushed_back = -1;          // the byte of dos_ungetc, or -1
  bool time_pending = false;     // dos_set_file_time was called; applied at close
  uint16_t pending_date = 0;
  uint16_t pending_time = 0;
  unsigned char buffer[file_buffer_size];
};

namespace {

struct open_mode {
  int flags;
  bool text, readable, writable, append;
  bool exclusive;  // "x": create a new file only, as DOS function 5Bh does
};

bool parse_mode(const char* mode, open_mode& parsed) {
  if (mode == nullptr) return false;
  parsed = {0, true, false, false, false, false};
  switch (mode[0]) {
    case 'r': parsed.readable = true; break;
    case 'w': parsed.writable = true; parsed.flags = O_CREAT | O_TRUNC; break;
    case 'a': parsed.writable = true; parsed.append = true; parsed.flags = O_CREAT; break;
    default: return false;
  }
  for (const char* c = mode + 1; *c != '\0'; ++c) {
    if (*c == '+') parsed.readable = parsed.writable = true;
    else if (*c == 'b') parsed.text = false;
    else if (*c == 't') parsed.text = true;
    else if (*c == 'x' && mode[0] == 'w') parsed.exclusive = true;
    else return false;
  }
  // Text append reads the file's last byte to find an end mark.
  bool reads_host_file = parsed.readable || (parsed.append && parsed.text);
  parsed.flags |= reads_host_file && parsed.writable ? O_RDWR : parsed.writable ? O_WRONLY : O_RDONLY;
  return true;
}

// A host file whose bytes DOS's positions cannot all reach.
bool is_oversized(const struct stat& status) { return S_ISREG(status.st_mode) && status.st_size > dos_largest_file; }

// In DOS a file is a program by its extension.
bool is_program_name(const std::string& name) {
  return ends_with_ignoring_case(name, ".EXE") || ends_with_ignoring_case(name, ".COM") ||
         ends_with_ignoring_case(name, ".BAT");
}

int64_t position_of(const dos_file* file) {
  switch (file->use) {
    case buffer_use::reading: return file->buffer_offset + static_cast<int64_t>(file->buffer_position);
    case buffer_use::writing: return file->buffer_offset + static_cast<int64_t>(file->buffer_length);
    case buffer_use::idle: break;
  }
  return file->buffer_offset;
}

// Writes bytes at an offset, asking the critical-error handler about I/O errors.
// Returns how many were written.
size_t write_at(dos_file* file, const unsigned char* bytes, size_t count, int64_t offset) {
  size_t done = 0;
  while (done < count) {
    // Past dos_largest_file the file cannot grow: to DOS the disk is full.
    const int64_t at = offset + static_cast<int64_t>(done);
    const size_t room = at >= dos_largest_file ? 0 : std::min(count - done, static_cast<size_t>(dos_largest_file - at));
    ssize_t written = room == 0 ? -1 : dos_calls.pwrite(file->fd, bytes + done, room, at);
    if (written > 0) {
      done += static_cast<size_t>(written);
      continue;
    }
    if (room == 0) errno = EFBIG;
    if (written == 0) errno = ENOSPC;
    if (retry_after_host_failure("write", file->host_path, file->drive, true)) continue;
    file->failed = true;
    break;
  }
  return done;
}

// Writes what waits in the buffer; the buffer is empty afterwards either way.
bool flush_buffer(dos_file* file) {
  size_t done = write_at(file, file->buffer, file->buffer_length, file->buffer_offset);
  bool complete = done == file->buffer_length;
  file->buffer_offset += static_cast<int64_t>(done);
  file->buffer_length = 0;
  return complete;
}

bool go_idle(dos_file* file) {
  bool flushed = true;
  if (file->use == buffer_use::writing) flushed = flush_buffer(file);
  file->buffer_offset = position_of(file);
  file->buffer_length = 0;
  file->buffer_position = 0;
  file->use = buffer_use::idle;
  return flushed;
}

int64_t host_file_size(const dos_file* file) {
  struct stat status;
  return dos_calls.fstat(file->fd, &status) == 0 ? status.st_size : 0;
}

void begin_writing(dos_file* file) {
  if (file->use != buffer_use::writing) {
    go_idle(file);
    file->use = buffer_use::writing;
  }
  file->pushed_back = -1;
  if (file->append && file->buffer_length == 0) file->buffer_offset = host_file_size(file);
}

// Starts reading at the file's position with the buffer empty.
void begin_reading(dos_file* file) {
  if (file->use != buffer_use::reading) {
    go_idle(file);
    file->use = buffer_use::reading;
  }
  file->buffer_offset += static_cast<int64_t>(file->buffer_length);
  file->buffer_length = 0;
  file->buffer_position = 0;
}

// One host read at the buffer's offset, asking the critical-error handler about
// I/O errors; the count read, or -1.
ssize_t read_at_buffer_offset(dos_file* file, unsigned char* into, size_t count) {
  // Bytes past dos_largest_file are past the end, should the host file have grown.
  if (file->buffer_offset >= dos_largest_file) return 0;
  count = std::min(count, static_cast<size_t>(dos_largest_file - file->buffer_offset));
  for (;;) {
    ssize_t got = dos_calls.pread(file->fd, into, count, file->buffer_offset);
    if (got >= 0) return got;
    if (retry_after_host_failure("read", file->host_path, file->drive, false)) continue;
    file->failed = true;
    return -1;
  }
}

// Reads the next buffer full; false at the end or on an error.
bool refill(dos_file* file) {
  begin_reading(file);
  ssize_t got = read_at_buffer_offset(file, file->buffer, file_buffer_size);
  if (got <= 0) return false;
  file->buffer_length = static_cast<size_t>(got);
  return true;
}

// Reads past the buffer straight into bytes, leaving the buffer empty at the new
// position; how many were read, 0 at the end or on an error.
size_t read_into(dos_file* file, unsigned char* bytes, size_t count) {
  begin_reading(file);
  ssize_t got = read_at_buffer_offset(file, bytes, count);
  if (got <= 0) return 0;
  file->buffer_offset += got;
  return static_cast<size_t>(got);
}

int read_byte(dos_file* file) {
  if (file->use != buffer_use::reading || file->buffer_position == file->buffer_length) {
    if (!refill(file)) return -1;
  }
  return file->buffer[file->buffer_position++];
}

int peek_byte(dos_file* file) {
  int c = read_byte(file);
  if (c >= 0) --file->buffer_position;
  return c;
}

// Buffers bytes for writing; false when a write to the file failed.
bool put_bytes(dos_file* file, const unsigned char* bytes, size_t count) {
  begin_writing(file);
  if (file->buffer_length == 0 && count >= file_buffer_size) {
    size_t done = write_at(file, bytes, count, file->buffer_offset);
    file->buffer_offset += static_cast<int64_t>(done);
    return done == count;
  }
  while (count > 0) {
    size_t room = file_buffer_size - file->buffer_length;
    size_t part = count < room ? count : room;
    std::memcpy(file->buffer + file->buffer_length, bytes, part);
    file->buffer_length += part;
    bytes += part;
    count -= part;
    if (file->buffer_length == file_buffer_size && !flush_buffer(file)) return false;
  }
  return true;
}

// Writes the caller's bytes, LF as CR LF in text mode; how many of them reached
// the file or the buffer.
size_t write_bytes(dos_file* file, const unsigned char* bytes, size_t count) {
  if (!file->writable) {
    dos_fail(dos_error_access_denied);
    file->failed = true;
    return 0;
  }
  int64_t start = position_of(file);
  bool written;
  if (file->text) {
    std::vector<unsigned char> translated;
    translated.reserve(count + count / 8);
    for (size_t i = 0; i < count; ++i) {
      if (bytes[i] == '\n') translated.push_back('\r');
      translated.push_back(bytes[i]);
    }
    written = put_bytes(file, translated.data(), translated.size());
  } else {
    written = put_bytes(file, bytes, count);
  }
  if (written) return count;
  int64_t reached = file->buffer_offset - start;
  return reached <= 0 ? 0 : reached >= static_cast<int64_t>(count) ? count : static_cast<size_t>(reached);
}

// A text-mode file that ends in Ctrl-Z loses it before appending, or the new text
// would lie behind the end mark.
void drop_final_end_mark(dos_file* file) {
  int64_t size = host_file_size(file);
  unsigned char last = 0;
  if (size > 0 && dos_calls.pread(file->fd, &last, 1, size - 1) == 1 && last == static_cast<unsigned char>(ctrl_z)) {
    if (dos_calls.ftruncate(file->fd, size - 1) != 0) log_host_failure("ftruncate", errno, file->host_path);
  }
}

}  // namespace

dos_file* dos_fopen(const char* path, const char* mode) {
  open_mode parsed;
  if (!parse_mode(mode, parsed)) {
    dos_fail(dos_error_invalid_access);
    return nullptr;
  }
  dos_located located;
  int error = locate_dos_path(path, parsed.writable, located);
  if (error != dos_ok) {
    dos_fail(error);
    return nullptr;
  }
  if (located.path.names.empty() || located.path.trailing_separator || (located.exists && S_ISDIR(located.status.st_mode))) {
    dos_fail(located.exists ? dos_error_access_denied : dos_error_path_not_found);
    return nullptr;
  }
  if (!located.exists && (parsed.flags & O_CREAT) == 0) {
    dos_fail(dos_error_file_not_found);
    return nullptr;
  }
  if (located.exists && parsed.exclusive) {
    dos_fail(dos_error_file_exists);
    return nullptr;
  }
  if (located.exists && parsed.writable && has_read_only_attribute(located.status)) {
    dos_fail(dos_error_access_denied);
    return nullptr;
  }
  if (!located.exists) {
    error = wait_for_writable_folder(located.host_parent, located.path.drive);
    if (error != dos_ok) {
      dos_fail(error);
      return nullptr;
    }
  }
  std::string host_path = located.host_path();
  // A new name is created as such, never through a link that the folder hides.
  int flags = parsed.flags | O_CLOEXEC | (located.exists ? 0 : O_NOFOLLOW | O_EXCL);
  mode_t permissions = is_program_name(located.host_name) ? 0777 : 0666;
  int fd;
  for (;;) {
    fd = dos_calls.open(host_path.c_str(), flags, permissions);
    if (fd >= 0) break;
    // The host refusing a file that is there is the file's protection, not the disk's.
    if (located.exists && (errno == EACCES || errno == EPERM)) {
      log_host_failure("open", errno, host_path);
      dos_fail(dos_error_access_denied);
      return nullptr;
    }
    if (!retry_after_host_failure("open", host_path, located.path.drive, parsed.writable)) return nullptr;
  }
  struct stat opened {};
  if (dos_calls.fstat(fd, &opened) == 0 && is_oversized(opened)) {
    dos_calls.close(fd);
    log_host_failure("open", EOVERFLOW, host_path);
    dos_fail(dos_error_access_denied);
    return nullptr;
  }
  dos_file* file = new dos_file;
  file->fd = fd;
  file->drive = located.path.drive;
  file->host_path = host_path;
  file->text = parsed.text;
  file->readable = parsed.readable;
  file->writable = parsed.writable;
  file->append = parsed.append;
  if (file->append && file->text) drop_final_end_mark(file);
  return file;
}

bool dos_names_oversized_file(const char* path) {
  dos_located located;
  if (locate_dos_path(path, false, located) != dos_ok || !located.exists) return false;
  return is_oversized(located.status);
}

int dos_fclose(dos_file* file) {
  if (file == nullptr) return dos_fail(dos_error_invalid_handle);
  bool flushed = go_idle(file);
  if (file->time_pending) {
    time_t moment = time_from_packed(file->pending_date, file->pending_time);
    struct timespec times[2] = {{moment, 0}, {moment, 0}};
    if (dos_calls.futimens(file->fd, times) != 0) log_host_failure("futimens", errno, file->host_path);
  }
  bool ok = flushed && !file->failed;
  // A file system may report at the close that the data did not reach the disk.
  if (dos_calls.close(file->fd) != 0) {
    const int host_errno = errno;
    log_host_failure("close", host_errno, file->host_path);
    int no_critical_error = -1;
    dos_fail(dos_error_of(host_errno, file->writable, no_critical_error));
    ok = false;
  }
  delete file;
  return ok ? 0 : -1;
}

int dos_fgetc(dos_file* file) {
  if (!file->readable) {
    dos_fail(dos_error_access_denied);
    file->failed = true;
    return -1;
  }
  if (file->pushed_back >= 0) {
    int c = file->pushed_back;
    file->pushed_back = -1;
    return c;
  }
  if (file->at_end) return -1;
  int c = read_byte(file);
  if (c < 0) {
    file->at_end = true;
    return -1;
  }
  if (!file->text) return c;
  if (c == static_cast<unsigned char>(ctrl_z)) {
    --file->buffer_position;  // the mark stays where it is
    file->at_end = true;
    return -1;
  }
  if (c == '\r' && peek_byte(file) == '\n') return read_byte(file);
  return c;
}

int dos_ungetc(int c, dos_file* file) {
  if (c < 0 || file->pushed_back >= 0) return -1;
  file->pushed_back = c & 0xFF;
  file->at_end = false;
  return c;
}

int dos_fputc(int c, dos_file* file) {
  unsigned char byte = static_cast<unsigned char>(c);
  return write_bytes(file, &byte, 1) == 1 ? byte : -1;
}

char* dos_fgets(char* buffer, int size, dos_file* file) {
  if (size <= 0) return nullptr;
  int stored = 0;
  while (stored < size - 1) {
    int c = dos_fgetc(file);
    if (c < 0) break;
    buffer[stored++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[stored] = '\0';
  return stored == 0 && size > 1 ? nullptr : buffer;
}

int dos_fputs(const char* text, dos_file* file) {
  size_t length = std::strlen(text);
  return write_bytes(file, reinterpret_cast<const unsigned char*>(text), length) == length ? 0 : -1;
}

namespace {

// Binary mode hands out whole runs of the buffer: nothing in the bytes needs a look.
size_t read_binary_run(dos_file* file, unsigned char* bytes, size_t total) {
  size_t got = 0;
  if (file->pushed_back >= 0) {
    bytes[got++] = static_cast<unsigned char>(file->pushed_back);
    file->pushed_back = -1;
  }
  while (got < total && !file->at_end) {
    if (file->use != buffer_use::reading || file->buffer_position == file->buffer_length) {
      // A request of a buffer or more goes straight into the caller's bytes, in one host call.
      if (total - got >= file_buffer_size) {
        const size_t direct = read_into(file, bytes + got, total - got);
        if (direct == 0) {
          file->at_end = true;
          break;
        }
        got += direct;
        continue;
      }
      if (!refill(file)) {
        file->at_end = true;
        break;
      }
    }
    const size_t waiting = file->buffer_length - file->buffer_position;
    const size_t run = total - got < waiting ? total - got : waiting;
    std::memcpy(bytes + got, file->buffer + file->buffer_position, run);
    file->buffer_position += run;
    got += run;
  }
  return got;
}

}  // namespace

size_t dos_fread(void* buffer, size_t size, size_t count, dos_file* file) {
  if (size == 0 || count == 0) return 0;
  unsigned char* bytes = static_cast<unsigned char*>(buffer);
  size_t total = size * count;
  if (!file->text && file->readable) return read_binary_run(file, bytes, total) / size;
  // Text mode goes byte by byte for its CR LF and Ctrl-Z rules.
  size_t got = 0;
  while (got < total) {
    int c = dos_fgetc(file);
    if (c < 0) break;
    bytes[got++] = static_cast<unsigned char>(c);
  }
  return got / size;
}

size_t dos_fwrite(const void* buffer, size_t size, size_t count, dos_file* file) {
  if (size == 0 || count == 0) return 0;
  return write_bytes(file, static_cast<const unsigned char*>(buffer), size * count) / size;
}

int dos_vfprintf(dos_file* file, const char* format, va_list arguments) {
  va_list measure;
  va_copy(measure, arguments);
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) return -1;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, arguments);
  size_t written = write_bytes(file, reinterpret_cast<const unsigned char*>(text.data()), static_cast<size_t>(length));
  return written == static_cast<size_t>(length) ? length : -1;
}

int dos_fprintf(dos_file* file, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int result = dos_vfprintf(file, format, arguments);
  va_end(arguments);
  return result;
}

int dos_fscanf(dos_file* file, const char* format, ...) {
  // The characters ahead, each with the file position after it, so that what the
  // conversions leave can be given back exactly.
  std::string ahead;
  std::vector<int64_t> position_after;
  int64_t start = position_of(file) - (file->pushed_back >= 0 ? 1 : 0);
  while (ahead.size() < dos_scan_lookahead) {
    int c = dos_fgetc(file);
    if (c < 0) break;
    ahead += static_cast<char>(c);
    position_after.push_back(position_of(file));
  }
  if (ahead.empty()) return -1;
  FILE* memory = fmemopen(ahead.data(), ahead.size(), "r");
  if (memory == nullptr) return -1;
  va_list arguments;
  va_start(arguments, format);
  int result = std::vfscanf(memory, format, arguments);
  va_end(arguments);
  long used = std::ftell(memory);
  std::fclose(memory);
  if (used >= 0 && static_cast<size_t>(used) < ahead.size()) {
    go_idle(file);
    file->buffer_offset = used == 0 ? start : position_after[static_cast<size_t>(used) - 1];
    file->at_end = false;
  }
  return result;
}

int dos_fseek(dos_file* file, int32_t offset, int whence) {
  int64_t base;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = position_of(file) - (file->pushed_back >= 0 ? 1 : 0); break;
    case SEEK_END: go_idle(file); base = host_file_size(file); break;
    default: return dos_fail(dos_error_invalid_function);
  }
  int64_t target = base + offset;
  if (target < 0 || target > INT32_MAX) return dos_fail(dos_error_invalid_function);
  go_idle(file);
  file->buffer_offset = target;
  file->pushed_back = -1;
  file->at_end = false;
  return 0;
}

int32_t dos_ftell(dos_file* file) {
  int64_t position = position_of(file) - (file->pushed_back >= 0 ? 1 : 0);
  return position > INT32_MAX ? -1 : static_cast<int32_t>(position);
}

int dos_feof(dos_file* file) { return file->at_end && file->pushed_back < 0 ? 1 : 0; }

int dos_ferror(dos_file* file) { return file->failed ? 1 : 0; }

int dos_fflush(dos_file* file) {
  if (file->use != buffer_use::writing) return 0;
  return flush_buffer(file) ? 0 : -1;
}

namespace {

// Syncs a host descriptor, asking the critical-error handler about failures.
bool sync_to_disk(int fd, const std::string& host_path, int drive) {
  while (dos_calls.fsync(fd) != 0) {
    if (!retry_after_host_failure("fsync", host_path, drive, true)) return false;
  }
  return true;
}

}  // namespace

int dos_commit(dos_file* file) {
  if (!go_idle(file)) return -1;
  if (!sync_to_disk(file->fd, file->host_path, file->drive)) return -1;
  // The folder holds the file's name: a new file is found after a restart only with it.
  const std::string folder = file->host_path.substr(0, file->host_path.rfind('/'));
  const int folder_fd = dos_calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (folder_fd < 0) return 0;  // a host that will not open folders does not sync them either
  const bool synced = sync_to_disk(folder_fd, folder, file->drive);
  dos_calls.close(folder_fd);
  return synced ? 0 : -1;
}

bool dos_get_file_time(dos_file* file, uint16_t* date, uint16_t* time) {
  struct stat status;
  if (dos_calls.fstat(file->fd, &status) != 0) return dos_fail(dos_error_invalid_handle) == 0;
  packed_from_time(status.st_mtime, date, time);
  return true;
}

bool dos_set_file_time(dos_file* file, uint16_t date, uint16_t time) {
  file->time_pending = true;
  file->pending_date = date;
  file->pending_time = time;
  return true;
}
