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
    }
