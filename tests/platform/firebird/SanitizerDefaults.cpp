// Leak checking stays on for the Firebird tests: only the client's own
// thread-local state is left out of it, as in the program.
#include "platform/firebird/FbSanitizerDefaults.h"

QUELVA_FB_SANITIZER_DEFAULTS()
