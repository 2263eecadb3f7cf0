/*
 * Sets the C library's numeric locale to "C", with '.' for decimals.
 */
#include "platform/rtl/CNumberFormat.h"

#include <clocale>

void KeepCNumberFormat()
{
    std::setlocale(LC_NUMERIC, "C");
}
