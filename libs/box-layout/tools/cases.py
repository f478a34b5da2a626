"""The fixture trees, by group. Each case is one small tree showing one behaviour.

A node is {"style": {css property: value}, "children": [...]}; a node with "words" is a leaf
whose content is a row of unbreakable boxes of those widths and "word_height" (its min-content
width is the widest box, its max-content width their sum), standing in for text.
"""
import itertools


def n(style=None, *children, words=None, word_height=10):
    node = {"style": style or {}}
    if children:
        node["children"] = list(children)
    if words is not None:
        # The words stand in for text: they sit in lines, so their box is a block one.
        if node["style"].get("display") in ("flex", "grid"):
            node["style"]["display"] = "block"
        node["words"] = words
        node["word_height"] = word_height
    return node


def box(w=None, h=None, **more):
    style = {}
    if w is not None:
        style["width"] = w if isinstance(w, str) else f"{w}px"
    if h is not None:
        style["height"] = h if isinstance(h, str) else f"{h}px"
    for k, v in more.items():
        style[k.replace("_", "-")] = v
    return n(style)


def with_children(node, *children):
    node = dict(node)
    node["children"] = list(children)
    return node


def case(tree, viewport=(400, 300)):
    return {"tree": tree, "viewport": list(viewport)}


def flex_basic():
    out = []
    for d in ["row", "column", "row-reverse", "column-reverse"]:
        for jc in ["flex-start", "flex-end", "center", "space-between", "space-around", "space-evenly", "start", "end"]:
            out.append((f"dir_{d}_justify_{jc}", case(n(
                {"width": "300px", "height": "200px", "flex-direction": d, "justify-content": jc},
                box(40, 30), box(60, 20), box(30, 50)))))
        for ai in ["flex-start", "flex-end", "center", "stretch", "start", "end"]:
            out.append((f"dir_{d}_align_{ai}", case(n(
                {"width": "300px", "height": "200px", "flex-direction": d, "align-items": ai},
                box(40, 30), box(60), box(None, 50), n({})))))
    for gap in ["0px", "10px", "15%"]:
        for d in ["row", "column"]:
            out.append((f"gap_{gap.replace('%', 'pct')}_{d}", case(n(
                {"width": "300px", "height": "200px", "flex-direction": d, "gap": gap},
                box(40, 30), box(60, 20), box(30, 50)))))
    out.append(("auto_size_row", case(n({"flex-direction": "row"}, box(40, 30), box(60, 20)))))
    out.append(("auto_size_column", case(n({"flex-direction": "column"}, box(40, 30), box(60, 20)))))
    out.append(("auto_size_column_fixed_width", case(n({"flex-direction": "column", "width": "200px"}, box(40, 30), box(None, 20)))))
    out.append(("padding_border", case(n(
        {"width": "300px", "height": "200px", "padding": "10px 20px 30px 5px", "border-style": "solid",
         "border-width": "1px 2px 3px 4px"}, box(40, 30), box(None, 20)))))
    out.append(("padding_percent", case(n(
        {"width": "300px", "height": "200px", "padding": "10%"}, box(40, 30)))))
    out.append(("empty_container_padding", case(n({"padding": "7px", "width": "50px"}))))
    out.append(("nested_rows", case(n({"width": "300px"}, n({"flex-grow": "1"}, box(20, 20), box(30, 40)), box(50, 10)))))
    out.append(("align_self_mix", case(n(
        {"width": "300px", "height": "100px", "align-items": "center"},
        box(20, 20, align_self="flex-start"), box(20, 20, align_self="flex-end"), box(20, None, align_self="stretch"),
        box(20, 20)))))
    return out


def flex_grow_shrink():
    out = []
    grows = [("0", "0"), ("1", "1"), ("1", "2"), ("2", "3"), ("0.5", "0.25"), ("0.2", "0.2")]
    for g1, g2 in grows:
        out.append((f"grow_{g1}_{g2}".replace(".", "p"), case(n(
            {"width": "300px", "height": "50px"},
            box(40, 20, flex_grow=g1), box(60, 20, flex_grow=g2)))))
    shrinks = [("1", "1"), ("0", "1"), ("1", "3"), ("0.5", "0.5"), ("2", "0")]
    for s1, s2 in shrinks:
        out.append((f"shrink_{s1}_{s2}".replace(".", "p"), case(n(
            {"width": "200px", "height": "50px"},
            box(150, 20, flex_shrink=s1), box(100, 20, flex_shrink=s2)))))
    for basis in ["0px", "50px", "auto", "30%", "0%"]:
        out.append((f"basis_{basis.replace('%', 'pct')}", case(n(
            {"width": "300px", "height": "50px"},
            box(80, 20, flex_basis=basis, flex_grow="1"), box(None, 20, flex_basis=basis, flex_grow="2")))))
    for basis in ["0px", "40px", "auto"]:
        out.append((f"column_basis_{basis}", case(n(
            {"width": "100px", "height": "300px", "flex-direction": "column"},
            box(None, 30, flex_basis=basis, flex_grow="1"), box(None, 60, flex_basis=basis, flex_grow="1")))))
    out.append(("grow_with_max", case(n(
        {"width": "300px", "height": "50px"},
        box(None, 20, flex_grow="1", max_width="50px"), box(None, 20, flex_grow="1"), box(None, 20, flex_grow="1")))))
    out.append(("grow_with_min", case(n(
        {"width": "300px", "height": "50px"},
        box(None, 20, flex_grow="1", min_width="200px"), box(None, 20, flex_grow="1"), box(None, 20, flex_grow="1")))))
    out.append(("shrink_with_min", case(n(
        {"width": "200px", "height": "50px"},
        box(150, 20, min_width="140px"), box(150, 20)))))
    out.append(("shrink_with_max_basis", case(n(
        {"width": "200px", "height": "50px"},
        box(None, 20, flex_basis="300px", max_width="100px"), box(150, 20)))))
    out.append(("shrink_zero_overflow", case(n(
        {"width": "200px", "height": "50px"},
        box(150, 20, flex_shrink="0"), box(150, 20, flex_shrink="0")))))
    out.append(("shrink_words_min_content", case(n(
        {"width": "100px", "height": "50px"},
        n({}, words=[30, 40, 20]), n({}, words=[50, 50])))))
    out.append(("shrink_words_min_width_zero", case(n(
        {"width": "100px", "height": "50px"},
        n({"min-width": "0"}, words=[30, 40, 20]), n({"min-width": "0"}, words=[50, 50])))))
    out.append(("grow_words", case(n(
        {"width": "300px"},
        n({"flex-grow": "1"}, words=[30, 40]), n({"flex-grow": "1"}, words=[50])))))
    out.append(("column_shrink", case(n(
        {"width": "100px", "height": "100px", "flex-direction": "column"},
        box(None, 80), box(None, 60)))))
    out.append(("column_grow_max_height", case(n(
        {"width": "100px", "height": "200px", "flex-direction": "column"},
        box(None, None, flex_grow="1", max_height="40px"), box(None, None, flex_grow="1")))))
    out.append(("flex_shorthand_1", case(n(
        {"width": "300px", "height": "50px"},
        box(100, 20, flex="1"), box(None, 20, flex="1"), box(None, 20, flex="2")))))
    out.append(("grow_padding_item", case(n(
        {"width": "300px", "height": "50px"},
        box(None, 20, flex_grow="1", padding_left="50px"), box(None, 20, flex_grow="1")))))
    out.append(("percent_width_items", case(n(
        {"width": "300px", "height": "50px"},
        box("50%", 20), box("30%", 20), box("40%", 20)))))
    out.append(("percent_height_in_definite", case(n(
        {"width": "300px", "height": "100px", "align-items": "flex-start"},
        box(20, "50%"), box(20, "100%")))))
    return out


def flex_wrap():
    out = []
    for wrap in ["wrap", "wrap-reverse"]:
        for ac in ["normal", "flex-start", "flex-end", "center", "space-between", "space-around", "space-evenly", "stretch"]:
            out.append((f"{wrap}_content_{ac}", case(n(
                {"width": "200px", "height": "200px", "flex-wrap": wrap, "align-content": ac},
                box(80, 30), box(80, 40), box(80, 20), box(80, None), box(150, 10)))))
    for d in ["row", "column"]:
        out.append((f"wrap_{d}_gap", case(n(
            {"width": "200px", "height": "150px", "flex-wrap": "wrap", "flex-direction": d, "gap": "10px 5px"},
            box(60, 40), box(60, 40), box(60, 40), box(60, 40), box(60, 40)))))
    out.append(("wrap_auto_height", case(n(
        {"width": "200px", "flex-wrap": "wrap"},
        box(80, 30), box(80, 40), box(80, 20), box(80, 50)))))
    out.append(("wrap_grow", case(n(
        {"width": "200px", "flex-wrap": "wrap"},
        box(80, 30, flex_grow="1"), box(80, 40, flex_grow="1"), box(80, 20, flex_grow="1")))))
    out.append(("wrap_column_auto_width", case(n(
        {"height": "100px", "flex-wrap": "wrap", "flex-direction": "column", "align-items": "flex-start"},
        box(30, 40), box(50, 40), box(20, 40)))))
    out.append(("wrap_single_line_align_content", case(n(
        {"width": "200px", "height": "100px", "flex-wrap": "wrap", "align-content": "center"},
        box(50, 30), box(50, 20)))))
    out.append(("nowrap_align_content_ignored", case(n(
        {"width": "200px", "height": "100px", "align-content": "center"},
        box(50, 30), box(50, 20)))))
    out.append(("wrap_stretch_lines", case(n(
        {"width": "100px", "height": "100px", "flex-wrap": "wrap"},
        box(60), box(60, 20), box(60)))))
    out.append(("wrap_words", case(n(
        {"width": "120px", "flex-wrap": "wrap"},
        n({}, words=[50, 40]), n({}, words=[60]), n({}, words=[30])))))
    return out


