#!/usr/bin/env python3
"""Compares the engine with Chromium on cases that are not fixtures, to find what differs.

  probe.py random [--first F] [--rounds R]   seeded random trees (seeds the fixtures do not use)
  probe.py reduce FILE NAME         shrinks one case of a fixture file while it still differs

Needs Debian's chromium and a built box_layout_tests (--binary, default build/test/...).
Mismatching cases are written to /tmp/box-layout-probe/ for a closer look; turn the cause
of a class of them into a small fixture in cases.py, not the random dump.
"""
import argparse
import copy
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, HERE)
import cases  # noqa: E402
import gen_fixtures  # noqa: E402

OUT = "/tmp/box-layout-probe"


def browser(named_cases, chromium):
    """Lays out [(name, case)] in Chromium; returns fixture entries."""
    result = gen_fixtures.run_chromium(chromium, gen_fixtures.page(named_cases))
    return [{"name": n, "viewport": c["viewport"], "tree": c["tree"],
             "expected": [[round(v, 4) for v in r] for r in result[n]]} for n, c in named_cases]


def engine_mismatches(entries, binary):
    """Names of the entries the engine lays out differently."""
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "probe.json"), "w") as f:
            json.dump(entries, f)
        env = dict(os.environ, BOX_LAYOUT_FIXTURES=tmp)
        run = subprocess.run([binary, "--gtest_filter=Chromium*"], env=env, capture_output=True, text=True)
    return set(re.findall(r"MISMATCH (\S+) ", run.stdout))


def random_cases(first, rounds):
    groups = {}
    for r in range(first, first + rounds):
        base = 1000 + 17 * r
        groups[f"flex_{r}"] = cases.random_flex(seed=base, count=80, divergent={})
        groups[f"grid_{r}"] = cases.random_grid(seed=base + 1, count=60)
        groups[f"block_{r}"] = cases.random_block(seed=base + 2, count=60)
    return [(f"{g}/{n}", c) for g, items in groups.items() for n, c in items]


def cmd_random(args):
    named = random_cases(args.first, args.rounds)
    entries = browser(named, args.chromium)
    bad = engine_mismatches(entries, args.binary)
    os.makedirs(OUT, exist_ok=True)
    by_group = {}
    for e in entries:
        by_group.setdefault(e["name"].split("_")[0], [0, 0])[0] += 1
        if e["name"] in bad:
            by_group[e["name"].split("_")[0]][1] += 1
    with open(os.path.join(OUT, "mismatches.json"), "w") as f:
        json.dump([e for e in entries if e["name"] in bad], f, indent=1)
    for g, (total, wrong) in sorted(by_group.items()):
        print(f"{g}: {wrong} of {total} differ")
    print(f"all: {len(bad)} of {len(entries)} differ; cases in {OUT}/mismatches.json")


def variants(tree):
    """Every tree with one child or one style property removed."""
    out = []

    def walk(node, path):
        for i in range(len(node.get("children", []))):
            out.append(("drop", path + [i]))
            walk(node["children"][i], path + [i])
        for k in node.get("style", {}):
            out.append(("style", path, k))
        if len(node.get("words", [])) > 1:
            out.append(("word", path))

    walk(tree, [])
    result = []
    for v in out:
        t = copy.deepcopy(tree)
        node = t
        path = v[1]
        for i in (path[:-1] if v[0] == "drop" else path):
            node = node["children"][i]
        if v[0] == "drop":
            del node["children"][path[-1]]
            if not node["children"]:
                del node["children"]
        elif v[0] == "style":
            del node["style"][v[2]]
        else:
            node["words"] = node["words"][:-1]
        result.append(t)
    return result


def cmd_reduce(args):
    with open(args.file) as f:
        entry = next(e for e in json.load(f) if e["name"] == args.name)
    tree, viewport = entry["tree"], entry["viewport"]
    while True:
        cands = variants(tree)
        if not cands:
            break
        named = [(f"v{i}", {"tree": t, "viewport": viewport}) for i, t in enumerate(cands)]
        entries = browser(named, args.chromium)
        bad = engine_mismatches(entries, args.binary)
        if not bad:
            break
        pick = min(bad, key=lambda n: len(json.dumps(cands[int(n[1:])])))
        tree = cands[int(pick[1:])]
        print(f"{len(json.dumps(tree))} chars", file=sys.stderr)
    final = browser([("reduced", {"tree": tree, "viewport": viewport})], args.chromium)[0]
    print(json.dumps(final))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--chromium", default="chromium")
    p.add_argument("--binary", default=os.path.join(ROOT, "build/test/libs/box-layout/box_layout_tests"))
    sub = p.add_subparsers(dest="cmd", required=True)
    r = sub.add_parser("random")
    r.add_argument("--rounds", type=int, default=3)
    r.add_argument("--first", type=int, default=0, help="first round: later rounds use other seeds")
    d = sub.add_parser("reduce")
    d.add_argument("file")
    d.add_argument("name")
    args = p.parse_args()
    {"random": cmd_random, "reduce": cmd_reduce}[args.cmd](args)


if __name__ == "__main__":
    main()
