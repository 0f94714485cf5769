// What the PC gives a DOS text-mode program, in the shape the BIOS gives it:
// text screen memory, the video services of interrupt 10h, the keyboard service
// of interrupt 16h with the BIOS data area's keyboard buffer, the speaker ports
// and a millisecond delay. Behind it sits one of two back ends: a real terminal
// or a headless screen for tests and scripted runs (platform/pc/pc_headless.h).
//
// Every call starts the stand-in on first use (the back end is chosen from the
// settings then) and registers the end-of-program step with atexit, so the final
// screen is shown however the program ends, std::exit included.
#pragma once

#include <cstdint>

// The colour text screen: 80 x 25 cells of two bytes, character then attribute,
// row stride 80 cells. The monochrome adapter has the same layout.
constexpr int pc_screen_columns = 80;
constexpr int pc_screen_rows = 25;
constexpr int pc_screen_bytes = pc_screen_columns * pc_screen_rows * 2;

// Text screen memory (segment 0xB800 on a colour adapter, 0xB000 in mode 7).
// Programs write cells straight into it; the back end follows it.
uint8_t* pc_screen_memory();

// Interrupt 10h, service 0Fh: the video mode, 3 (80x25 colour) or 7 (80x25
// monochrome adapter), fixed for the run by the setting PC_VIDEO_MODE.
uint8_t pc_video_mode();

// Interrupt 10h, service 01h: the cursor's start and end scan lines; a start
// line with bit 5 set (0x20) hides the cursor.
void pc_set_cursor_type(uint8_t start_line, uint8_t end_line);
// As service 03h returns it in CX: start line in the high byte, end line low.
uint16_t pc_cursor_type();

// Interrupt 10h, services 02h and 03h on page 0. Any byte values are kept, as the
// BIOS keeps them; a position off the screen simply shows no cursor.
void pc_set_cursor_position(uint8_t row, uint8_t column);
void pc_cursor_position(uint8_t* row, uint8_t* column);

// Interrupt 16h, service 00h: waits for a key and returns scan code (high byte)
// and character code (low byte), taken from the BIOS keyboard buffer.
uint16_t pc_keyboard_read();
// Interrupt 16h, service 01h: true and the key, left in the buffer, when one waits.
bool pc_keyboard_peek(uint16_t* key);

// The BIOS data area, segment 0x40, 256 bytes. The keyboard buffer is a ring of
// key words between the start and end offsets; head is the next key to read,
// tail where the next typed key goes; head == tail means empty. All four are
// offsets into segment 0x40. Keys a program stores there are read back by the
// keyboard service, and those left at the end are handed to whoever started it.
constexpr int pc_bios_data_bytes = 256;
constexpr uint16_t pc_bda_keyboard_head = 0x1A;
constexpr uint16_t pc_bda_keyboard_tail = 0x1C;
constexpr uint16_t pc_bda_keyboard_start = 0x80;
constexpr uint16_t pc_bda_keyboard_end = 0x82;
constexpr uint16_t pc_bda_keyboard_buffer = 0x1E;      // the BIOS's own ring
constexpr uint16_t pc_bda_keyboard_buffer_end = 0x3E;  // 16 words, 15 keys

uint8_t* pc_bios_data_area();
uint16_t pc_bios_word(uint16_t offset);               // little-endian word at 0040:offset
void pc_set_bios_word(uint16_t offset, uint16_t value);

// I/O ports. Port 0x61 bit 0 gates timer 2, bit 1 drives the speaker; port 0x42
// is timer 2's counter (divisor written and count read low byte then high
// byte). The speaker sounds while both bits are set: a terminal bell, or a
// counted beep in the headless back end. Other ports read 0xFF and ignore writes.
uint8_t pc_port_read(uint16_t port);
void pc_port_write(uint16_t port, uint8_t value);
// CLI / STI around a read-modify-write of a port; nothing interrupts this PC.
void pc_disable_interrupts();
void pc_enable_interrupts();

// Waits the given milliseconds (the screen is brought up to date first);
// skipped in the headless back end.
void pc_delay_ms(uint16_t milliseconds);

// The two back ends. Without a choice made before the first call, PC_BACKEND
// chooses ("terminal" or "headless"); unset, it is the terminal when standard
// input and output both are terminals, else headless.
enum class pc_backend_kind { terminal, headless };
void pc_select_backend(pc_backend_kind kind);
pc_backend_kind pc_current_backend();

// Brings the display up to date with screen memory now. The stand-in also does
// it by itself: before every key wait and delay, at most 50 ms apart while BIOS
// services are being called, and at the end.
void pc_refresh();

// The end of the program: shows the final screen (the terminal keeps it, as DOS
// leaves it; the headless back end writes its final dump) and hands over the keys
// left in the keyboard buffer. Registered with atexit; runs once.
void pc_end_of_program();

// Where the keys left in the keyboard buffer are meant to be typed: the host
// folder of the program's current DOS directory. The DOS stand-in sets it;
// without it the process's working folder is named.
using pc_folder_source = const char* (*)();
void pc_set_folder_source(pc_folder_source source);