def flex_margins():
    out = []
    for m in ["10px", "10px 20px", "5px 10px 15px 20px", "-10px", "10%", "auto"]:
        for d in ["row", "column"]:
            out.append((f"{d}_margin_{m.replace(' ', '_').replace('%', 'pct').replace('-', 'neg')}", case(n(
                {"width": "300px", "height": "200px", "flex-direction": d},
                box(40, 30, margin=m), box(60, 20)))))
    out.append(("auto_margin_left_push", case(n(
        {"width": "300px", "height": "100px"}, box(40, 30), box(40, 30, margin_left="auto"), box(40, 30)))))
    out.append(("auto_margin_both_center", case(n(
        {"width": "300px", "height": "100px"}, box(40, 30, margin="auto")))))
    out.append(("auto_margin_top", case(n(
        {"width": "300px", "height": "100px"}, box(40, 30, margin_top="auto"), box(40, 30)))))
    out.append(("auto_margin_overrides_justify", case(n(
        {"width": "300px", "height": "100px", "justify-content": "center"}, box(40, 30, margin_right="auto"), box(40, 30)))))
    out.append(("auto_margins_overflow_justified", case(n(
        {"width": "120px", "justify-content": "center"}, box(35, 20, flex_shrink="0"), box(60, 20, flex_shrink="0"), box(40, 20, margin="0 auto", flex_shrink="0")))))
    out.append(("auto_margins_overflow_end", case(n(
        {"width": "100px", "justify-content": "flex-end", "flex-direction": "row-reverse"}, box(70, 20, flex_shrink="0"), box(50, 20, margin_left="auto", flex_shrink="0")))))
    out.append(("auto_margin_negative_space", case(n(
        {"width": "100px", "height": "100px"}, box(150, 30, margin_left="auto", flex_shrink="0")))))
    out.append(("margin_stretch_cross", case(n(
        {"width": "300px", "height": "100px"}, box(40, None, margin="10px")))))
    return out


def flex_minmax():
    out = []
    out.append(("min_width_container", case(n({"min-width": "200px", "width": "100px", "height": "40px"}, box(30, 30)))))
    out.append(("max_width_container", case(n({"max-width": "100px", "width": "300px", "height": "40px"}, box(30, 30)))))
    out.append(("min_over_max", case(n({"min-width": "200px", "max-width": "100px", "height": "40px"}, box(30, 30)))))
    out.append(("max_height_item", case(n({"width": "200px", "height": "100px"}, box(30, None, max_height="50px")))))
    out.append(("min_height_item", case(n({"width": "200px", "height": "100px", "align-items": "flex-start"}, box(30, 10, min_height="50px")))))
    out.append(("min_height_auto_column", case(n({"flex-direction": "column", "min-height": "100px", "width": "50px"}, box(30, 10)))))
    out.append(("max_height_column_shrink", case(n({"flex-direction": "column", "max-height": "50px", "width": "50px"}, box(30, 40), box(30, 40)))))
    out.append(("percent_min_max", case(n({"width": "200px", "height": "100px"}, box(None, 20, flex_grow="1", max_width="25%"), box(None, 20, min_width="40%")))))
    out.append(("min_content_overflow_item", case(n({"width": "50px", "height": "50px"}, n({"overflow": "hidden"}, words=[80]), box(20, 20)))))
    out.append(("max_width_words", case(n({"width": "300px"}, n({"max-width": "60px"}, words=[30, 30, 30])))))
    for name, style in [("ratio_w", {"width": "100px", "aspect-ratio": "2"}), ("ratio_h", {"height": "40px", "aspect-ratio": "0.5"}),
                        ("ratio_grow", {"flex-grow": "1", "aspect-ratio": "4"}), ("ratio_min", {"width": "50px", "aspect-ratio": "1", "min-height": "80px"})]:
        out.append((f"aspect_{name}", case(n({"width": "300px", "align-items": "flex-start"}, n(style)))))
    out.append(("aspect_column_stretch", case(n({"width": "120px", "flex-direction": "column"}, n({"aspect-ratio": "3"})))))
    return out


def block():
    out = []
    b = lambda style, *c: n(dict({"display": "block"}, **style), *c)
    out.append(("stack", case(b({"width": "200px"}, b({"height": "20px"}), b({"height": "30px", "width": "50px"}), b({"height": "10px"})))))
    out.append(("auto_width_fill", case(b({}, b({"height": "20px"}), b({"height": "20px", "margin": "0 10px"})))))
    out.append(("auto_height", case(b({"width": "100px", "padding": "5px"}, b({"height": "20px"}), b({"height": "20px"})))))
    for m1, m2 in [("10px", "20px"), ("20px", "-5px"), ("-10px", "-20px"), ("0px", "15px"), ("10%", "5px")]:
        out.append((f"sibling_collapse_{m1}_{m2}".replace("-", "neg").replace("%", "pct"), case(b({"width": "200px"},
            b({"height": "20px", "margin-bottom": m1}), b({"height": "20px", "margin-top": m2})))))
    out.append(("parent_child_top_collapse", case(b({"width": "200px"}, b({"margin-top": "10px"}, b({"height": "20px", "margin-top": "30px"}))))))
    out.append(("parent_child_blocked_by_padding", case(b({"width": "200px"}, b({"margin-top": "10px", "padding-top": "1px"}, b({"height": "20px", "margin-top": "30px"}))))))
    out.append(("parent_child_blocked_by_border", case(b({"width": "200px"}, b({"margin-top": "10px", "border-top": "2px solid"}, b({"height": "20px", "margin-top": "30px"}))))))
    out.append(("parent_child_blocked_by_overflow", case(b({"width": "200px"}, b({"margin-top": "10px", "overflow": "hidden"}, b({"height": "20px", "margin-top": "30px"}))))))
    out.append(("parent_child_blocked_by_flow_root", case(b({"width": "200px"}, b({"margin-top": "10px", "display": "flow-root"}, b({"height": "20px", "margin-top": "30px"}))))))
    out.append(("bottom_collapse", case(b({"width": "200px"}, b({}, b({"height": "20px", "margin-bottom": "30px"})), b({"height": "10px", "margin-top": "5px"})))))
    out.append(("bottom_blocked_by_height", case(b({"width": "200px"}, b({"height": "50px"}, b({"height": "20px", "margin-bottom": "30px"})), b({"height": "10px", "margin-top": "5px"})))))
    out.append(("empty_collapse_through", case(b({"width": "200px"}, b({"height": "10px", "margin-bottom": "10px"}), b({"margin-top": "20px", "margin-bottom": "15px"}), b({"height": "10px", "margin-top": "5px"})))))
    out.append(("auto_margins_center", case(b({"width": "200px"}, b({"height": "20px", "width": "100px", "margin": "0 auto"})))))
    out.append(("auto_margin_left", case(b({"width": "200px"}, b({"height": "20px", "width": "100px", "margin-left": "auto"})))))
    out.append(("percent_width", case(b({"width": "200px"}, b({"height": "20px", "width": "25%"}), b({"height": "20px", "width": "150%"})))))
    out.append(("percent_height_definite", case(b({"width": "200px", "height": "100px"}, b({"height": "50%"})))))
    out.append(("percent_height_indefinite", case(b({"width": "200px"}, b({"height": "50%"}), b({"height": "10px"})))))
    out.append(("min_max_width", case(b({"width": "200px"}, b({"height": "10px", "max-width": "50px"}), b({"height": "10px", "width": "10px", "min-width": "80px"})))))
    out.append(("min_height_parent", case(b({"width": "200px", "min-height": "80px"}, b({"height": "10px"})))))
    out.append(("max_height_parent", case(b({"width": "200px", "max-height": "15px"}, b({"height": "30px"}), b({"height": "10px"})))))
    out.append(("flex_child_in_block", case(b({"width": "200px"}, n({"height": "30px"}, box(20, 20)), n({}, box(30, 10))))))
    out.append(("block_in_flex", case(n({"width": "200px"}, b({}, b({"height": "20px", "width": "40px"}), b({"height": "10px", "width": "70px"}))))))
    out.append(("block_in_flex_column_stretch", case(n({"width": "200px", "flex-direction": "column"}, b({}, b({"height": "20px"}))))))
    out.append(("block_padding_border", case(b({"width": "200px", "padding": "10px", "border": "3px solid"}, b({"height": "20px"})))))
    out.append(("block_negative_margins", case(b({"width": "200px"}, b({"height": "20px", "margin": "0 -10px"})))))
    out.append(("block_words_wrap", case(b({"width": "100px"}, n({"display": "block"}, words=[40, 40, 40])))))
    out.append(("block_in_shrinkwrap_flex", case(n({"width": "300px", "align-items": "flex-start"}, b({}, n({"display": "block"}, words=[40, 30]))))))
    out.append(("block_aspect_ratio", case(b({"width": "200px"}, b({"aspect-ratio": "4"})))))
    out.append(("block_padding_percent", case(b({"width": "200px"}, b({"padding": "5%"})))))
    out.append(("root_margin", case(b({"margin": "10px 20px"}, b({"height": "20px"})))))
    out.append(("root_collapse_child_margin", case(b({"width": "100px"}, b({"height": "20px", "margin-top": "10px"})))))
    return out


def absolute():
    out = []
    for d in ["flex", "block"]:
        p = lambda *c: n({"display": d, "width": "200px", "height": "150px", "padding": "10px", "border": "2px solid"}, *c)
        out.append((f"{d}_insets_lt", case(p(box(30, 20, position="absolute", left="5px", top="7px")))))
        out.append((f"{d}_insets_rb", case(p(box(30, 20, position="absolute", right="5px", bottom="7px")))))
        out.append((f"{d}_insets_stretch", case(p(box(None, None, position="absolute", left="5px", right="15px", top="7px", bottom="3px")))))
        out.append((f"{d}_insets_percent", case(p(box("50%", "10%", position="absolute", left="10%", top="20%")))))
        out.append((f"{d}_auto_margins_center", case(p(box(30, 20, position="absolute", left="0", right="0", top="0", bottom="0", margin="auto")))))
        out.append((f"{d}_shrink_to_fit", case(p(n({"position": "absolute", "left": "5px", "top": "5px"}, box(40, 10), box(30, 10))))))
        out.append((f"{d}_words_shrink", case(p(n({"position": "absolute", "left": "150px", "top": "5px", "display": "block"}, words=[20, 20, 20])))))
        out.append((f"{d}_margins", case(p(box(30, 20, position="absolute", left="5px", top="7px", margin="3px 6px")))))
        out.append((f"{d}_minmax", case(p(box(None, None, position="absolute", left="5px", right="5px", top="7px", max_width="50px", min_height="30px")))))
        out.append((f"{d}_aspect", case(p(box(60, None, position="absolute", left="5px", top="5px", aspect_ratio="3")))))
        out.append((f"{d}_not_in_flow", case(p(box(30, 20), box(50, 50, position="absolute", left="0", top="0"), box(30, 20)))))
    for jc, ai in [("flex-start", "flex-start"), ("center", "center"), ("flex-end", "flex-end"), ("space-between", "stretch")]:
        out.append((f"flex_static_position_{jc}_{ai}", case(n(
            {"width": "200px", "height": "100px", "justify-content": jc, "align-items": ai, "padding": "5px"},
            box(30, 20, position="absolute")))))
    out.append(("block_static_position", case(n(
        {"display": "block", "width": "200px", "height": "100px", "padding": "5px"},
        n({"display": "block", "height": "20px"}), box(30, 20, position="absolute")))))
    out.append(("relative_offset", case(n(
        {"width": "200px", "height": "100px"}, box(30, 20, left="10px", top="5px"), box(30, 20, right="10px", bottom="5px")))))
    out.append(("nested_absolute", case(n(
        {"width": "200px", "height": "100px"},
        n({"width": "100px", "height": "50px", "position": "absolute", "left": "20px", "top": "20px"},
          box(10, 10, position="absolute", right="0", bottom="0"))))))
    return out


