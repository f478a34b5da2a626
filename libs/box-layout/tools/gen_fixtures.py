#!/usr/bin/env python3
"""Lays out every fixture tree in headless Chromium and writes the expected rectangles.

Usage: libs/box-layout/tools/gen_fixtures.py [chromium-binary]

Each case from cases.py becomes a block of absolutely sized HTML with inline styles; a script in
the page reads every node's border box relative to its parent's border box and the result is
stored in libs/box-layout/box_layout/testing/<group>.json. The tests read those files; Chromium is only
needed to regenerate them.
"""
import html
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import cases  # noqa: E402

OUT_DIR = os.path.join(os.path.dirname(HERE), "box_layout", "testing")

# The engine's defaults, written for the browser: border-box sizing, relative position,
# flex display with CSS's own flex factors.
BASE_CSS = """
html, body { margin: 0; padding: 0; }
.case { position: relative; display: block; overflow: hidden; margin: 0 0 20px 0; }
.case div { box-sizing: border-box; position: relative; display: flex; min-width: auto; }
.words { font-size: 0; line-height: 0; }
.word { display: inline-block !important; vertical-align: top; }
"""

SCRIPT = """
<script>
function rects(el, parent, out) {
  const r = el.getBoundingClientRect();
  const p = parent.getBoundingClientRect();
  if (el.getClientRects().length === 0) {
    out.push([0, 0, 0, 0]);  // display: none, or inside it: no box at all
  } else {
    out.push([r.left - p.left, r.top - p.top, r.width, r.height]);
  }
  for (const c of el.children) {
    if (c.classList.contains('word')) continue;
    rects(c, el, out);
  }
}
const result = {};
for (const c of document.querySelectorAll('.case')) {
  const out = [];
  rects(c.firstElementChild, c, out);
  result[c.id] = out;
}
document.getElementById('out').textContent = JSON.stringify(result);
</script>
"""


def style_text(style):
    return "; ".join(f"{k}: {v}" for k, v in style.items() if not k.startswith("x-"))


def node_html(node):
    style = dict(node.get("style", {}))
    words = node.get("words")
    inner = "".join(node_html(c) for c in node.get("children", []))
    cls = ""
    if words is not None:
        cls = ' class="words"'
        style.setdefault("display", "block")
        h = node.get("word_height", 10)
        inner = "".join(
            f'<span class="word" style="width: {w}px; height: {h}px"></span>' for w in words)
    return f'<div{cls} style="{html.escape(style_text(style))}">{inner}</div>'


def page(all_cases):
    parts = ["<!doctype html><html><head><meta charset=utf-8><style>", BASE_CSS, "</style></head><body>"]
    for name, case in all_cases:
        w, h = case["viewport"]
        parts.append(f'<div class="case" id="{html.escape(name)}" style="width: {w}px; height: {h}px">')
        parts.append(node_html(case["tree"]))
        parts.append("</div>")
    parts.append('<pre id="out"></pre>')
    parts.append(SCRIPT)
    parts.append("</body></html>")
    return "".join(parts)


def run_chromium(binary, page_text):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "fixtures.html")
        with open(path, "w") as f:
            f.write(page_text)
        args = [binary, "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-first-run",
                "--hide-scrollbars", f"--user-data-dir={os.path.join(tmp, 'profile')}",
                "--window-size=1200,900", "--dump-dom", "file://" + path]
        dom = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    start = dom.index('<pre id="out">') + len('<pre id="out">')
    end = dom.index("</pre>", start)
    return json.loads(html.unescape(dom[start:end]))


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "chromium"
    groups = cases.all_groups()
    flat = [(f"{g}/{n}", c) for g, items in groups.items() for n, c in items]
    result = run_chromium(binary, page(flat))
    os.makedirs(OUT_DIR, exist_ok=True)
    divergent_dir = os.path.join(OUT_DIR, "divergent")
    for g, items in groups.items():
        out, apart = [], []
        for n, c in items:
            entry = {"name": n, "viewport": c["viewport"], "tree": c["tree"],
                     "expected": [[round(v, 4) for v in r] for r in result[f"{g}/{n}"]]}
            if "divergent" in c:
                entry["divergent"] = c["divergent"]
                apart.append(entry)
            else:
                out.append(entry)
        for path, entries in ((os.path.join(OUT_DIR, f"{g}.json"), out),
                              (os.path.join(divergent_dir, f"{g}.json"), apart)):
            if not entries:
                continue
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                json.dump(entries, f, indent=None, separators=(",", ":"))
                f.write("\n")
    print(f"wrote {len(flat)} cases in {len(groups)} groups to {OUT_DIR}")


if __name__ == "__main__":
    main()
