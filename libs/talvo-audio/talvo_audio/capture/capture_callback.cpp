/*
 * Picks, for a sample format known only at run time, the instance of the capture template that
 * reads that type. Each instance has the same untyped signature, so the capture thread can hold it
 * as a plain function pointer.
 */
#include "talvo_audio/capture/capture_callback.h"

namespace talvo::audio {
namespace {

template <class T>
void typed(Recorder& recorder, const void* data, std::size_t sample_count, std::uint16_t channels) {
  microphone_data_callback<T>(recorder, std::span(static_cast<const T*>(data), sample_count), channels);
}

}  // namespace

DataCallback data_callback_for(SampleFormat format) {
  switch (format) {
    case SampleFormat::I8: return &typed<std::int8_t>;
    case SampleFormat::I16: return &typed<std::int16_t>;
    case SampleFormat::I24: return &typed<I24>;
    case SampleFormat::I32: return &typed<I32>;
    case SampleFormat::I64: return &typed<std::int64_t>;
    case SampleFormat::U8: return &typed<std::uint8_t>;
    case SampleFormat::U16: return &typed<std::uint16_t>;
    case SampleFormat::U24: return &typed<U24>;
    case SampleFormat::U32: return &typed<U32>;
    case SampleFormat::U64: return &typed<std::uint64_t>;
    case SampleFormat::F32: return &typed<float>;
    case SampleFormat::F64: return &typed<double>;
    // The DSD formats end here, and InputStream::open refuses a null callback.
    default: return nullptr;
  }
}

}  // namespace talvo::audio