def grid():
    out = []
    g = lambda style, *c: n(dict({"display": "grid"}, **style), *c)
    items = lambda k, w=None, h=None: [box(w, h) for _ in range(k)]
    templates = ["100px 50px", "1fr 2fr", "1fr 100px 1fr", "auto auto", "25% 1fr", "repeat(3, 1fr)", "repeat(2, 40px 1fr)",
                 "minmax(50px, 1fr) 2fr", "minmax(100px, 200px) 1fr", "fit-content(40px) 1fr", "min-content 1fr", "max-content 1fr",
                 "repeat(auto-fill, 60px)", "repeat(auto-fit, 60px)", "repeat(auto-fill, minmax(70px, 1fr))", "repeat(auto-fit, minmax(70px, 1fr))",
                 "0.5fr 0.25fr", "auto 1fr auto"]
    for t in templates:
        key = t.replace(" ", "_").replace("(", "_").replace(")", "").replace(",", "").replace("%", "pct").replace(".", "p")
        out.append((f"columns_{key}", case(g({"width": "300px", "grid-template-columns": t},
            n({}, words=[20, 30]), box(None, 20), box(10, 30), n({}, words=[50]), box(None, 10)))))
    for t in ["50px 1fr", "1fr 1fr", "auto 1fr", "30% 20px", "repeat(2, 1fr) 30px"]:
        key = t.replace(" ", "_").replace("(", "_").replace(")", "").replace(",", "").replace("%", "pct")
        out.append((f"rows_{key}", case(g({"width": "200px", "height": "200px", "grid-template-columns": "1fr 1fr", "grid-template-rows": t},
            *items(4), box(None, 70)))))
    for gap in ["10px", "10px 20px", "5%"]:
        out.append((f"gap_{gap.replace(' ', '_').replace('%', 'pct')}", case(g({"width": "300px", "height": "200px", "gap": gap, "grid-template-columns": "repeat(3, 1fr)", "grid-template-rows": "1fr 1fr"}, *items(6)))))
    placements = [("col_2", {"grid-column": "2"}), ("col_span_2", {"grid-column": "span 2"}), ("col_1_3", {"grid-column": "1 / 3"}),
                  ("col_neg", {"grid-column": "-2 / -1"}), ("row_2_col_3", {"grid-row": "2", "grid-column": "3"}),
                  ("row_span_2", {"grid-row": "span 2"}), ("col_4_implicit", {"grid-column": "4"}), ("col_span_5", {"grid-column": "span 5"}),
                  ("row_3_implicit", {"grid-row": "3 / 5"}), ("col_end_only", {"grid-column-end": "3"}), ("col_2_span_2", {"grid-column": "2 / span 2"}),
                  ("neg_span", {"grid-column": "span 2 / -1"})]
    for name, style in placements:
        out.append((f"place_{name}", case(g({"width": "300px", "grid-template-columns": "repeat(3, 1fr)", "grid-auto-rows": "30px"},
            box(None, None), n(dict(style)), box(None, None), box(None, None)))))
    for flow in ["row", "column", "row dense", "column dense"]:
        out.append((f"flow_{flow.replace(' ', '_')}", case(g({"width": "300px", "height": "200px", "grid-template-columns": "repeat(3, 1fr)", "grid-template-rows": "repeat(3, 40px)", "grid-auto-flow": flow, "grid-auto-columns": "50px", "grid-auto-rows": "20px"},
            box(), n({"grid-column": "span 2", "grid-row": "span 2"}), box(), n({"grid-column": "span 3"}), box(), box(), box()))))
    out.append(("auto_rows_mixed", case(g({"width": "200px", "grid-template-columns": "1fr", "grid-auto-rows": "20px 40px"}, *items(4)))))
    out.append(("auto_columns", case(g({"height": "100px", "grid-auto-flow": "column", "grid-auto-columns": "30px"}, *items(3)))))
    out.append(("auto_columns_implicit_before", case(g({"width": "300px", "grid-template-columns": "50px 50px", "grid-auto-columns": "20px", "grid-auto-rows": "20px"}, n({"grid-column": "-4"}), box()))))
    for ji in ["start", "end", "center", "stretch"]:
        out.append((f"justify_items_{ji}", case(g({"width": "200px", "grid-template-columns": "100px 100px", "grid-auto-rows": "50px", "justify-items": ji, "align-items": ji}, box(30, 20), box(None, None), n({}, words=[20, 20])))))
    for ac in ["start", "end", "center", "space-between", "space-around", "space-evenly", "stretch"]:
        out.append((f"content_{ac}", case(g({"width": "300px", "height": "200px", "grid-template-columns": "50px 50px auto", "grid-template-rows": "40px auto", "justify-content": ac, "align-content": ac}, *items(5, None, 10)))))
    out.append(("self_alignment", case(g({"width": "200px", "height": "100px", "grid-template-columns": "1fr 1fr", "grid-template-rows": "1fr"},
        box(30, 20, justify_self="end", align_self="center"), box(30, 20, justify_self="center", align_self="end")))))
    out.append(("auto_margins", case(g({"width": "200px", "height": "100px", "grid-template-columns": "1fr 1fr"}, box(30, 20, margin="auto"), box(30, 20, margin_left="auto")))))
    out.append(("item_margins_padding", case(g({"width": "200px", "padding": "10px", "grid-template-columns": "1fr 1fr"}, box(None, 20, margin="5px"), box(None, 20, padding="5px")))))
    out.append(("auto_height_content", case(g({"width": "200px", "grid-template-columns": "1fr 1fr"}, box(None, 20), box(None, 50), box(None, 10)))))
    out.append(("span_intrinsic", case(g({"grid-template-columns": "auto auto", "width": "300px"}, n({"grid-column": "span 2"}, words=[200]), n({}, words=[30]), n({}, words=[40])))))
    out.append(("fr_min_content", case(g({"grid-template-columns": "1fr 1fr", "width": "100px"}, n({}, words=[80]), n({}, words=[10])))))
    out.append(("fr_minmax_zero", case(g({"grid-template-columns": "minmax(0, 1fr) minmax(0, 1fr)", "width": "100px"}, n({}, words=[80]), n({}, words=[10])))))
    out.append(("shrinkwrap_grid", case(n({"align-items": "flex-start"}, g({"grid-template-columns": "auto auto", "gap": "5px"}, box(30, 20), n({}, words=[40, 40]))))))
    out.append(("aspect_item", case(g({"width": "200px", "grid-template-columns": "1fr 1fr", "align-items": "start"}, n({"aspect-ratio": "2"}), box(None, 10)))))
    out.append(("percent_item_size", case(g({"width": "200px", "height": "100px", "grid-template-columns": "100px 100px"}, box("50%", "50%"), box(None, None)))))
    out.append(("min_size_item", case(g({"width": "100px", "grid-template-columns": "1fr"}, box(None, 10, min_width="150px")))))
    out.append(("abs_in_grid", case(g({"width": "200px", "height": "100px", "grid-template-columns": "1fr 1fr"}, box(), box(30, 20, position="absolute", right="0", top="10px")))))
    out.append(("padding_border", case(g({"width": "200px", "height": "100px", "padding": "10px 5px", "border": "3px solid", "grid-template-columns": "1fr 50px"}, box(), box()))))
    out.append(("nested_grid_flex", case(g({"width": "300px", "grid-template-columns": "1fr 2fr", "gap": "10px"}, n({}, box(40, 40), box(20, 20)), g({"grid-template-columns": "1fr 1fr"}, box(None, 15), box(None, 25))))))
    return out


def display_none():
    out = []
    out.append(("flex_item_none", case(n({"width": "200px", "height": "50px"}, box(40, 20), n({"display": "none", "width": "30px", "height": "30px"}, box(10, 10)), box(40, 20)))))
    out.append(("none_in_grid", case(n({"display": "grid", "width": "200px", "grid-template-columns": "1fr 1fr", "grid-auto-rows": "20px"}, box(), n({"display": "none"}), box()))))
    out.append(("none_in_block", case(n({"display": "block", "width": "200px"}, n({"display": "block", "height": "10px", "margin-bottom": "10px"}), n({"display": "none", "height": "30px"}), n({"display": "block", "height": "10px", "margin-top": "5px"})))))
    out.append(("none_with_gap", case(n({"width": "200px", "height": "50px", "gap": "10px"}, box(40, 20), n({"display": "none"}), box(40, 20)))))
    out.append(("none_absolute", case(n({"width": "200px", "height": "50px"}, box(40, 20, position="absolute", display="none", left="10px")))))
    return out


def overflow():
    out = []
    for ov in ["hidden", "scroll", "clip"]:
        out.append((f"{ov}_item_min_size", case(n({"width": "100px", "height": "50px"}, n({"overflow": ov, "flex-basis": "200px"}), box(50, 20)))))
        out.append((f"{ov}_container_content", case(n({"width": "100px", "height": "50px", "overflow": ov, "flex-direction": "column"}, box(50, 40, flex_shrink="0"), box(80, 40, flex_shrink="0")))))
        out.append((f"{ov}_block", case(n({"display": "block", "width": "100px", "height": "50px", "overflow": ov}, n({"display": "block", "height": "80px", "width": "150px"})))))
    out.append(("overflow_column_min_height", case(n({"width": "100px", "height": "100px", "flex-direction": "column"}, n({"overflow": "hidden", "flex-grow": "1"}, box(50, 300)), box(50, 20)))))
    return out


