#pragma once

#include <QString>

// Formats a text with an edit mask "Mask[;Save[;Blank]]", as an edit box
// with that mask would show it.
//
// Mask characters take one character of the value each: L l A a C c 0 9 #
// (letters, letters or digits, any character, digits; the small and 9 #
// forms optional). Other characters are literals; "\" makes the next one a
// literal, ":" and "/" stand for the time and date separators. "!" fills
// missing characters in from the left instead of the right; ">" and "<" (case
// directives of the edit box) print nothing.
//
// Save "0": the value holds only the characters typed, and the literals are
// put between them. Otherwise (the default) the value holds the literals
// too: each part of the value up to the next literal fills the mask
// characters before that literal, padded with blanks when shorter; a value
// without the literals is split by the mask's lengths. Missing characters
// show as blanks; characters beyond the mask stay at the end. The Blank field
// belongs to the edit box and is not used here.
QString FormatMaskText(const QString &editMask, const QString &value);
