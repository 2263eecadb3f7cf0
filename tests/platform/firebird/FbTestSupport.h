#pragma once

#include "platform/firebird/FbClient.h"

// Loads the client library first: it chooses a lock folder the current user
// may write (make-demo, started by the tests, chooses the same one).
inline void FbTestUseWritableLockFolder()
{
    FbClient::Get();
}
