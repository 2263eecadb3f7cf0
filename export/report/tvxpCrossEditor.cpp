/*
 * Defines tvxpRegisterCrossEditor with an empty body, so calling it does nothing.
 */
#include "export/report/tvxpScript.h"

void tvxpRegisterCrossEditor() {}
