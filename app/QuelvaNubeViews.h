#pragma once

#include "app/FormView.h"

// Adds the makers of the cloud forms' windows (once).
void RegisterQuelvaNubeViews();
