#include "kelp/commit/index/paint_order.h"

#include <algorithm>

#include "base/fatal.h"

namespace kelp::commit::index {
namespace {

std::size_t list_of(const OrderNode& node, std::size_t n) {
  if (!node.parent) return 0;
  if (*node.parent >= n) base::fatal("paint order: a parent index lies outside the node list");
  return *node.parent + 1;
}

// Children lists in document order; with reordering, early children without a sticky
// spec first, then early ones with one, then the rest.
void link(const OrderInput& in, OrderScratch& l) {
  const std::size_t n = in.nodes.size();
  l.first_child.assign(n + 1, n);
  l.next_sibling.assign(n, n);
  auto link_where = [&](auto&& keep) {
    for (std::size_t v = n; v-- > 0;) {
      if (!keep(in.nodes[v])) continue;
      std::size_t& head = l.first_child[list_of(in.nodes[v], n)];
      l.next_sibling[v] = head;
      head = v;
    }
  };
  if (!in.reorder) {
    link_where([](const OrderNode&) { return true; });
  } else {
    link_where([](const OrderNode& o) { return !o.early; });
    link_where([](const OrderNode& o) { return o.early && o.sticky; });
    link_where([](const OrderNode& o) { return o.early && !o.sticky; });
  }
}

void top_layer(const OrderInput& in, std::vector<std::size_t>& top) {
  top.assign(in.top_layer_nodes.begin(), in.top_layer_nodes.end());
  if (in.top_layer) {
    for (std::size_t i = 0; i < in.nodes.size(); ++i) {
      if (in.nodes[i].top_layer) top.push_back(i);
    }
  }
  std::ranges::sort(top);
  top.erase(std::ranges::unique(top).begin(), top.end());
}

// Appends the nodes from `start` on in depth-first order, skipping top-layer subtrees
// other than `root`'s; with a root, the walk ends when it climbs back to it.
void walk(const OrderInput& in, const OrderScratch& l, const std::vector<std::size_t>& top, std::size_t start,
          std::optional<std::size_t> root, std::vector<std::size_t>& order) {
  const std::size_t n = in.nodes.size();
  std::size_t e = start;
  while (true) {
    const bool skipped = e != root && std::ranges::binary_search(top, e);
    if (!skipped) {
      order.push_back(e);
      if (l.first_child[e + 1] != n) {
        e = l.first_child[e + 1];
        continue;
      }
    }
    // Move on: the next sibling, else climb.
    while (true) {
      if (e == root) return;
      if (l.next_sibling[e] != n) {
        e = l.next_sibling[e];
        break;
      }
      if (!in.nodes[e].parent) return;
      e = *in.nodes[e].parent;
    }
  }
}

bool is_document_order(const std::vector<std::size_t>& order, std::size_t n) {
  if (order.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (order[i] != i) return false;
  }
  return true;
}

}  // namespace

void paint_order(const OrderInput& in, std::vector<std::size_t>& order, OrderScratch& l) {
  order.clear();
  const std::size_t n = in.nodes.size();
  link(in, l);
  top_layer(in, l.top);
  const std::vector<std::size_t>& top = l.top;
  if (l.first_child[0] != n) walk(in, l, top, l.first_child[0], std::nullopt, order);
  for (std::size_t v : top) {
    if (v < n) walk(in, l, top, v, v, order);
  }
  if (is_document_order(order, n)) order.clear();
}

}  // namespace kelp::commit::index
