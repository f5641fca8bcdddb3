#!/usr/bin/python3
"""Checks the layout of every window the program showed, as the window
fixture wrote it (layout.txt): each window holds its controls with their
ids, texts, order and group boxes; no control is smaller than GTK's natural
size for it (its text would be cut, its parts squeezed); no two controls
overlap; every control lies inside its window and inside its group box,
below the box's caption; no control writes smaller than the window around
it, so that every font follows the desktop's font scale.

Usage: check_layout.py LAYOUT_FILE  (exits 1 and says why on a fault)
"""
import sys

# Stock ids of the toolkit for the templates' OK (1) and cancel (2).
STOCK_IDS = {5100: 1, 5101: 2}
OK = ("wxButton", 1, "OK", None)

# Per window: (class, id, text, group box) in the keyboard's order; -1 is a
# control without id, None a text not compared (lists and fields).
EXPECTED = {
    "ペルタン": [
        ("wxStaticText", -1, "エフェクトの種類:", None),
        ("wxChoice", 1060, None, None),
        ("wxStaticBox", 1074, "オーディオソース1", None),
        ("wxRadioButton", 1041, "オーディオデバイスから", "オーディオソース1"),
        ("wxRadioButton", 1061, "ファイルから", "オーディオソース1"),
        ("wxChoice", 1063, None, "オーディオソース1"),
        ("wxStaticBox", 1075, "オーディオソース2", None),
        ("wxRadioButton", 1042, "オーディオデバイスから", "オーディオソース2"),
        ("wxRadioButton", 1062, "ファイルから", "オーディオソース2"),
        ("wxChoice", 1064, None, "オーディオソース2"),
        ("wxCheckBox", 1016, "ファイルへのダイレクト録音", None),
        ("wxStaticBox", 1080, "BPMの指定", None),
        ("wxButton", 1078, "TAP", "BPMの指定"),
        ("wxTextCtrl", 1079, None, "BPMの指定"),
        ("wxButton", 1000, "演奏する", None),
    ],
    "オーディオハードウェアの設定": [
        ("wxStaticText", -1, "デバイス名:", None),
        ("wxChoice", 1059, None, None),
        ("wxStaticText", -1, "バッファサイズ:", None),
        ("wxTextCtrl", 1058, None, None),
        ("wxStaticText", -1, "サンプル", None),
        ("wxStaticBox", -1, "入出力ポートの設定", None),
        ("wxStaticText", -1, "オーディオ入力1:", "入出力ポートの設定"),
        ("wxChoice", 1055, None, "入出力ポートの設定"),
        ("wxStaticText", -1, "オーディオ入力2:", "入出力ポートの設定"),
        ("wxChoice", 1056, None, "入出力ポートの設定"),
        ("wxStaticText", -1, "オーディオ出力:", "入出力ポートの設定"),
        ("wxChoice", 1057, None, "入出力ポートの設定"),
        OK,
        ("wxButton", 2, "キャンセル", None),
    ],
    "ファイルへのダイレクト録音の設定": [
        ("wxStaticBox", -1, "出力フォーマット", None),
        ("wxRadioButton", 1034, "16ビット整数値", "出力フォーマット"),
        ("wxRadioButton", 1035, "32ビット浮動少数点値", "出力フォーマット"),
        ("wxStaticText", -1, "バッファサイズ:", None),
        ("wxTextCtrl", 1071, None, None),
        ("wxStaticText", -1, "KByte", None),
        OK,
        ("wxButton", 2, "ｷｬﾝｾﾙ", None),
    ],
    "処理負荷の選択": [
        ("wxStaticBox", -1, "処理負荷", None),
        ("wxRadioButton", 1041, "軽い", "処理負荷"),
        ("wxRadioButton", 1076, "中間", "処理負荷"),
        ("wxRadioButton", 1077, "重い", "処理負荷"),
        OK,
        ("wxButton", 2, "キャンセル", None),
    ],
    "演奏画面の設定": [
        ("wxStaticBox", -1, "サイズ", None),
        ("wxRadioButton", 1041, "全画面", "サイズ"),
        ("wxRadioButton", 1081, "ノーマルサイズ", "サイズ"),
        ("wxRadioButton", 1082, "ハーフサイズ", "サイズ"),
        OK,
        ("wxButton", 2, "キャンセル", None),
    ],
    "ペルタンのﾊﾞｰｼﾞｮﾝ情報": [
        ("wxStaticBitmap", -1, "", None),
        ("wxStaticText", -1, "ペルタン Version 1.0", None),
        OK,
    ],
}