def intrinsic():
    out = []
    W = lambda *ws, **st: n({k.replace('_', '-'): v for k, v in st.items()}, words=list(ws))
    for d in ["row", "column"]:
        for ai in ["stretch", "flex-start", "center"]:
            out.append((f"{d}_{ai}_words", case(n({"width": "150px", "flex-direction": d, "align-items": ai},
                W(40, 50, 60), W(30), W(100, 100)))))
    for w in ["50px", "100px", "200px"]:
        out.append((f"column_words_width_{w}", case(n({"width": w, "flex-direction": "column"}, W(40, 40, 40, 40)))))
    out.append(("nested_shrink_to_fit", case(n({"align-items": "flex-start"}, n({"flex-direction": "column", "padding": "5px"}, W(30, 30), W(70)), box(10, 10)))))
    out.append(("nested_row_in_column", case(n({"flex-direction": "column", "width": "120px"}, n({}, W(50, 50), W(40)), W(20, 20)))))
    out.append(("row_words_grow_basis_0", case(n({"width": "200px"}, W(30, 30, 30, flex="1"), W(90, flex="1")))))
    out.append(("row_words_overflow_shrink", case(n({"width": "100px"}, W(60, 60), W(60, 60)))))
    out.append(("column_auto_height_words", case(n({"flex-direction": "column", "width": "80px"}, W(50, 50, 50), box(None, 10)))))
    out.append(("block_shrink_in_abs", case(n({"width": "300px", "height": "100px"}, n({"display": "block", "position": "absolute", "left": "0", "top": "0"}, W(30, 40), n({"display": "block", "width": "50px", "height": "5px"}))))))
    out.append(("wrap_words_grow", case(n({"width": "150px", "flex-wrap": "wrap"}, W(60, 60, flex_grow="1"), W(100, flex_grow="1"), W(30, flex_grow="1")))))
    out.append(("min_content_flex_container", case(n({"width": "10px"}, n({"flex-shrink": "0"}, n({}, W(30, 30)), n({}, W(20)))))))
    out.append(("max_content_flex_container", case(n({"align-items": "flex-start", "flex-direction": "column"}, n({}, W(30, 30), W(20, 20))))))
    out.append(("grid_in_flex_shrink", case(n({"align-items": "flex-start", "flex-direction": "column"}, n({"display": "grid", "grid-template-columns": "1fr 1fr"}, W(30), W(60))))))
    out.append(("percent_child_of_shrink", case(n({"align-items": "flex-start"}, n({"flex-direction": "column"}, box(80, 10), box("50%", 10))))))
    out.append(("min_width_percent_item", case(n({"width": "200px"}, n({"min-width": "50%"}, W(20)), W(30)))))
    out.append(("max_height_words", case(n({"width": "50px", "flex-direction": "column"}, W(40, 40, 40, max_height="15px")))))
    return out


def more_flex():
    out = []
    for d in ["row", "column"]:
        for w in ["nowrap", "wrap"]:
            for jc in ["center", "space-between"]:
                out.append((f"{d}_{w}_{jc}_margins_gap", case(n(
                    {"width": "220px", "height": "160px", "flex-direction": d, "flex-wrap": w, "justify-content": jc, "gap": "6px 4px", "padding": "3px"},
                    box(50, 40, margin="2px 5px"), box(70, 30, margin_left="10px"), box(60, 50), box(40, 20, margin_top="8px")))))
    for basis in ["10%", "100px", "content"]:
        for g, sh in [("1", "1"), ("0", "0"), ("2", "0")]:
            if basis == "content":
                continue
            out.append((f"basis_{basis.replace('%', 'pct')}_g{g}_s{sh}", case(n({"width": "250px", "height": "40px"},
                box(None, 20, flex_basis=basis, flex_grow=g, flex_shrink=sh), box(80, 20), box(None, 20, flex_basis="120px", flex_grow="1", flex_shrink=sh)))))
    for mn, mx in [("30px", "none"), ("0px", "50px"), ("60px", "60px"), ("10%", "40%")]:
        out.append((f"grow_min_{mn.replace('%','pct')}_max_{mx.replace('%','pct')}", case(n({"width": "300px", "height": "40px"},
            box(None, 20, flex_grow="1", min_width=mn, max_width=mx), box(None, 20, flex_grow="3"), box(50, 20, flex_grow="1")))))
        out.append((f"shrink_min_{mn.replace('%','pct')}_max_{mx.replace('%','pct')}", case(n({"width": "120px", "height": "40px"},
            box(100, 20, min_width=mn, max_width=mx), box(100, 20, flex_shrink="2"), box(50, 20)))))
    for a in ["flex-start", "center", "flex-end", "stretch"]:
        out.append((f"column_align_{a}_margins", case(n({"width": "200px", "flex-direction": "column", "align-items": a},
            box(50, 20, margin="0 10px"), box(None, 20, margin_left="30px"), box(None, 20, margin="0 auto"), box(300, 10)))))
    out.append(("reverse_auto_margin", case(n({"width": "300px", "height": "50px", "flex-direction": "row-reverse"}, box(40, 20), box(40, 20, margin_right="auto")))))
    out.append(("column_reverse_wrap", case(n({"width": "200px", "height": "100px", "flex-direction": "column-reverse", "flex-wrap": "wrap"}, box(50, 40), box(60, 40), box(70, 40)))))
    out.append(("row_reverse_wrap_reverse", case(n({"width": "100px", "height": "100px", "flex-direction": "row-reverse", "flex-wrap": "wrap-reverse"}, box(40, 20), box(40, 30), box(40, 10)))))
    out.append(("stretch_with_max_cross", case(n({"width": "200px", "height": "100px"}, box(30, None, max_height="60px"), box(30, None, min_height="120px")))))
    out.append(("wrap_align_self_mixed", case(n({"width": "100px", "height": "120px", "flex-wrap": "wrap"}, box(60, 20, align_self="flex-end"), box(60, 30, align_self="center"), box(60)))))
    out.append(("empty_flex_items", case(n({"width": "100px", "height": "30px"}, n({}), n({"flex-grow": "1"}), n({})))))
    out.append(("deep_nesting", case(n({"width": "300px", "padding": "5px"}, n({"flex-grow": "1", "padding": "5px"}, n({"flex-grow": "1", "padding": "5px", "flex-direction": "column"}, box(None, 20), box(40, 20))), box(50, 50)))))
    out.append(("content_box_item", case(n({"width": "300px", "height": "60px"}, box(100, 20, padding="10px", box_sizing="content-box"), box(None, 20, flex_grow="1", padding="0 5px", border="2px solid")))))
    out.append(("content_box_container", case(n({"width": "200px", "height": "50px", "padding": "10px", "box-sizing": "content-box"}, box(None, None, flex_grow="1")))))
    out.append(("relative_percent_offset", case(n({"width": "200px", "height": "100px"}, box(50, 50, left="10%", top="-10%")))))
    out.append(("zero_size_container", case(n({"width": "0px", "height": "0px"}, box(30, 30), box(20, 20)))))
    out.append(("huge_shrink", case(n({"width": "100px", "height": "20px"}, box(1000, 10), box(3000, 10)))))
    return out


def more_block():
    out = []
    b = lambda style, *c: n(dict({"display": "block"}, **style), *c)
    for m in [("0px", "0px"), ("10px", "10px"), ("-5px", "20px"), ("30px", "-40px")]:
        out.append((f"nested_collapse_{m[0]}_{m[1]}".replace("-", "neg"), case(b({"width": "100px"},
            b({"margin-top": m[0], "margin-bottom": m[1]}, b({"margin-top": m[1], "height": "10px", "margin-bottom": m[0]})),
            b({"height": "10px", "margin-top": m[0]})))))
    out.append(("three_level_collapse", case(b({"width": "100px", "padding-top": "1px"}, b({"margin-top": "5px"}, b({"margin-top": "15px"}, b({"margin-top": "10px", "height": "10px"})))))))
    out.append(("collapse_with_grid_child", case(b({"width": "100px"}, b({"height": "10px", "margin-bottom": "20px"}), n({"display": "grid", "margin-top": "30px", "height": "10px"})))))
    out.append(("flex_child_margin_no_collapse_inside", case(b({"width": "100px"}, n({"margin-top": "10px"}, b({"margin-top": "20px", "height": "10px"}))))))
    out.append(("block_min_height_stops_through", case(b({"width": "100px"}, b({"height": "10px"}), b({"margin-top": "10px", "margin-bottom": "10px", "min-height": "5px"}), b({"height": "10px"})))))
    out.append(("block_auto_margins_overflow", case(b({"width": "100px"}, b({"width": "150px", "height": "10px", "margin": "0 auto"})))))
    out.append(("block_max_width_auto_margin", case(b({"width": "200px"}, b({"max-width": "120px", "height": "10px", "margin": "0 auto"})))))
    out.append(("block_percent_margin", case(b({"width": "200px"}, b({"margin": "10% 5%", "height": "10px"})))))
    out.append(("block_content_box", case(b({"width": "200px"}, b({"width": "100px", "padding": "10px", "border": "5px solid", "box-sizing": "content-box", "height": "20px"})))))
    out.append(("block_height_percent_of_percent", case(b({"width": "200px", "height": "200px"}, b({"height": "50%"}, b({"height": "50%"}))))))
    out.append(("block_relative", case(b({"width": "200px"}, b({"height": "20px", "top": "10px", "left": "-5px"}), b({"height": "20px"})))))
    out.append(("block_abs_after_margin", case(b({"width": "200px", "height": "100px"}, b({"height": "20px", "margin-bottom": "10px"}), box(30, 20, position="absolute"), b({"height": "20px", "margin-top": "15px"})))))
    out.append(("block_overflow_hidden_child_margins", case(b({"width": "100px"}, b({"overflow": "hidden", "margin-top": "10px"}, b({"margin-top": "20px", "height": "10px"}), b({"margin-bottom": "20px", "height": "10px"}))))))
    out.append(("block_in_grid_cell", case(n({"display": "grid", "grid-template-columns": "100px 100px"}, b({}, b({"height": "10px", "margin-top": "10px"})), b({"height": "40px"})))))
    out.append(("flow_root_children", case(n({"display": "flow-root", "width": "100px", "margin-top": "5px"}, b({"height": "10px", "margin-top": "10px"}), b({"height": "10px", "margin-bottom": "10px"})))))
    return out


