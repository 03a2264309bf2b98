#!/usr/bin/env python3
"""Reads an exported grid back with an independent reader and prints it as JSON.

    read_export.py FORMAT FILE [summary]

prints {"sheets": [{"name": ..., "rows": [[cell, ...], ...]}, ...]}: numbers stay
numbers where the format has them, an empty cell is "". Exits non-zero with the
reader's complaint when the file is not what its format requires.
"""

import csv
import io
import json
import re
import sys
import xml.etree.ElementTree as ElementTree
from html.parser import HTMLParser


def read_xls(path):
    import xlrd
    book = xlrd.open_workbook(path)
    sheets = []
    for sheet in book.sheets():
        rows = []
        for r in range(sheet.nrows):
            cells = []
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_NUMBER:
                    cells.append(cell.value)
                elif cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    cells.append("")
                elif cell.ctype == xlrd.XL_CELL_TEXT:
                    cells.append(cell.value)
                else:
                    raise SystemExit("unexpected cell type %d at %d,%d" % (cell.ctype, r, c))
            rows.append(cells)
        sheets.append({"name": sheet.name, "rows": rows})
    return sheets


def read_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    sheets = []
    for sheet in book.worksheets:
        rows = []
        for values in sheet.iter_rows(values_only=True):
            cells = []
            for value in values:
                if value is None:
                    cells.append("")
                elif isinstance(value, (int, float)) and not isinstance(value, bool):
                    cells.append(float(value))
                elif isinstance(value, str):
                    cells.append(value)
                else:
                    raise SystemExit("unexpected cell %r" % (value,))
            rows.append(cells)
        sheets.append({"name": sheet.title, "rows": rows})
    return sheets


def read_delimited(path, delimiter, quoting):
    with open(path, "rb") as f:
        text = f.read().decode("gb18030")  # strict: a wrong encoding fails here
    reader = csv.reader(io.StringIO(text, newline=""), delimiter=delimiter, quoting=quoting)
    return [{"name": "", "rows": list(reader)}]


class TableParser(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows = []
        self.cell = None
        self.charset = None
        self.title = ""
        self.in_title = False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "meta" and "charset" in attrs:
            self.charset = attrs["charset"]
        elif tag == "title":
            self.in_title = True
        elif tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.cell = ""
        elif tag == "br" and self.cell is not None:
            self.cell += "\n"

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)

    def handle_endtag(self, tag):
        if tag in ("td", "th"):
            self.rows[-1].append(self.cell)
            self.cell = None
        elif tag == "title":
            self.in_title = False

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        elif self.in_title:
            self.title += data


def read_htm(path):
    with open(path, "rb") as f:
        raw = f.read()
    ElementTree.fromstring(re.sub(rb"^<!DOCTYPE html>", b"", raw))  # well-formed, or it raises
    parser = TableParser()
    parser.feed(raw.decode("utf-8"))
    if (parser.charset or "").lower() != "utf-8":
        raise SystemExit("no utf-8 charset declared")
    return [{"name": parser.title, "rows": parser.rows}]


TOKEN = re.compile(r"\\([a-z]+)(-?\d+)? ?|\\'([0-9a-f]{2})|\\([\\{}])|([{}])|(\r\n|\n)|([^\\{}\r\n]+)")


def read_rtf(path):
    with open(path, "rb") as f:
        text = f.read().decode("ascii")  # everything past ASCII must be escaped
    depth = 0
    font_table_depth = None
    title = None
    rows, row, cell, units = [], [], "", []
    skip_next = False  # the "?" after \uN stands in for readers without Unicode

    def take_units():
        nonlocal cell, units
        if units:
            cell += b"".join(u.to_bytes(2, "little") for u in units).decode("utf-16-le")
            units = []

    for m in TOKEN.finditer(text):
        word, arg, hexbyte, escaped, brace, newline, plain = m.groups()
        if brace == "{":
            depth += 1
        elif brace == "}":
            depth -= 1
            if depth < 0:
                raise SystemExit("unbalanced braces")
            if font_table_depth is not None and depth < font_table_depth:
                font_table_depth = None
        elif newline or font_table_depth is not None:
            continue
        elif hexbyte:
            raise SystemExit("code-page escape \\'%s instead of \\u" % hexbyte)
        elif word == "fonttbl":
            font_table_depth = depth
        elif word == "u":
            value = int(arg)
            units.append(value + 65536 if value < 0 else value)
            skip_next = True
        elif plain is not None or escaped is not None:
            chars = plain if plain is not None else escaped
            if skip_next:
                chars, skip_next = chars[1:], False
            if chars:
                take_units()
                cell += chars
        else:
            take_units()
            if word == "line":
                cell += "\n"
            elif word == "tab":
                cell += "\t"
            elif word == "par" and title is None:
                title, cell = cell, ""
            elif word == "cell":
                row.append(cell)
                cell = ""
            elif word == "row":
                rows.append(row)
                row = []
    if depth != 0:
        raise SystemExit("unbalanced braces")
    return [{"name": title or "", "rows": rows}]


def main():
    kind, path = sys.argv[1], sys.argv[2]
    readers = {
        "xls": read_xls,
        "xlsx": read_xlsx,
        "csv": lambda p: read_delimited(p, ",", csv.QUOTE_MINIMAL),
        "txt": lambda p: read_delimited(p, "\t", csv.QUOTE_NONE),
        "htm": read_htm,
        "rtf": read_rtf,
    }
    sheets = readers[kind](path)
    if len(sys.argv) > 3 and sys.argv[3] == "summary":
        # Long tables: the row count and the first and last two rows of each sheet.
        for sheet in sheets:
            rows = sheet["rows"]
            sheet["count"] = len(rows)
            sheet["rows"] = rows[:2] + rows[-2:]
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
