// pkunzip.exe's messages: one line on standard error for each failure.
#pragma once

#include <string>

#include "tools/pkunzip/pkunzip_status.h"

// Prints "pkunzip: message" and gives status back.
pkunzip_status report(pkunzip_status status, const std::string& message);