def more_grid():
    out = []
    g = lambda style, *c: n(dict({"display": "grid"}, **style), *c)
    W = lambda *ws, **st: n({k.replace('_', '-'): v for k, v in st.items()}, words=list(ws))
    for cols in ["auto 1fr", "minmax(auto, 100px) 1fr", "fit-content(100px) fit-content(20px)", "min-content max-content", "1fr auto 1fr"]:
        key = cols.replace(" ", "_").replace("(", "_").replace(")", "").replace(",", "")
        out.append((f"words_cols_{key}", case(g({"width": "300px", "grid-template-columns": cols, "column-gap": "4px"}, W(30, 40, 50), W(20, 20), W(80)))))
    for span in [2, 3]:
        for cols in ["auto auto auto", "1fr 1fr 1fr", "50px auto 1fr", "min-content auto max-content"]:
            key = cols.replace(" ", "_").replace("-", "")
            out.append((f"span{span}_{key}", case(g({"width": "300px", "grid-template-columns": cols}, W(250, grid_column=f"span {span}"), W(20), W(10, 10), W(30)))))
    for rows in ["auto", "1fr", "minmax(30px, auto)", "min-content", "20px"]:
        out.append((f"auto_rows_{rows.replace('(', '_').replace(')', '').replace(',', '').replace(' ', '_')}", case(g({"width": "100px", "height": "150px", "grid-template-columns": "50px 50px", "grid-auto-rows": rows}, W(20, 20, 20), W(10), W(45, 45, 45, 45), W(5)))))
    for gap in ["0px", "7px"]:
        for rep in ["repeat(auto-fill, 50px)", "repeat(auto-fit, 50px)", "repeat(auto-fill, minmax(40px, 1fr))", "30px repeat(auto-fill, 40px) 30px"]:
            key = rep.replace(" ", "_").replace("(", "_").replace(")", "").replace(",", "")
            out.append((f"autorep_{key}_gap{gap}", case(g({"width": "230px", "gap": gap, "grid-template-columns": rep, "grid-auto-rows": "20px"}, box(), box(), box()))))
    out.append(("auto_fill_max_width", case(n({"align-items": "flex-start"}, g({"max-width": "130px", "grid-template-columns": "repeat(auto-fill, 40px)", "grid-auto-rows": "10px"}, box(), box(), box(), box())))))
    out.append(("negative_line_implicit_rows", case(g({"width": "100px", "grid-template-rows": "20px 20px", "grid-auto-rows": "5px"}, n({"grid-row": "-4"}), box()))))
    out.append(("dense_fill_hole", case(g({"width": "300px", "grid-template-columns": "repeat(3, 1fr)", "grid-auto-rows": "20px", "grid-auto-flow": "dense"}, box(), n({"grid-column": "span 3"}), box(), box(), n({"grid-column": "span 2"}), box()))))
    out.append(("sparse_hole", case(g({"width": "300px", "grid-template-columns": "repeat(3, 1fr)", "grid-auto-rows": "20px"}, box(), n({"grid-column": "span 3"}), box(), n({"grid-column": "span 2"}), box()))))
    out.append(("locked_row_items", case(g({"width": "300px", "grid-template-columns": "repeat(3, 1fr)", "grid-auto-rows": "20px"}, n({"grid-row": "2"}), n({"grid-row": "2"}), box(), n({"grid-row": "1"})))))
    out.append(("definite_col_cursor", case(g({"width": "300px", "grid-template-columns": "repeat(3, 1fr)", "grid-auto-rows": "20px"}, box(), box(), n({"grid-column": "1"}), box()))))
    out.append(("overlap_explicit", case(g({"width": "100px", "grid-template-columns": "1fr 1fr", "grid-auto-rows": "20px"}, n({"grid-column": "1", "grid-row": "1"}), n({"grid-column": "1 / 3", "grid-row": "1"})))))
    out.append(("percent_rows_indefinite", case(g({"width": "100px", "grid-template-rows": "50% 20px"}, box(None, 30), box()))))
    out.append(("percent_columns", case(g({"width": "200px", "grid-template-columns": "25% 50%", "column-gap": "10%"}, box(None, 10), box(None, 10)))))
    out.append(("items_max_width", case(g({"width": "200px", "grid-template-columns": "1fr 1fr"}, box(None, 10, max_width="30px"), box(None, 10, justify_self="end", max_width="30px")))))
    out.append(("min_height_grid", case(g({"width": "100px", "min-height": "100px", "grid-template-rows": "auto 1fr"}, box(None, 10), box(None, 10)))))
    out.append(("max_height_grid_rows", case(g({"width": "100px", "max-height": "50px", "grid-template-rows": "1fr 1fr"}, box(None, 40), box(None, 40)))))
    out.append(("fr_with_min_content_item", case(g({"width": "200px", "grid-template-columns": "1fr 3fr"}, W(120), W(10)))))
    out.append(("fr_sum_below_one", case(g({"width": "200px", "grid-template-columns": "0.2fr 0.3fr"}, box(None, 10), box(None, 10)))))
    out.append(("flex_in_grid_stretch", case(g({"width": "200px", "height": "80px", "grid-template-columns": "1fr 1fr"}, n({"flex-direction": "column"}, box(None, 10, flex_grow="1")), n({}, box(20, None))))))
    out.append(("grid_column_flow_auto_rows", case(g({"height": "60px", "grid-template-rows": "20px 20px", "grid-auto-flow": "column", "grid-auto-columns": "minmax(10px, auto)"}, W(30), W(10), W(50), box()))))
    return out


def more_absolute():
    out = []
    p = lambda *c: n({"width": "200px", "height": "100px", "padding": "10px"}, *c)
    for ins in [{"left": "0", "right": "0"}, {"right": "10px", "width": "50px"}, {"bottom": "0"}, {"left": "50%", "top": "50%"},
                {"left": "10px", "right": "10px", "width": "50px"}, {"top": "10px", "bottom": "10px", "height": "20px", "margin": "auto 0"},
                {"left": "0", "right": "0", "width": "100px", "margin": "0 auto"}, {"left": "0", "right": "0", "width": "300px", "margin": "0 auto"},
                {"left": "-10px", "top": "-10px", "width": "20px", "height": "20px"}, {"right": "0", "bottom": "0", "margin": "5px"}]:
        key = "_".join(f"{k}{v}" for k, v in ins.items()).replace("%", "pct").replace("-", "neg").replace(" ", "")
        style = dict({"position": "absolute"}, **ins)
        out.append((f"insets_{key}", case(p(n(style, box(40, 15))))))
    out.append(("abs_grid_container", case(p(n({"position": "absolute", "display": "grid", "grid-template-columns": "30px 30px", "left": "0", "top": "0"}, box(None, 10), box(None, 10), box(None, 10))))))
    out.append(("abs_column_flex", case(p(n({"position": "absolute", "flex-direction": "column", "right": "0", "top": "0"}, box(40, 10), box(60, 10))))))
    out.append(("abs_reverse_static", case(n({"width": "200px", "height": "100px", "flex-direction": "row-reverse", "align-items": "flex-end"}, box(30, 20, position="absolute")))))
    out.append(("abs_column_static", case(n({"width": "200px", "height": "100px", "flex-direction": "column", "justify-content": "center", "align-items": "center"}, box(30, 20, position="absolute")))))
    out.append(("abs_min_max_percent", case(p(box(None, None, position="absolute", left="0", right="0", top="0", bottom="0", max_width="50%", max_height="30%")))))
    return out


def random_flex(seed=11, count=60, divergent=None):
    """Seeded random small flex trees: mixes of the properties above."""
    import random
    rnd = random.Random(seed)
    divergent = DIVERGENT_RANDOM_FLEX if divergent is None else divergent
    out = []
    lens = ["auto", "20px", "35px", "50%", "0px"]
    for i in range(count):
        def item(depth):
            st = {}
            if rnd.random() < 0.5: st["width"] = rnd.choice(lens)
            if rnd.random() < 0.4: st["height"] = rnd.choice(lens)
            if rnd.random() < 0.3: st["flex-grow"] = rnd.choice(["1", "2", "0.5"])
            if rnd.random() < 0.3: st["flex-shrink"] = rnd.choice(["0", "1", "3"])
            if rnd.random() < 0.2: st["flex-basis"] = rnd.choice(["0px", "40px", "25%", "auto"])
            if rnd.random() < 0.2: st["margin"] = rnd.choice(["4px", "0 auto", "3px 7px"])
            if rnd.random() < 0.2: st["padding"] = rnd.choice(["3px", "5px 2px"])
            if rnd.random() < 0.15: st["min-width"] = rnd.choice(["10px", "30px"])
            if rnd.random() < 0.15: st["max-width"] = rnd.choice(["25px", "60px"])
            if rnd.random() < 0.2: st["align-self"] = rnd.choice(["flex-start", "center", "flex-end", "stretch"])
            if depth < 2 and rnd.random() < 0.3:
                st["flex-direction"] = rnd.choice(["row", "column"])
                return n(st, *[item(depth + 1) for _ in range(rnd.randint(1, 3))])
            if rnd.random() < 0.3:
                return n(st, words=[rnd.choice([10, 15, 20, 30]) for _ in range(rnd.randint(1, 4))])
            return n(st)
        root = {"width": rnd.choice(["120px", "200px", "300px"]), "height": rnd.choice(["80px", "150px", "auto"]),
                "flex-direction": rnd.choice(["row", "column", "row-reverse"]), "flex-wrap": rnd.choice(["nowrap", "wrap"]),
                "justify-content": rnd.choice(["flex-start", "center", "space-between", "flex-end"]),
                "align-items": rnd.choice(["stretch", "flex-start", "center"]), "gap": rnd.choice(["0px", "5px"])}
        c = case(n(root, *[item(0) for _ in range(rnd.randint(1, 5))]))
        if i in divergent:
            c["divergent"] = divergent[i]
        out.append((f"case_{i}", c))
    return out


# Cases the engine does not lay out as Chromium does yet, kept apart (fixtures/divergent/)
# so that they are not lost: none at present.
DIVERGENT_RANDOM_FLEX = {}
DIVERGENT_RANDOM_FLEX_2 = {}


def random_grid(seed=23, count=40):
    import random
    rnd = random.Random(seed)
    out = []
    for i in range(count):
        cols = rnd.choice(["1fr 1fr", "auto 1fr", "50px auto", "repeat(3, 1fr)", "minmax(30px, 1fr) 2fr", "auto auto auto", "fit-content(60px) 1fr"])
        items = []
        for _ in range(rnd.randint(1, 6)):
            st = {}
            if rnd.random() < 0.25: st["grid-column"] = rnd.choice(["span 2", "2", "1 / 3", "-1"])
            if rnd.random() < 0.15: st["grid-row"] = rnd.choice(["span 2", "2"])
            if rnd.random() < 0.3: st["height"] = rnd.choice(["20px", "35px"])
            if rnd.random() < 0.2: st["width"] = rnd.choice(["20px", "50%"])
            if rnd.random() < 0.2: st["justify-self"] = rnd.choice(["start", "center", "end"])
            if rnd.random() < 0.2: st["align-self"] = rnd.choice(["start", "center", "end"])
            if rnd.random() < 0.2: st["margin"] = rnd.choice(["3px", "auto"])
            if rnd.random() < 0.4:
                items.append(n(st, words=[rnd.choice([10, 20, 40]) for _ in range(rnd.randint(1, 3))]))
            else:
                items.append(n(st))
        root = {"display": "grid", "width": rnd.choice(["150px", "240px"]), "grid-template-columns": cols,
                "gap": rnd.choice(["0px", "4px", "6px 2px"]), "grid-auto-rows": rnd.choice(["auto", "25px", "minmax(20px, auto)"])}
        if rnd.random() < 0.3: root["height"] = "150px"
        if rnd.random() < 0.3: root["grid-auto-flow"] = rnd.choice(["row dense", "column"])
        out.append((f"case_{i}", case(n(root, *items))))
    return out


