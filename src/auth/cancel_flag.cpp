/*
 * Gives each new flag its own shared state and the next number, from 1.
 */
#include "auth/cancel_flag.h"

namespace talvo::auth {
namespace {
std::atomic<std::uint64_t> next_sequence{1};
}

CancelFlag::CancelFlag() : flag_(std::make_shared<std::atomic<bool>>(false)), sequence_(next_sequence.fetch_add(1)) {}

}  // namespace talvo::auth
