#!/usr/bin/env python3
"""Holds the text pool against the code: check_text_pool.py PROJECT_DIR [FOLDER ...]

Every status code and every marked phrase of the engine needs a well-formed row in three languages.
"""
import pathlib
import re
import sys

LEVELS = {"OFF", "STATEMENT", "WARNING", "ERROR", "FATAL"}
MOST_ROWS, LONGEST_TEXT, LONGEST_HELP = 2500, 255, 511

LITERAL = r'"(?:[^"\\\n]|\\.)*"'
TOKEN = re.compile(rf"""//[^\n]*|/\*.*?\*/|'(?:[^'\\\n]|\\.[0-7]*)'|(transl_text\(\s*)?((?:{LITERAL}\s*)+)""", re.S)
STATUS = re.compile(r"constexpr Status k\w+ = (\d+)")
BARE_NUMBER = re.compile(r"msg_number(?:_printf)?\(\s*(\d+)")
CONVERSION = re.compile(r"%[-+#0]*[\d.]*l?[a-zA-Z%]")


def folded(text):
    return text.encode("latin-1", "replace").upper()


def row_faults(cells):
    kind, family, number, level, *texts = cells
    if kind not in ("ERROR_MESSAGE", "STRING", "CODE") or len(cells) > 10:
        yield "not a row of the pool"
    if kind != "STRING" and not (family and re.fullmatch(r"-?\d+", number)):
        yield "family or number is missing"
    if kind == "ERROR_MESSAGE" and level not in LEVELS:
        yield "the level is missing"
    if not all(texts[:3]) or any(texts[3:]) != all(texts[3:]):
        yield "a language is missing"
    if max(map(len, texts[:3])) > LONGEST_TEXT or max(map(len, texts[3:])) > LONGEST_HELP:
        yield "a text is too long"
    if kind == "STRING" and any(CONVERSION.findall(text) != CONVERSION.findall(texts[0]) for text in texts[1:3]):
        yield "the conversions of a translation differ"


def read_pool(root, faults):
    """Where each row stands, by its key."""
    rows = {}
    for path in sorted(root.glob("data/text_pool/*.tsv")):
        for index, line in enumerate(path.read_text("utf-8").split("\n"), 1):
            if not line:
                continue
            where, cells = f"{path.relative_to(root)}:{index}", line.split("\t")
            cells += [""] * (10 - len(cells))
            faults += [f"{where}: {fault}" for fault in row_faults(cells)]
            key = {"STRING": folded(cells[4]), "CODE": (cells[1], cells[2])}.get(cells[0], cells[2])
            if rows.setdefault(key, where) != where:
                faults.append(f"{where}: already stands at {rows[key]}")
    if len(rows) > MOST_ROWS:
        faults.append(f"the pool has {len(rows)} rows, more than {MOST_ROWS}")
    return rows


def source_faults(source, rows):
    for number in STATUS.findall(source) + BARE_NUMBER.findall(source):
        if number != "0" and number not in rows:
            yield f"no row for message {number}"
    for translated, literals in TOKEN.findall(source):
        if not literals.isascii():
            yield f"write ISO-8859-1 bytes as octal escapes: {literals}"
            continue
        text = "".join(part[1:-1] for part in re.findall(LITERAL, literals)).encode().decode("unicode_escape")
        for phrase in [text] if translated else re.findall(r"\{\|(.+?)\|\}", text):
            if folded(phrase) not in rows and phrase != "%s":
                yield f"no row for the phrase '{phrase}'"


def main(root, *folders):
    root, faults = pathlib.Path(root).resolve(), []
    rows = read_pool(root, faults)
    for path in sorted(root.glob("qxeva/**/*.[ch]pp")):
        faults += [f"{path.relative_to(root)}: {fault}" for fault in source_faults(path.read_text("utf-8"), rows)]
    faults = [fault for fault in faults if not folders or any(re.search(rf"/{name}[/.]", fault) for name in folders)]
    print("\n".join(dict.fromkeys(faults)) or f"{len(rows)} rows cover the code")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