def baseline():
    out = []
    out.append(("empty_boxes", case(n({"width": "300px", "align-items": "baseline"}, box(30, 20), box(30, 40), box(30, 10)))))
    out.append(("margins", case(n({"width": "300px", "align-items": "baseline"}, box(30, 20, margin_top="10px"), box(30, 40, margin_bottom="15px"), box(30, 10)))))
    out.append(("padding_border", case(n({"width": "300px", "align-items": "baseline"}, box(30, 20, padding="5px"), box(30, 40, border="3px solid")))))
    out.append(("mixed_with_others", case(n({"width": "300px", "height": "100px", "align-items": "baseline"}, box(30, 20), box(30, 40, align_self="center"), box(30, 10), box(30, None, align_self="stretch")))))
    out.append(("nested_flex_baseline", case(n({"width": "300px", "align-items": "baseline"}, n({"padding-top": "7px"}, box(20, 15), box(20, 30)), box(30, 10)))))
    out.append(("nested_flex_inner_baseline", case(n({"width": "300px", "align-items": "baseline"}, n({"align-items": "baseline", "padding-top": "7px"}, box(20, 15), box(20, 30, margin_top="5px")), box(30, 10)))))
    out.append(("wrap_lines", case(n({"width": "100px", "flex-wrap": "wrap", "align-items": "baseline"}, box(40, 20), box(40, 35), box(40, 10), box(40, 25)))))
    out.append(("column_falls_back", case(n({"width": "100px", "flex-direction": "column", "align-items": "baseline"}, box(40, 20), box(60, 35)))))
    out.append(("self_baseline", case(n({"width": "300px", "height": "80px"}, box(30, 20, align_self="baseline"), box(30, 40, align_self="baseline"), box(30, 10)))))
    out.append(("grid_item_baseline_source", case(n({"width": "300px", "align-items": "baseline"}, n({"display": "grid", "grid-template-columns": "20px 20px", "padding-top": "4px"}, box(None, 12), box(None, 30)), box(30, 10)))))
    return out


def random_block(seed=5, count=50):
    """Seeded random block trees: margins (collapsing), paddings, borders, sizes, nesting."""
    import random
    rnd = random.Random(seed)
    out = []
    for i in range(count):
        def node(depth):
            st = {"display": rnd.choice(["block", "block", "block", "flow-root", "flex"])}
            if rnd.random() < 0.4: st["margin-top"] = rnd.choice(["0px", "6px", "15px", "-5px"])
            if rnd.random() < 0.4: st["margin-bottom"] = rnd.choice(["0px", "8px", "20px", "-3px"])
            if rnd.random() < 0.2: st["margin-left"] = rnd.choice(["5px", "auto", "10%"])
            if rnd.random() < 0.2: st["padding-top"] = rnd.choice(["0px", "4px"])
            if rnd.random() < 0.2: st["padding-bottom"] = rnd.choice(["0px", "3px"])
            if rnd.random() < 0.15: st["border-top"] = "2px solid"
            if rnd.random() < 0.3: st["height"] = rnd.choice(["0px", "12px", "30px", "auto"])
            if rnd.random() < 0.2: st["width"] = rnd.choice(["50px", "60%", "auto"])
            if rnd.random() < 0.1: st["min-height"] = rnd.choice(["10px", "0px"])
            if rnd.random() < 0.1: st["overflow"] = "hidden"
            if depth < 3 and rnd.random() < 0.5:
                return n(st, *[node(depth + 1) for _ in range(rnd.randint(1, 3))])
            if rnd.random() < 0.2:
                return n(st, words=[rnd.choice([20, 30, 50]) for _ in range(rnd.randint(1, 4))])
            return n(st)
        root = {"display": "block", "width": rnd.choice(["120px", "200px"])}
        if rnd.random() < 0.3: root["padding"] = "3px"
        out.append((f"case_{i}", case(n(root, *[node(0) for _ in range(rnd.randint(1, 4))]))))
    return out


def random_absolute():
    import random
    rnd = random.Random(7)
    out = []
    for i in range(30):
        st = {"position": "absolute"}
        for side in ["left", "right", "top", "bottom"]:
            if rnd.random() < 0.45: st[side] = rnd.choice(["0px", "10px", "25%", "-5px"])
        if rnd.random() < 0.5: st["width"] = rnd.choice(["40px", "50%", "auto"])
        if rnd.random() < 0.5: st["height"] = rnd.choice(["30px", "20%", "auto"])
        if rnd.random() < 0.3: st["margin"] = rnd.choice(["5px", "auto", "0 auto", "4px 8px"])
        if rnd.random() < 0.2: st["max-width"] = "45px"
        if rnd.random() < 0.2: st["min-height"] = "35px"
        if rnd.random() < 0.2: st["padding"] = "4px"
        child = n(st, words=[rnd.choice([15, 25, 40]) for _ in range(rnd.randint(1, 4))]) if rnd.random() < 0.4 else n(st)
        parent = {"display": rnd.choice(["flex", "block", "grid"]), "width": "200px", "height": "120px",
                  "padding": rnd.choice(["0px", "10px"]), "border": rnd.choice(["0px solid", "3px solid"])}
        if parent["display"] == "flex" and rnd.random() < 0.5:
            parent["justify-content"] = rnd.choice(["center", "flex-end"])
            parent["align-items"] = rnd.choice(["center", "flex-end", "stretch"])
        out.append((f"case_{i}", case(n(parent, box(30, 20), child))))
    return out


def grid_names():
    out = []
    g = lambda style, *c: n(dict({"display": "grid"}, **style), *c)
    areas = {"width": "300px", "grid-template-columns": "100px 1fr 50px", "grid-template-rows": "30px auto 20px",
             "grid-template-areas": '"head head head" "side main main" "foot foot foot"'}
    out.append(("areas", case(g(areas, n({"grid-area": "main"}), n({"grid-area": "head"}), n({"grid-area": "foot"}), box(None, 40, grid_area="side")))))
    out.append(("areas_with_auto_items", case(g(areas, n({"grid-area": "foot"}), box(None, 10), box(None, 15), box(None, 5)))))
    out.append(("area_lines", case(g(areas, n({"grid-column": "side-start / main-end", "grid-row": "foot"}), n({"grid-column": "main-start", "grid-row": "head-end"})))))
    out.append(("areas_larger_than_template", case(g({"width": "200px", "grid-template-columns": "50px", "grid-auto-columns": "30px", "grid-auto-rows": "20px", "grid-template-areas": '"a b c" "d d d"'}, n({"grid-area": "c"}), n({"grid-area": "d"}), box()))))
    cols = "[left] 60px [mid split] 1fr [right] 40px [end]"
    for name, style in [("by_name", {"grid-column": "mid / right"}), ("second_name", {"grid-column": "split / end"}),
                        ("name_start_only", {"grid-column": "right"}), ("named_and_number", {"grid-column": "left / 3"}),
                        ("nth_name", {"grid-column": "1 left / right"})]:
        out.append((f"lines_{name}", case(g({"width": "300px", "grid-template-columns": cols, "grid-auto-rows": "20px"}, n(style), box(), box()))))
    return out


def sizing():
    """Aspect ratios, min and max sizes and content-box sizing across the three layouts."""
    out = []
    for disp in ["flex", "block", "grid"]:
        parent = lambda *c: n({"display": disp, "width": "200px", "height": "150px", "align-items": "start", "justify-items": "start"} if disp == "grid" else {"display": disp, "width": "200px", "align-items": "flex-start"} if disp == "flex" else {"display": "block", "width": "200px"}, *c)
        out.append((f"{disp}_ratio_from_width", case(parent(box(80, None, aspect_ratio="2")))))
        out.append((f"{disp}_ratio_from_height", case(parent(box(None, 30, aspect_ratio="3")))))
        out.append((f"{disp}_ratio_max_width", case(parent(box(None, 100, aspect_ratio="3", max_width="150px")))))
        out.append((f"{disp}_ratio_min_height", case(parent(box(60, None, aspect_ratio="3", min_height="40px")))))
        out.append((f"{disp}_ratio_padding", case(parent(box(80, None, aspect_ratio="2", padding="5px")))))
        out.append((f"{disp}_content_box", case(parent(box(80, 20, padding="5px 10px", border="2px solid", box_sizing="content-box")))))
        out.append((f"{disp}_content_box_minmax", case(parent(box(None, None, padding="5px", box_sizing="content-box", min_width="50px", min_height="20px", max_width="60px")))))
        out.append((f"{disp}_min_over_width", case(parent(box(50, 20, min_width="70px")))))
        out.append((f"{disp}_max_under_width", case(parent(box(90, 20, max_width="40px")))))
        out.append((f"{disp}_max_height_over_content", case(parent(n({"max-height": "15px", "display": "block"}, words=[30, 30, 30]), box(10, 10)))))
        out.append((f"{disp}_percent_min_height", case(n({"display": disp, "width": "200px", "height": "100px"}, box(50, 10, min_height="50%")))))
        out.append((f"{disp}_padding_exceeds_width", case(parent(box(10, 10, padding="0 20px")))))
    return out


def scroll_content():
    """A scroll viewport's only child sized to its content but never narrower than the viewport."""
    out = []
    fit = {"width": "max-content", "min-width": "100%", "flex-shrink": "0"}
    for d in ["column", "row"]:
        for name, child in [("narrow", n(dict(fit), box(80, 30))), ("wide", n(dict(fit), box(300, 30))),
                            ("words", n(dict(fit, display="block"), words=[120, 120])),
                            ("end_aligned", n(dict(fit, **{"align-self": "flex-end"}), box(50, 20), box(40, 20))),
                            ("grown_rows", n(dict(fit, **{"flex-direction": "column"}), box(60, 20), box(260, 20)))]:
            out.append((f"{d}_{name}", case(n({"width": "200px", "height": "100px", "overflow": "scroll", "flex-direction": d}, child))))
    return out


def grid_absolute():
    out = []
    g = {"display": "grid", "width": "300px", "height": "200px", "padding": "10px", "border": "2px solid", "gap": "10px",
         "grid-template-columns": "50px 1fr 60px", "grid-template-rows": "40px 1fr"}
    for name, st in [("area_2_3", {"grid-column": "2 / 3", "grid-row": "2"}),
                     ("col_only", {"grid-column": "2 / 4"}),
                     ("span_from_end", {"grid-column": "span 2 / -1", "grid-row": "1 / 2"}),
                     ("outside_grid", {"grid-column": "2 / 9"}),
                     ("with_insets", {"grid-column": "2", "grid-row": "2", "left": "5px", "bottom": "5px"}),
                     ("stretched", {"grid-column": "1 / 3", "grid-row": "1 / 3", "left": "0", "right": "0", "top": "0", "bottom": "0"})]:
        child = dict({"position": "absolute"}, **st)
        if "left" not in st:
            child.update({"width": "30px", "height": "20px"})
        out.append((name, case(n(dict(g), box(None, None), n(child)))))
    return out


