/*
 * Out-of-line virtual destructors for the session and driver interfaces.
 */
#include "platform/sqlserver/MsDriver.h"

TMsSession::~TMsSession() = default;
TMsDriver::~TMsDriver() = default;
