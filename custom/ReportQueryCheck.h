#pragma once

// Report templates read the own tables only through one select that the custom
// cubes' own check accepts: this installs that check for the report's queries.
void InstallReportQueryCheck();
