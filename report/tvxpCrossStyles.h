#pragma once
// The cross-tab's named colour styles: the built-in sheet, and the file
// "crossstyles.xml" in the program folder that replaces it once a style is saved.

#include "platform/report/StyleSheet.h"

// The ten built-in styles of 17 items each.
QByteArray tvxpBuiltInCrossStyles();
// The style file: the program folder's "crossstyles.xml", or the user's configuration
// folder when the program folder cannot be written.
QString tvxpCrossStylesFile();
// The sheet from the style file when it exists, else the built-in one; a malformed file raises.
void tvxpLoadCrossStyles(TrpxStyles &ASheet);
