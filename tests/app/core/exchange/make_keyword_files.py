#!/usr/bin/env python3
"""Writes the keyword files the import is tried on, as other programs write them.

  make_keyword_files.py FOLDER
"""
import csv
import io
import json
import os
import sys

ROWS = [
    ["notes app", "us"],
    ["Notizen", "Germany"],
    ["заметки", "Германия"],
    ["todo", "fr"],
    ["x" * 101, "us"],
    ["", "us"],
    ["dup", "us"],
    ["Dup", "US"],
    ["quoted\nbreak", "us"],
    ["nowhere", "Atlantis"],
]


def table(delimiter, header=True, rows=ROWS, line_end="\n"):
    out = io.StringIO(newline="")
    writer = csv.writer(out, delimiter=delimiter, lineterminator=line_end)
    if header:
        writer.writerow(["keyword", "country"])
    writer.writerows(rows)
    return out.getvalue()


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    folder = sys.argv[1]
    write(folder, "comma.csv", table(",").encode("utf-8"))
    write(folder, "semicolon_bom_crlf.csv", table(";", line_end="\r\n").encode("utf-8-sig"))
    write(folder, "tab_utf16le.tsv", b"\xff\xfe" + table("\t").encode("utf-16-le"))
    write(folder, "utf16be.csv", b"\xfe\xff" + table(",").encode("utf-16-be"))
    write(folder, "russian_heads.csv", table(",").replace("keyword,country", "Ключ,Страна", 1).encode("utf-8"))
    write(folder, "no_header.csv", table(",", header=False, rows=[["alpha", "us"], ["beta", "gp-de"]]).encode("utf-8"))
    write(folder, "phrases.txt", "one\r\ntwo\n\nthree\n".encode("utf-8"))
    write(folder, "list.json", json.dumps(["a", "b"]).encode("utf-8"))
    write(folder, "cp1251.csv", "keyword,country\nзаметки,us\n".encode("cp1251"))
    write(folder, "nul.csv", b"keyword,country\nnotes\x00,us\n")
    write(folder, "empty.csv", b"")
    write(folder, "header_only.csv", b"keyword,country\n")
    write(folder, "other.json", json.dumps({"format": "other", "version": 1}).encode("utf-8"))
    write(folder, "newer.json", json.dumps({"format": "quorvel-export", "version": 2, "keywords": []}).encode("utf-8"))
    write(folder, "deep.json", ("[" * 100000 + "]" * 100000).encode("utf-8"))
    import openpyxl
    book = openpyxl.Workbook()
    book.active.append(["keyword", "country"])
    book.active.append(["notes", "us"])
    book.save(os.path.join(folder, "book.xlsx"))


main()
