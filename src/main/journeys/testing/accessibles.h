#pragma once
// One reading of an application's windows as a screen reader hears them: every
// accessible with its role, name, states, text and extents, in the order the
// tree holds them, and the look-ups a user's eye makes in it (the element
// keyed so, the control a text labels, the texts shown inside an element).

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace talvo::journeys::testing {

// A rectangle in pixels.
struct Extents {
  int x = 0, y = 0, width = 0, height = 0;

  int centre_x() const { return x + width / 2; }
  int centre_y() const { return y + height / 2; }
  bool empty() const { return width <= 0 || height <= 0; }
  // Whether `inner` lies wholly within this rectangle.
  bool holds(const Extents& inner) const {
    return inner.x >= x && inner.y >= y && inner.x + inner.width <= x + width && inner.y + inner.height <= y + height;
  }
  bool operator==(const Extents&) const = default;
};

struct Accessible {
  int window = 0;  // index of the application's top-level window it belongs to
  int depth = 0;   // 0 for the window itself
  std::string key, role, name;
  std::set<std::string> states;
  Extents extents;  // in its window's pixels
  std::optional<std::string> text;
  std::optional<std::vector<double>> value;  // current, minimum, maximum

  bool has(std::string_view state) const { return states.contains(std::string(state)); }
  // A control that takes presses now: shown and not disabled.
  bool enabled() const { return has("enabled") && has("sensitive"); }
  // What the eye reads on it: its name, else its text.
  const std::string& shown() const { return name.empty() && text ? *text : name; }
};

class Screenful {
 public:
  Screenful() = default;
  explicit Screenful(std::vector<Accessible> all) : all_(std::move(all)) {}
  // Parses the reader's lines; a line that is not an accessible is left out.
  static Screenful parse(const std::vector<std::string>& lines);

  const std::vector<Accessible>& all() const { return all_; }
  bool empty() const { return all_.empty(); }

  // The first accessible keyed `key`, or none.
  const Accessible* keyed(std::string_view key) const;
  // The first accessible whose name or text is `text`, or none.
  const Accessible* showing(std::string_view text) const;
  // The element a user means by `label`: a control (a button, a tab, an
  // option...) keyed so, else a control named so, else any element keyed so,
  // else the nearest control around a text that reads so, else that text itself.
  const Accessible* control(std::string_view label) const;
  // The control `label` names among the accessibles around the text
  // `context`: the nearest ancestor of that text holding such a control
  // (the Copy button of the row that reads `context`, say).
  const Accessible* control_near(std::string_view context, std::string_view label) const;
  // Whether the accessible is a control: something a press acts on.
  static bool is_control(const Accessible& a);
  // The accessibles below `parent` in the tree, depth first.
  std::vector<const Accessible*> below(const Accessible& parent) const;
  // Every text shown below `parent` (names and texts, in order).
  std::vector<std::string> texts_below(const Accessible& parent) const;
  // Whether `text` is shown anywhere.
  bool shows(std::string_view text) const { return showing(text) != nullptr; }
  // Every name and text of the reading, one per line: what a failure tells.
  std::string summary() const;

 private:
  const Accessible* parent_of(const Accessible& child) const;
  std::vector<Accessible> all_;
};

}  // namespace talvo::journeys::testing