def absolute_containing_block():
    """Absolutely positioned boxes inside static boxes: laid out in the nearest positioned ancestor."""
    out = []
    S = {"position": "static"}
    b = lambda style, *c: n(dict({"display": "block"}, **style), *c)
    sb = lambda style, *c: b(dict(S, **style), *c)
    root = lambda *c, **st: b(dict({"width": "200px", "height": "150px", "padding": "10px", "border": "2px solid"}, **st), *c)
    W = lambda *ws, **st: n(dict({k.replace('_', '-'): v for k, v in st.items()}, display="block"), words=list(ws))
    out.append(("grandchild_left_top", case(root(sb({"margin": "15px", "padding": "5px"}, box(30, 20, position="absolute", left="5px", top="7px"))))))
    out.append(("grandchild_right_bottom", case(root(sb({"margin": "15px", "padding": "5px", "height": "40px"}, box(30, 20, position="absolute", right="5px", bottom="7px"))))))
    out.append(("grandchild_static_block", case(root(sb({"margin-left": "15px", "padding": "5px"}, b({"height": "12px"}), box(30, 20, position="absolute"))))))
    out.append(("grandchild_stretch_percent", case(root(sb({"margin": "20px", "height": "30px"}, box("50%", None, position="absolute", left="10%", top="0", bottom="20%"))))))
    out.append(("two_static_levels", case(root(sb({"padding": "4px"}, sb({"margin-top": "10px", "padding-left": "6px"}, box(20, 20, position="absolute", right="0", top="3px")))))))
    out.append(("static_flex_center", case(root(n(dict(S, **{"width": "100px", "height": "60px", "margin-left": "30px", "justify-content": "center", "align-items": "center"}), box(30, 20, position="absolute"))))))
    out.append(("static_flex_end_column", case(root(n(dict(S, **{"width": "100px", "height": "60px", "flex-direction": "column", "align-items": "flex-end", "justify-content": "flex-end"}), box(30, 20, position="absolute"))))))
    out.append(("static_flex_only_left", case(root(n(dict(S, **{"height": "60px", "margin-top": "9px", "align-items": "center"}), box(30, 20, position="absolute", left="3px"))))))
    out.append(("relative_middle_holds", case(root(sb({"padding": "5px"}, b({"margin": "10px", "left": "7px", "height": "50px"}, box(20, 20, position="absolute", right="0", bottom="0")))))))
    out.append(("inside_static_grid_item", case(root(n({"display": "grid", "position": "static", "grid-template-columns": "50px 1fr", "margin-top": "5px"}, box(None, 30), sb({"padding": "3px"}, box(10, 10, position="absolute", left="0", bottom="0")))))))
    out.append(("static_grid_child", case(root(n({"display": "grid", "position": "static", "grid-template-columns": "50px 1fr", "padding": "6px", "margin": "8px"}, box(None, 30), box(20, 10, position="absolute", grid_column="2"))))))
    out.append(("static_grid_child_insets", case(root(n({"display": "grid", "position": "static", "grid-template-columns": "50px 1fr", "padding": "6px"}, box(None, 30), box(20, 10, position="absolute", grid_column="2", right="4px"))))))
    out.append(("abs_inside_abs", case(root(n({"position": "absolute", "left": "20px", "top": "20px", "width": "100px", "height": "80px", "border": "3px solid"}, sb({"margin": "10px"}, box(10, 10, position="absolute", right="0", bottom="0")))))))
    out.append(("words_static_room", case(root(sb({"margin-left": "150px"}, W(20, 20, 20, position="absolute"))))))
    out.append(("words_insets_room", case(root(sb({"margin-left": "150px"}, W(20, 20, 20, position="absolute", left="100px"))))))
    out.append(("center_static_narrow_room", case(root(n(dict(S, **{"width": "60px", "height": "40px", "margin-left": "120px", "justify-content": "center"}), W(30, 30, 30, 30, position="absolute"))))))
    out.append(("auto_margins_in_ancestor", case(root(sb({"margin": "10px"}, box(40, 20, position="absolute", left="0", right="0", top="0", bottom="0", margin="auto"))))))
    out.append(("static_root_viewport", case(sb({"width": "200px", "height": "100px", "margin": "10px"}, sb({"padding": "5px"}, box(30, 20, position="absolute", right="0", bottom="0")), box(40, 10, position="absolute", left="50%", top="50%")))))
    out.append(("static_root_static_position", case(sb({"width": "200px", "padding": "10px"}, b({"height": "20px"}), box(30, 20, position="absolute")))))
    out.append(("static_flex_item_holder", case(root(n({"display": "flex", "position": "static", "padding": "8px"}, box(40, 40), sb({"width": "50px", "height": "30px"}, box(10, 10, position="absolute", left="0", top="0")))))))
    out.append(("abs_static_position_after_margin", case(root(sb({"padding-top": "4px"}, b({"height": "10px", "margin-bottom": "12px"}), box(25, 15, position="absolute", margin_top="3px"), b({"height": "10px", "margin-top": "20px"}))))))
    return out


def grid_baseline():
    """Baseline alignment of grid items within their rows."""
    out = []
    g = lambda style, *c: n(dict({"display": "grid", "width": "300px", "grid-template-columns": "repeat(3, 1fr)"}, **style), *c)
    nested = lambda pad: n({"padding-top": pad, "align-items": "flex-start"}, box(20, 15), box(20, 30))
    for kw in ["baseline", "first baseline", "last baseline"]:
        key = kw.replace(" ", "_")
        out.append((f"{key}_boxes", case(g({"align-items": kw}, box(None, 20), box(None, 40, margin_top="5px"), box(None, 10, margin_bottom="7px")))))
        out.append((f"{key}_nested_flex", case(g({"align-items": kw}, nested("7px"), box(None, 10), nested("0px")))))
        out.append((f"{key}_two_rows", case(g({"align-items": kw, "row-gap": "4px"}, box(None, 20), box(None, 35, margin_bottom="3px"), box(None, 10), box(None, 5, margin_top="8px"), nested("2px")))))
        out.append((f"{key}_fixed_rows", case(g({"align-items": kw, "grid-auto-rows": "60px"}, box(None, 20, margin_top="4px"), box(None, 40), nested("9px")))))
        out.append((f"{key}_self_mixed", case(g({"height": "100px"}, box(None, 20, align_self=kw), box(None, 40, align_self=kw, margin_bottom="6px"), box(None, 10, align_self="center"), box(None, 15, align_self=kw, margin="auto 0")))))
        out.append((f"{key}_row_span", case(g({"align-items": kw}, box(None, 30, grid_row="span 2"), box(None, 10, margin_top="12px"), box(None, 20), box(None, 25)))))
    out.append(("grid_baseline_in_flex", case(n({"width": "300px", "align-items": "baseline"},
        g({"width": "150px", "align-items": "baseline", "padding-top": "3px"}, box(None, 12), nested("6px"), box(None, 8)), box(30, 10)))))
    out.append(("grid_second_row_baseline_not_used", case(n({"width": "300px", "align-items": "baseline"},
        g({"width": "150px"}, box(None, 12), n({"grid-row": "2", "align-self": "baseline"}, box(None, 30))), box(30, 10)))))
    out.append(("baseline_percent_rows", case(g({"height": "120px", "grid-template-rows": "1fr 2fr", "align-items": "baseline"}, box(None, 20), box(None, 30, margin_top="5px"), box(None, 10)))))
    return out


def grid_named_repeat():
    """Line names inside repeat(), named spans, and names the explicit grid lacks."""
    out = []
    g = lambda style, *c: n(dict({"display": "grid", "width": "300px", "grid-auto-rows": "20px", "grid-auto-columns": "15px"}, **style), *c)
    lists = [("count", "repeat(3, [col] 50px)"), ("mixed", "[a] 40px repeat(2, [b] 30px [c]) [d] 1fr [e]"),
             ("two_tracks", "repeat(2, [p] 30px [q] 20px)"), ("auto_fill", "repeat(auto-fill, [x] 40px [y])"),
             ("fixed_then_auto", "[s] 25px repeat(auto-fit, [x] 50px) [t]")]
    places = {
        "count": ["col 2", "col -1", "col 2 / col 3", "col / span 2", "span col / 3", "col 3 / span col 2"],
        "mixed": ["c", "b 2 / d", "c / e", "2 / span b", "span b / 5", "1 / span 2 b", "b / span c", "a / span d"],
        "two_tracks": ["q", "p 2 / q 2", "q -1", "span q / -1", "p / span p 2"],
        "auto_fill": ["x 3", "x -1", "y 2 / y 4", "span x / -1", "1 / span y 2"],
        "fixed_then_auto": ["x 2", "t", "s / x 3", "span x 2 / t", "x -1"],
    }
    for key, cols in lists:
        for i, place in enumerate(places[key]):
            out.append((f"{key}_{i}", case(g({"grid-template-columns": cols}, box(), n({"grid-column": place, "height": "10px"}), box(), box()))))
    for i, place in enumerate(["zz", "zz -1", "1 / span zz", "span zz / 2", "zz 2 / zz 3", "span zz"]):
        out.append((f"missing_name_{i}", case(g({"grid-template-columns": "[a] 50px [b] 50px [c]"}, box(), n({"grid-column": place, "height": "10px"}), box()))))
    out.append(("rows_named_repeat", case(g({"grid-template-columns": "50px 50px", "grid-template-rows": "repeat(3, [r] 25px)"},
        n({"grid-row": "r 2", "grid-column": "2"}), n({"grid-row": "r 3 / span r 1"}), box()))))
    out.append(("named_span_with_areas", case(g({"grid-template-columns": "repeat(4, 40px)", "grid-template-areas": '"a a b b"'},
        n({"grid-column": "a / span b-end"}), n({"grid-column": "span a-start / b"}), box()))))
    pos = {"display": "grid", "width": "300px", "height": "100px", "grid-template-columns": "repeat(3, [c] 60px [d])", "grid-template-rows": "repeat(2, [r] 30px)"}
    for i, (col, row) in enumerate([("c 2 / d 3", "r 2"), ("span c / d 2", "r / span r 2"), ("c -1", "auto")]):
        out.append((f"absolute_named_{i}", case(n(pos, box(), box(None, None, position="absolute", grid_column=col, grid_row=row, left="0", right="0", top="0", bottom="0")))))
    return out


