#!/usr/bin/python3
"""Reads an .xls file with xlrd and prints what it holds as JSON.

Each sheet: its name, every cell as [type, value, number format] (type is
"text", "number" or "empty"), the hidden rows and columns, and the column
widths in 1/256 of a character.
"""
import json
import sys

import xlrd

TYPES = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
         xlrd.XL_CELL_EMPTY: "empty", xlrd.XL_CELL_BLANK: "empty"}


def cell_of(book, cell):
    kind = TYPES.get(cell.ctype, "other")
    if kind == "empty":
        return ["empty", None, ""]
    xf = book.xf_list[cell.xf_index]
    return [kind, cell.value, book.format_map[xf.format_key].format_str]


def sheet_of(book, sheet):
    return {
        "name": sheet.name,
        "cells": [[cell_of(book, sheet.cell(r, c)) for c in range(sheet.ncols)]
                  for r in range(sheet.nrows)],
        "hidden_rows": sorted(r for r, info in sheet.rowinfo_map.items() if info.hidden),
        "hidden_cols": sorted(c for c, info in sheet.colinfo_map.items() if info.hidden),
        "widths": {str(c): info.width for c, info in sheet.colinfo_map.items()},
    }


def main():
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
    json.dump({"sheets": [sheet_of(book, s) for s in book.sheets()]}, sys.stdout,
              ensure_ascii=False)


if __name__ == "__main__":
    main()
