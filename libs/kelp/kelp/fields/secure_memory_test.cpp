// No byte of a secret survives in memory that kelp frees: every heap block
// released while a secret is watched is searched for it before it goes back.
//
// This program's global operator new and delete pass through to malloc and
// free; while a watch is active on the calling thread, delete first searches
// the whole block for any four consecutive bytes of the secret (a partly
// overwritten secret still counts as surviving).
//
// Whether a stale copy lands in a heap block depends on how the build lays out
// its stack: a string moved out of leaves its short text in the stack frame it
// lived in, and a later record copied through that frame carries the bytes of
// its unset fields (an empty optional, padding) into the heap. So each case is
// also followed by a search of the stack its calls used and have released.
//
// Registers count too: the library's copy routines leave the last bytes they
// moved in vector registers, and the first call through a library symbol not yet
// bound (here, the first grapheme iterator the key route makes) saves them all
// onto the stack. So the case over a long secret comes before the key route, in
// whose released stack a copy it left in the registers would show; and since an
// earlier test may have bound that symbol already, each case is also followed by
// a read of the registers themselves.
#include <gtest/gtest.h>
#include <malloc.h>
#include <string.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/text_spec.h"
#include "kelp/el/wipe.h"
#include "kelp/fields/route.h"
#include "kelp/fields/testing/field_tree.h"
#include "kelp/runtime/events/clipboard_requests.h"
#include "kelp/runtime/tx.h"

