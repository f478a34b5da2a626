#pragma once
// xcb's XKB header names a field `explicit`, which C++ reserves. (clang warns
// of a keyword hidden by a macro; here that is the point.)

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