def block_collapse_through():
    """Empty boxes whose margins collapse through them, placed by their top margins and those inside."""
    out = []
    b = lambda style, *c: n(dict({"display": "block"}, **style), *c)
    root = lambda *c: b({"width": "200px"}, *c)
    out.append(("inner_top_margin", case(root(n({"margin-bottom": "8px"}), b({"margin-top": "6px"}), b({"min-height": "0px"}, b({"margin-top": "15px"})), b({"height": "10px"})))))
    out.append(("inner_negative_top", case(root(b({"height": "10px", "margin-bottom": "10px"}), b({}, b({"margin-top": "-5px"})), b({"height": "10px"})))))
    out.append(("inner_bottom_margin", case(root(b({"height": "10px", "margin-bottom": "4px"}), b({"margin-top": "2px"}, b({"margin-bottom": "20px"})), b({"height": "10px"})))))
    out.append(("own_negative_inner_positive", case(root(b({"height": "10px"}), b({"margin-top": "-6px", "margin-bottom": "3px"}, b({"margin-top": "9px"}), b({"margin-top": "-2px"})), b({"height": "10px", "margin-top": "1px"})))))
    out.append(("two_levels", case(root(b({"height": "10px", "margin-bottom": "5px"}), b({}, b({"margin-bottom": "-8px"}, b({"margin-top": "12px"}))), b({"height": "10px"})))))
    out.append(("zero_height_box", case(n({}, b({}, b({"border-top": "2px solid"}, b({"margin-top": "15px", "height": "0px"}, b({}))))))))
    out.append(("zero_height_negative_inner", case(n({}, b({}, b({}, n({}, box(None, 30)), b({"height": "0px"}, b({"margin-top": "-5px"}))))))))
    out.append(("at_parent_top", case(root(b({"padding-top": "1px"}, b({"margin-top": "-4px"}, b({"margin-top": "7px"})), b({"height": "10px", "margin-top": "3px"}))))))
    return out


def flex_min_content():
    """Min-content sizes of flex rows whose items cannot shrink: the items' own min-content sizes count."""
    out = []
    W = lambda *ws, **st: n({k.replace('_', '-'): v for k, v in st.items()}, words=list(ws))
    out.append(("percent_sibling_of_rigid_row", case(n({}, n({}, box("50%"), n({}, W(15, 20, flex_shrink="0")))))))
    out.append(("rigid_item_in_min_content_row", case(n({"width": "10px"}, n({"flex-shrink": "0", "flex-direction": "column"}, n({}, W(15, 20, flex_shrink="0"), W(10, 5)))))))
    out.append(("rigid_set_basis_keeps_size", case(n({"width": "200px"}, n({}, W(15, flex_basis="40px", flex_shrink="0")), box("50%"), W(15, 30, 15, 30)))))
    out.append(("rigid_set_basis_min_content", case(n({"width": "10px"}, n({"flex-shrink": "0", "flex-direction": "column"}, n({}, W(10, flex_basis="30px", flex_shrink="0"), W(5, 5)))))))
    out.append(("rigid_items_shrinking_parent", case(n({"width": "60px"}, n({}, W(30, 30, flex_shrink="0"), W(25, 5, flex_shrink="0")), box(40, 10)))))
    return out


def flex_definite_items():
    """A column item with a set height is definite for its children's percentages, the container's height aside."""
    out = []
    out.append(("column_item_fixed_height", case(n({"flex-direction": "column", "width": "35px", "padding": "5px 2px"},
        n({"height": "35px", "padding": "3px"}, box("50%", "50%"))))))
    out.append(("column_item_fixed_height_siblings", case(n({"flex-direction": "column", "width": "100px"},
        box(None, 20), n({"height": "40px", "flex-direction": "column"}, box(None, "25%"), box("50%", "50%"))))))
    out.append(("content_sized_column_percent_width", case(n({"flex-direction": "column", "align-items": "flex-start"},
        n({"flex-direction": "column"}, n({"width": "50%"}, words=[20, 20]))))))
    out.append(("wrapped_column_percent_width", case(n({"flex-direction": "column", "flex-wrap": "wrap"},
        n({"flex-direction": "column"}, n({"width": "50%"}, words=[30, 30]))))))
    out.append(("column_item_percent_basis_indefinite", case(n({"flex-direction": "column", "width": "100px"},
        n({"flex-basis": "50%", "height": "40px"}, box(20, "50%"))))))
    return out


def grid_percent_items():
    """Items whose percentage widths resolve against their columns: their rows fit the wrapped content."""
    out = []
    W = lambda *ws, **st: n({k.replace('_', '-'): v for k, v in st.items()}, words=list(ws))
    g = lambda cols, *c: n({"display": "grid", "width": "150px", "grid-template-columns": cols, "gap": "4px"}, *c)
    out.append(("auto_columns_wrap", case(g("auto auto auto", W(10, 10, 40, width="50%"), n({"grid-column": "2"}), box(20)))))
    out.append(("fixed_and_auto", case(g("50px auto", W(10, 10, 40, width="50%"), W(20, 10, 40, justify_self="end")))))
    out.append(("spanning_percent", case(g("40px 40px", W(30, 30, width="75%", grid_column="span 2"), box(None, 10)))))
    return out


def block_min_height_margins():
    """A min height that moves a box's bottom edge drops its last child's bottom margin."""
    out = []
    b = lambda style, *c: n(dict({"display": "block"}, **style), *c)
    for mh, mb, disp in [("10px", "20px", "block"), ("10px", "-3px", "flex"), ("1px", "20px", "block"), ("30px", "5px", "block")]:
        out.append((f"min_{mh}_margin_{mb}_{disp}".replace("-", "neg"), case(b({"width": "100px"},
            b({"min-height": mh}, n({"display": disp, "height": "4px", "margin-bottom": mb})), b({"height": "10px"})))))
    out.append(("max_height_cuts", case(b({"width": "100px"}, b({"max-height": "10px"}, b({"height": "30px", "margin-bottom": "8px"})), b({"height": "10px"})))))
    out.append(("in_flex_item", case(n({}, b({}, b({"min-height": "10px"}, n({"margin-bottom": "-3px"})))))))
    # Content pulled above the padding by a negative margin: the padding, not a min
    # height, sets the bottom edge, and the last bottom margin still carries on.
    out.append(("negative_content_keeps_margin", case(n({}, b({}, b({"padding-top": "4px"}, n({"margin-top": "-5px", "margin-bottom": "20px"})))))))
    out.append(("negative_content_negative_margin", case(b({}, b({"padding-top": "4px"}, n({"margin-top": "-5px", "margin-bottom": "-3px"})), n({})))))
    out.append(("content_above_top_keeps_margin", case(n({}, b({}, b({}, n({"margin-bottom": "-3px"}), n({"margin-bottom": "8px"})))))))
    return out


def leaf_width_limits():
    """Text wraps at the width a max or min width leaves it, wherever the box is measured."""
    out = []
    W = lambda *ws, **st: n({k.replace('_', '-'): v for k, v in st.items()}, words=list(ws))
    out.append(("column_wrap_max_width", case(n({"flex-direction": "column", "flex-wrap": "wrap"}, W(20, 15, max_width="25px")))))
    out.append(("column_max_width_start", case(n({"flex-direction": "column", "align-items": "flex-start", "width": "200px"}, W(30, 30, 30, max_width="70px"), box(10, 10)))))
    out.append(("column_min_width_wide", case(n({"flex-direction": "column", "flex-wrap": "wrap", "height": "100px"}, W(20, 20, 20, min_width="45px", max_width="50px")))))
    out.append(("absolute_max_width", case(n({"width": "200px", "height": "100px"}, W(30, 30, 30, position="absolute", left="0", top="0", max_width="40px")))))
    return out


def grid_span_growth():
    """A spanning item's max-content grows only the tracks no item has capped yet."""
    out = []
    W = lambda *ws, **st: n({k.replace('_', '-'): v for k, v in st.items()}, words=list(ws))
    out.append(("empty_first_track", case(n({"display": "grid"}, n({}), W(10, 20, grid_column="1 / 3")))))
    out.append(("set_width_across_fr", case(n({"display": "grid", "width": "150px", "grid-template-columns": "1fr 1fr", "gap": "4px", "grid-auto-flow": "column"},
        W(20, 10), W(40, 10, 10), W(20, 10), W(20, grid_column="1 / 3", width="20px")))))
    out.append(("auto_width_across_fr", case(n({"display": "grid", "width": "150px", "grid-template-columns": "1fr 1fr", "gap": "4px", "grid-auto-flow": "column"},
        W(20, 10), W(40, 10, 10), W(20, 10), W(20, grid_column="1 / 3")))))
    out.append(("same_span_items_together", case(n({"display": "grid"}, n({}), W(10, 10, grid_column="span 2"), W(40, grid_column="1 / 3")))))
    out.append(("content_sized_grid", case(n({"align-items": "flex-start"}, n({"display": "grid"}, W(20), W(10, 30, grid_column="1 / 3"))))))
    return out


def all_groups():
    return {
        "flex_basic": flex_basic(),
        "flex_grow_shrink": flex_grow_shrink(),
        "flex_wrap": flex_wrap(),
        "flex_margins": flex_margins(),
        "flex_minmax": flex_minmax(),
        "block": block(),
        "absolute": absolute(),
        "grid": grid(),
        "display_none": display_none(),
        "overflow": overflow(),
        "intrinsic": intrinsic(),
        "more_flex": more_flex(),
        "more_block": more_block(),
        "more_grid": more_grid(),
        "more_absolute": more_absolute(),
        "baseline": baseline(),
        "grid_names": grid_names(),
        "sizing": sizing(),
        "scroll_content": scroll_content(),
        "grid_absolute": grid_absolute(),
        "absolute_containing_block": absolute_containing_block(),
        "grid_baseline": grid_baseline(),
        "grid_named_repeat": grid_named_repeat(),
        "block_collapse_through": block_collapse_through(),
        "flex_min_content": flex_min_content(),
        "flex_definite_items": flex_definite_items(),
        "grid_percent_items": grid_percent_items(),
        "block_min_height_margins": block_min_height_margins(),
        "leaf_width_limits": leaf_width_limits(),
        "grid_span_growth": grid_span_growth(),
        "random_flex": random_flex(),
        "random_grid": random_grid(),
        "random_block": random_block(),
        "random_absolute": random_absolute(),
        "random_flex_2": random_flex(seed=97, count=80, divergent=DIVERGENT_RANDOM_FLEX_2),
        "random_grid_2": random_grid(seed=98, count=60),
        "random_block_2": random_block(seed=99, count=60),
    }
