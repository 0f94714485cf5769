// The text-block update mode: UPDATE ALL replaces the installing language's
// texts, UPDATE NEW keeps the operator's and only adds new ones.
#pragma once

// True when "NUVARO.CFG" in the current directory has a line "LNG=" whose
// value begins with name (letter case ignored).
bool host_has_language(const char* name);

// Lets the operator choose; true for UPDATE ALL. UPDATE NEW for a RIP language
// ("/RIP") needs a Yes on the warning. The screen is put back afterwards.
bool choose_update_mode(const char* name);
