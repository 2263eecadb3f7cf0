#pragma once

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;
