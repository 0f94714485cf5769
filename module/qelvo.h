// The entries that libqelvo.so exports by name, with C linkage. The host finds
// them with dlsym; the library marks them as its only visible symbols.
#pragma once

#include <cstdint>

#define QELVO_EXPORT __attribute__((visibility("default")))

extern "C" {

QELVO_EXPORT void _INIT__MOTREL(void);   // fills in and registers the module record, reads the options
QELVO_EXPORT int16_t _MR_STATUS(void);   // passes the host's default status handling back
QELVO_EXPORT int16_t _MR_LOGON(void);    // nothing to do at logon; 0
QELVO_EXPORT int16_t _MR_LOGOFF(void);   // nothing to do at logoff; 0
QELVO_EXPORT void _MR_HANGUP(void);      // nothing to do at hang-up
QELVO_EXPORT void _MR_SHUTDOWN(void);    // closes the module's message file
QELVO_EXPORT int16_t _MR_EXEC(void);     // applies the channel's input line; 1 after a /GO re-dispatch
QELVO_EXPORT void _MR_LOGACTION(const char* first, const char* second);  // one action log line
QELVO_EXPORT void _MR_BYENOW(int16_t message_number);  // farewell text block, then forced logoff

// Finds key (upper-cased in place) in text; returns the position after it, or null.
// With a buffer, copies the value into it, cut at a comma or blank and trimmed.
QELVO_EXPORT const char* _GETARGVALUE(const char* text, char* key, char* buffer, int16_t buffer_size);
QELVO_EXPORT void _STRCLIP(char* text);     // trims codes 0-32 and 128-255 from the end
QELVO_EXPORT void _STRPRECLIP(char* text);  // trims codes 1-32 and 123-255 from the start

}  // extern "C"
