/*
 * Keeps one FormsLook in a function static, overwritten by UseFormsLook, read by reference.
 */
#include "forms/Look.h"

namespace {

FormsLook& Look()
{
    static FormsLook look;
    return look;
}

}  // namespace

void UseFormsLook(const FormsLook& look) { Look() = look; }

const FormsLook& CurrentFormsLook() { return Look(); }
