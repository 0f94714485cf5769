// What both stop libraries share: the count of fatal stops and the recovery flag.
#include "support/fatal.h"
#include "support/recovery.h"

int16_t fatal_count = 0;
bool recovery_point_established = false;
