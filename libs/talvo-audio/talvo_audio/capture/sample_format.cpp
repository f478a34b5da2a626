/*
 * Names sample formats for error messages and decides which of them capture accepts.
 */
#include "talvo_audio/capture/sample_format.h"

namespace talvo::audio {

std::string_view sample_format_name(SampleFormat format) {
  switch (format) {
    case SampleFormat::I8: return "i8";
    case SampleFormat::I16: return "i16";
    case SampleFormat::I24: return "i24";
    case SampleFormat::I32: return "i32";
    case SampleFormat::I64: return "i64";
    case SampleFormat::U8: return "u8";
    case SampleFormat::U16: return "u16";
    case SampleFormat::U24: return "u24";
    case SampleFormat::U32: return "u32";
    case SampleFormat::U64: return "u64";
    case SampleFormat::F32: return "f32";
    case SampleFormat::F64: return "f64";
    case SampleFormat::DsdU8: return "dsdu8";
    case SampleFormat::DsdU16: return "dsdu16";
    case SampleFormat::DsdU32: return "dsdu32";
  }
  // Reached only by a value outside the enumerators. With no default case, compilers can warn when
  // a new enumerator lacks a name.
  return "unknown";
}

// The DSD formats are refused because sample_to_float has no conversion for them; a new format
// passes unless it is listed here.
bool is_captured(SampleFormat format) {
  return format != SampleFormat::DsdU8 && format != SampleFormat::DsdU16 && format != SampleFormat::DsdU32;
}

}  // namespace talvo::audio
