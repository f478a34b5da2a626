#pragma once
// The allocator settings of a program that rebuilds its views at every commit.

namespace base {

// Keeps the memory a freed view gives back at the top of the heap for the next
// rebuild, rather than returning it to the kernel and faulting it in again.
// Call once at the start of a program, before any other thread starts.
void configure_heap();

}  // namespace base