def rect(text):
    x, y, w, h = (int(v) for v in text.split(","))
    return x, y, w, h


def inside(inner, outer):
    return (inner[0] >= outer[0] and inner[1] >= outer[1]
            and inner[0] + inner[2] <= outer[0] + outer[2]
            and inner[1] + inner[3] <= outer[1] + outer[3])


def overlap(a, b):
    return (a[0] < b[0] + b[2] and b[0] < a[0] + a[2]
            and a[1] < b[1] + b[3] and b[1] < a[1] + a[3])


def read(path):
    windows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "window":
                windows.append({"title": fields[1], "rect": rect(fields[2]), "controls": []})
            else:
                _, cls, ident, text, r, natural, box, caption, lines = fields
                ident = int(ident)
                windows[-1]["controls"].append({
                    "cls": cls, "id": STOCK_IDS.get(ident, -1 if ident < 0 else ident),
                    "text": text, "rect": rect(r),
                    "natural": tuple(int(v) for v in natural.split(",")),
                    "box": None if box == "-" else box, "caption": int(caption),
                    "line": tuple(int(v) for v in lines.split(","))})
    return windows


def faults(window):
    title, controls = window["title"], window["controls"]
    if title not in EXPECTED:
        yield "a window no test expects"
        return
    shown = [(c["cls"], c["id"], c["text"], c["box"]) for c in controls]
    wanted = EXPECTED[title]
    if len(shown) != len(wanted) or any(
            s[:2] != e[:2] or s[3] != e[3] or e[2] not in (None, s[2])
            for s, e in zip(shown, wanted)):
        yield f"controls are {shown}, expected {wanted}"
    boxes = {c["text"]: c for c in controls if c["cls"] == "wxStaticBox"}
    for c in controls:
        name = f'{c["cls"]} {c["id"]} "{c["text"]}"'
        x, y, w, h = c["rect"]
        if w < c["natural"][0] or h < c["natural"][1]:
            yield f"{name} is {w}x{h}, smaller than its natural {c['natural'][0]}x{c['natural'][1]}"
        if c["line"][0] < c["line"][1]:
            yield (f"{name} writes lines {c['line'][0]} pixels high, smaller than the "
                   f"{c['line'][1]} around it: its font does not follow the desktop's scale")
        if not inside(c["rect"], window["rect"]):
            yield f"{name} at {c['rect']} leaves the window {window['rect']}"
        box = boxes.get(c["box"])
        if box is not None:
            bx, by, bw, bh = box["rect"]
            if not inside(c["rect"], box["rect"]) or y < by + box["caption"]:
                yield f"{name} at {c['rect']} is not inside its group box at {box['rect']}"
    for i, a in enumerate(controls):
        for b in controls[i + 1:]:
            if a["cls"] == "wxStaticBox" and b["box"] == a["text"]:
                continue
            if overlap(a["rect"], b["rect"]):
                yield f'{a["cls"]} "{a["text"]}" at {a["rect"]} overlaps {b["cls"]} "{b["text"]}" at {b["rect"]}'


def main(path):
    windows = read(path)
    problems = [f'{w["title"]}: {p}' for w in windows for p in faults(w)]
    missing = set(EXPECTED) - {w["title"] for w in windows}
    problems += [f"{title}: never shown" for title in sorted(missing)]
    for p in problems:
        print(p)
    print(f"{len(windows)} windows checked" if not problems else "layout faults found")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
