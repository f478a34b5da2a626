/*
 * Keeps track of whether the clipboard holds this process's expiring write, and reports its fate
 * to the lease. prepare comes before a write, written or failed after it; lost and cleared end the
 * ownership through release. written also remembers a rich copy's pills and a keyed hash of its
 * text, which mark later compares with what a read brought.
 */
#include "kelp/windows/clipboard_owner.h"

#include <cstring>
#include <random>

#include "kelp/el/wipe.h"
#include "kelp/fields/html_import.h"

namespace kelp::windows::clipboard {
namespace {

constexpr std::string_view kPillSpan = "<span data-pill=";

std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void sip_round(std::array<std::uint64_t, 4>& v) {
  v[0] += v[1];
  v[1] = rotl(v[1], 13);
  v[1] ^= v[0];
  v[0] = rotl(v[0], 32);
  v[2] += v[3];
  v[3] = rotl(v[3], 16);
  v[3] ^= v[2];
  v[0] += v[3];
  v[3] = rotl(v[3], 21);
  v[3] ^= v[0];
  v[2] += v[1];
  v[1] = rotl(v[1], 17);
  v[1] ^= v[2];
  v[2] = rotl(v[2], 32);
}

// The valid pills of a rich copy's HTML: whole, on character boundaries, on one line.
std::vector<PillRecord> pills_of(std::string_view html) {
  const el::EditState parsed = edit::html::parse(html);
  std::vector<PillRecord> out;
  for (const el::Mark& m : parsed.marks) {
    if (m.kind != el::MarkKind::Pill) continue;
    out.push_back({m.range.start, m.range.end, m.value.value_or(std::string())});
  }
  return out;
}

}  // namespace

// SipHash-1-3: one round for each block and three at the end. The keys are random per owner, so
// hashes compare only within one ClipboardOwner.
std::uint64_t text_hash(std::string_view text, const std::array<std::uint64_t, 2>& keys) {
  std::array<std::uint64_t, 4> v{keys[0] ^ 0x736f6d6570736575ull, keys[1] ^ 0x646f72616e646f6dull,
                                 keys[0] ^ 0x6c7967656e657261ull, keys[1] ^ 0x7465646279746573ull};
  const std::size_t len = text.size() + 1;  // the text and one 0xFF byte
  const auto byte = [&](std::size_t i) -> std::uint64_t {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0xFFu;
  };
  std::size_t i = 0;
  for (; i + 8 <= len; i += 8) {
    std::uint64_t m = 0;
    for (std::size_t k = 0; k < 8; ++k) m |= byte(i + k) << (8 * k);
    v[3] ^= m;
    sip_round(v);
    v[0] ^= m;
  }
  // The last block holds the leftover bytes, low byte first, with the length in the top byte.
  // \"abc\" has length 4 with its 0xFF, giving 0x04000000FF636261.
  std::uint64_t last = static_cast<std::uint64_t>(len & 0xFF) << 56;
  for (std::size_t k = 0; i + k < len; ++k) last |= byte(i + k) << (8 * k);
  v[3] ^= last;
  sip_round(v);
  v[0] ^= last;
  v[2] ^= 0xFF;
  for (int r = 0; r < 3; ++r) sip_round(v);
  return v[0] ^ v[1] ^ v[2] ^ v[3];
}

ClipboardOwner::ClipboardOwner() {
  std::random_device rd;
  for (std::uint64_t& k : keys_) k = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

// False means the write must not be made; the content is then left untouched. An expiring write
// loses all but its text here.
bool ClipboardOwner::prepare(runtime::ClipboardContent& content) const {
  if (content.lease && content.lease->cancelled()) return false;
  if (content.expires_after) {
    content.files.clear();
    if (content.html) el::wipe(*content.html);
    content.html.reset();
    if (content.rtf) el::wipe(*content.rtf);
    content.rtf.reset();
    content.image.reset();
  }
  return true;
}

void ClipboardOwner::release(runtime::ClipboardStatusKind kind) {
  // Empties owner_ before reporting, so a second release finds nothing and a lease hears one
  // ending at most.
  const std::optional<Owned> was = std::exchange(owner_, std::nullopt);
  if (was && was->lease) was->lease->report({.kind = kind, .error = {}});
}

void ClipboardOwner::written(const runtime::ClipboardContent& content, Clock::time_point now) {
  release(runtime::ClipboardStatusKind::Replaced);
  pills_.reset();
  // The substring search spares other HTML a full parse.
  if (!content.expires_after && content.html && content.html->find(kPillSpan) != std::string::npos) {
    std::vector<PillRecord> pills = pills_of(*content.html);
    if (!pills.empty()) {
      pills_ = std::move(pills);
      pill_text_hash_ = text_hash(content.text, keys_);
    }
  }
  if (!content.expires_after) return;
  std::optional<Clock::time_point> deadline;
  const auto room = std::chrono::duration_cast<Clock::duration>(Clock::time_point::max() - now);
  // An expiry that would pass the clock's largest time point gets no deadline, which avoids
  // overflow in the sum; the write then stays owned until it is lost or cleared.
  if (*content.expires_after < room) deadline = now + std::chrono::duration_cast<Clock::duration>(*content.expires_after);
  owner_ = Owned{.deadline = deadline, .lease = content.lease};
  if (content.lease) content.lease->report({.kind = runtime::ClipboardStatusKind::Written, .error = {}});
}

// Leaves owner_ alone, so an earlier write stays tracked.
void ClipboardOwner::failed(const runtime::ClipboardContent& content, std::string error) {
  if (content.lease) content.lease->report({.kind = runtime::ClipboardStatusKind::Failed, .error = std::move(error)});
}

// Unlike cleared, keeps pills_, so a rich copy handed back by another program can still be
// recognised.
void ClipboardOwner::lost() {
  release(runtime::ClipboardStatusKind::Replaced);
}

void ClipboardOwner::cleared() {
  pills_.reset();
  release(runtime::ClipboardStatusKind::Cleared);
}

void ClipboardOwner::mark(std::optional<runtime::ClipboardContent>& content) const {
  if (!content || !pills_ || !content->html) return;
  if (pills_of(*content->html) == *pills_ && text_hash(content->text, keys_) == pill_text_hash_) content->own_rich = true;
}

}  // namespace kelp::windows::clipboard