namespace {

thread_local std::string_view t_watched;
thread_local std::size_t t_found = 0;

void inspect(void* p) {
  if (p == nullptr || t_watched.empty()) return;
  const std::size_t size = malloc_usable_size(p);
  for (std::size_t i = 0; i + 4 <= t_watched.size(); ++i) {
    if (memmem(p, size, t_watched.data() + i, 4) != nullptr) {
      ++t_found;
      return;
    }
  }
}

// How deep below the caller the released frames of a case are searched.
constexpr std::size_t kStackDepth = 64 * 1024;

// Whether the stack just below the caller, where the frames of the calls it
// made have been released, still holds the watched secret; then zero-fills
// that stretch, so that the next case starts from a clean stack. The window
// is left unset on purpose: it reads what those frames left behind.
__attribute__((noinline, no_sanitize_address)) bool secret_in_released_stack(std::string_view secret) {
  unsigned char window[kStackDepth];
  asm volatile("" : : "r"(window) : "memory");
  volatile unsigned char* bytes = window;
  bool found = false;
  for (std::size_t at = 0; !found && at + 4 <= kStackDepth; ++at) {
    for (std::size_t i = 0; i + 4 <= secret.size(); ++i) {
      if (bytes[at] == static_cast<unsigned char>(secret[i]) &&
          bytes[at + 1] == static_cast<unsigned char>(secret[i + 1]) &&
          bytes[at + 2] == static_cast<unsigned char>(secret[i + 2]) &&
          bytes[at + 3] == static_cast<unsigned char>(secret[i + 3])) {
        found = true;
        break;
      }
    }
  }
  for (std::size_t at = 0; at < kStackDepth; ++at) bytes[at] = 0;
  return found;
}

#if defined(__x86_64__)
// Whether a vector register still holds the watched secret: what a signal frame
// or a lazy symbol binding would save onto the stack next, read at once rather
// than left to whichever of them comes first.
[[gnu::target("avx"), gnu::noinline]] bool secret_in_vector_registers(std::string_view secret) {
  if (!__builtin_cpu_supports("avx")) return false;
  alignas(32) unsigned char saved[16 * 32];
  asm volatile(
      "vmovdqu %%ymm0, 0(%0)\n\tvmovdqu %%ymm1, 32(%0)\n\tvmovdqu %%ymm2, 64(%0)\n\tvmovdqu %%ymm3, 96(%0)\n\t"
      "vmovdqu %%ymm4, 128(%0)\n\tvmovdqu %%ymm5, 160(%0)\n\tvmovdqu %%ymm6, 192(%0)\n\tvmovdqu %%ymm7, 224(%0)\n\t"
      "vmovdqu %%ymm8, 256(%0)\n\tvmovdqu %%ymm9, 288(%0)\n\tvmovdqu %%ymm10, 320(%0)\n\tvmovdqu %%ymm11, 352(%0)\n\t"
      "vmovdqu %%ymm12, 384(%0)\n\tvmovdqu %%ymm13, 416(%0)\n\tvmovdqu %%ymm14, 448(%0)\n\tvmovdqu %%ymm15, 480(%0)"
      :
      : "r"(saved)
      : "memory");
  const std::string_view regs(reinterpret_cast<const char*>(saved), sizeof saved);
  bool found = false;
  for (std::size_t i = 0; !found && i + 4 <= secret.size(); ++i) {
    found = regs.find(secret.substr(i, 4)) != std::string_view::npos;
  }
  explicit_bzero(saved, sizeof saved);
  return found;
}
#else
bool secret_in_vector_registers(std::string_view) { return false; }
#endif

}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Every unaligned form, so that no block passes between these and the
// library's own operators.
void* operator new(std::size_t size) {
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void operator delete(void* p) noexcept {
  inspect(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace kelp::el {
namespace {

// Counts the freed blocks that held the secret while alive.
class Watch {
 public:
  explicit Watch(std::string_view secret) {
    t_watched = secret;
    t_found = 0;
  }
  ~Watch() { t_watched = {}; }
  std::size_t found() const { return t_found; }
};

// Short enough to live inside a string object, and long enough to live in a
// buffer of its own.
constexpr std::string_view kShort = "Zq7#kP2~vX";
constexpr std::string_view kLong = "Zq7#kP2~vX9$mW4&bN8*hJ3^tR6!yL5@";

EditState secure(std::string_view text, bool revealed) {
  EditState s = EditState::from_text(text);
  s.set_secure(true);
  s.revealed = revealed ? 1 : 0;
  return s;
}

TEST(SecureMemory, TheSearchFindsAnUnwipedCopy) {
  for (const std::string_view secret : {kShort, kLong}) {
    Watch watch(secret);
    { auto leaked = std::make_unique<std::string>(secret); }
    EXPECT_EQ(watch.found(), 1u) << secret;
  }
}

TEST(SecureMemory, NoSecretSurvivesInFreedMemory) {
  struct Case {
    const char* name;
    void (*run)(std::string_view secret);
  };
  const Case cases[] = {
      {"hidden input, single line, copies",
       [](std::string_view secret) {
         auto state = std::make_unique<EditState>(secure(secret, false));
         auto input = std::make_unique<El>(El::text_input(*state, TextStyle{}));
         auto line = std::make_unique<El>(El(*input).single_line());
         auto copy = std::make_unique<El>(*line);
       }},
      {"revealed input and its text record copied on write",
       [](std::string_view secret) {
         auto state = std::make_unique<EditState>(secure(secret, true));
         auto input = std::make_unique<El>(El::text_input(*state, TextStyle{}));
         auto other = std::make_unique<El>(*input);
         *other = std::move(*other).wrap().color(Color{1, 0, 0, 1});  // clones the shared record
         auto line = std::make_unique<El>(std::move(*input).single_line());
       }},
      {"secure input built over the kept marks of a released rich field",
       [](std::string_view secret) {
         EditState rich = EditState::from_text(std::string(600, 'x'));
         for (std::uint32_t i = 0; i < 300; ++i) {
           rich.marks.push_back({MarkKind::Link, {2 * i, 2 * i + 1}, "https://example.org/" + std::to_string(i)});
         }
         { const auto released = std::make_unique<El>(El::text_input(rich, TextStyle{})); }
         auto state = std::make_unique<EditState>(secure(secret, false));
         state->marks = rich.marks;  // dropped by the sync of a secure state
         auto input = std::make_unique<El>(El::text_input(*state, TextStyle{}));
       }},
      {"secure input over a text long enough for its stamp's digest to read it in vectors",
       [](std::string_view secret) {
         std::string text;
         text.reserve(1200);  // one buffer, wiped below: no copy of the secret is released unwiped
         while (text.size() < 1100) text.append(secret);
         auto state = std::make_unique<EditState>(secure(text, true));
         wipe(text);
         auto input = std::make_unique<El>(El::text_input(*state, TextStyle{}));
       }},
      {"reset text replaces the secret",
       [](std::string_view secret) {
         auto state = std::make_unique<EditState>(EditState::from_text(secret));
         state->undo.on = true;
         state->reset_text("replacement");
         state->reset_text(std::string(secret));
         state->set_secure(true);
       }},
      {"pre-edit dropped when secure mode starts",
       [](std::string_view secret) {
         auto state = std::make_unique<EditState>(EditState::from_text("x"));
         state->composition.emplace().text.assign(secret);
         state->set_secure(true);
       }},
      {"secure text record: masked, replaced, prepared and released",
       [](std::string_view secret) {
         El el = El::text(secret);
         el.text_mut().secure = 1;
         El shared = el;
         shared.text_mut().wrap = 1;
         text_spec::prepare(shared.text_mut());
         shared.text_mut().mask_secure();
         el.text_mut().replace_text("other");
       }},
      {"secure text record moved away from an observer",
       [](std::string_view secret) {
         El el = El::text(secret);
         el.text_mut().secure = 1;
         const Weak<TextBody> observer(el.text_record());
         el.text_mut().wrap = 1;  // moves the value into a fresh record
       }},
      {"a key and a paste routed to a secure field with a change handler",
       [](std::string_view secret) {
         auto tree = std::make_unique<keys::testing::KeyTree>(
             fields::testing::field_tree({.secure = true}, EditState::from_text(secret)));
         runtime::Tx tx;
         focus::key_to_field(tree->state(), {.event = {.key = NamedKey::Left}}, tx);
         focus::text_to_field(tree->state(), {.text = "x"}, nullptr, tx);
       }},
      {"case-transformed record made secure",
       [](std::string_view secret) {
         El el = El::text(secret);
         el.text_mut().text_case = TextCase::Lower;
         text_spec::prepare(el.text_mut());
         el.text_mut().secure = 1;
       }},
  };
  for (const std::string_view secret : {kShort, kLong}) {
    for (const Case& c : cases) {
      secret_in_released_stack(secret);  // clears what earlier work left
      Watch watch(secret);
      c.run(secret);
      const bool in_registers = secret_in_vector_registers(secret);
      const std::size_t in_heap = watch.found();
      EXPECT_EQ(in_heap, 0u) << c.name << " / " << secret;
      EXPECT_FALSE(secret_in_released_stack(secret)) << c.name << " / " << secret;
      EXPECT_FALSE(in_registers) << c.name << " / " << secret;
    }
  }
}

// A clipboard write that a later one replaces is zero-filled before its buffer
// goes: in the handler's transaction, when transactions merge, and in the
// window's pending write. The secret is long enough for a buffer of its own,
// which the longer text that replaces it does not fit.
TEST(SecureMemory, AReplacedClipboardWriteIsWipedBeforeItsBufferGoes) {
  const std::string later(100, 'a');
  struct Case {
    const char* name;
    std::string (*run)(std::string_view secret, const std::string& later);
  };
  const Case cases[] = {
      {"replaced in its transaction",
       [](std::string_view secret, const std::string& later) {
         auto tx = std::make_unique<runtime::Tx>();
         tx->set_clipboard_text(std::string(secret));
         tx->set_clipboard_text(later);
         return tx->clipboard->text;
       }},
      {"a secret write replaced in its transaction",
       [](std::string_view secret, const std::string& later) {
         auto tx = std::make_unique<runtime::Tx>();
         tx->set_clipboard_secret(std::string(secret), std::chrono::seconds(30));
         tx->set_clipboard_text(later);
         return tx->clipboard->text;
       }},
      {"replaced by a merged transaction",
       [](std::string_view secret, const std::string& later) {
         auto frame = std::make_unique<runtime::Tx>();
         frame->set_clipboard_text(std::string(secret));
         runtime::Tx next;
         next.set_clipboard_text(later);
         frame->append(std::move(next));
         return frame->clipboard->text;
       }},
      {"the window's pending write replaced by the next turn's",
       [](std::string_view secret, const std::string& later) {
         auto pending = std::make_unique<runtime::ClipboardRequests>();
         runtime::Tx first, second;
         first.set_clipboard_text(std::string(secret));
         pending->take(first);
         second.set_clipboard_text(later);
         pending->take(second);
         return pending->write->text;
       }},
  };
  for (const Case& c : cases) {
    Watch watch(kLong);
    EXPECT_EQ(c.run(kLong, later), later) << c.name;
    EXPECT_EQ(watch.found(), 0u) << c.name;
  }
}

}  // namespace
}  // namespace kelp::el
