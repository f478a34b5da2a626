#pragma once
// How the tooling's JSON documents are written: numbers in the shortest form
// that reads back as the same 64-bit float (".0" on whole values, exponent
// form only below 1e-5 or from 1e16 on, null when not finite), members in
// byte order, compact for trace lines and indented by two blanks per level
// for the tree document; and the rounding the trace and tree apply to values.

#include <cstdint>
#include <string>

#include "json/value.h"

namespace kelp::tooling::trace {

// A fractional number as the JSON writer writes it (16.0, 0.5, 1e-7, null).
void write_number(std::string& out, double v);
// The same number without the ".0" of whole values (16, 16.667), and never
// in exponent form: the values appended behind a trace line's JSON part.
std::string plain_number(double v);

void write_compact(std::string& out, const json::Value& value);
void write_pretty(std::string& out, const json::Value& value);

// round(v × 10^decimals) / 10^decimals, halves away from zero.
double round_to(double v, int decimals);
// The same value as a JSON number, null when not finite.
json::Value rounded(double v, int decimals);
json::Value finite_or_null(double v);
// v × scale rounded to a 64-bit integer, saturating; NaN gives 0.
std::int64_t quantise(double v, double scale);

}  // namespace kelp::tooling::trace
