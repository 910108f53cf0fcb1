// The shell's own log helpers live with platform/log.h; this unit keeps the system library non-empty until the
// shell's sources arrive.
#include "platform/log.h"
