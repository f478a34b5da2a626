#pragma once
// Zero-filling the processor's vector registers. The library's copy and compare
// routines leave the last bytes they moved there, and whatever later saves the
// whole register file (a signal frame, the lazy binding of a library symbol)
// writes them onto the stack, where they outlive the buffer they came from. Code
// that has just zero-filled a secret calls this so that no copy of it stays
// behind in the registers either.

namespace base {

// Every vector register this processor has (on x86-64: xmm/ymm 0-15, and 16-31
// where it has them); nothing elsewhere.
void zero_vector_registers();

}  // namespace base
