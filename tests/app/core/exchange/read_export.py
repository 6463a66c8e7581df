#!/usr/bin/env python3
"""Reads an export the way other programs do and prints what they see as JSON.

  read_export.py csvzip FILE   every CSV file of the ZIP: its BOM and its rows
  read_export.py csv FILE      the one CSV file
  read_export.py xlsx FILE     every sheet: name, frozen cell, filter, cells with their types
  read_export.py json FILE     the document
  read_export.py dump FILE     every table of the database file: its rows in order
"""
import csv
import datetime
import io
import json
import sys
import zipfile


def csv_rows(data):
    bom = data.startswith(b"\xef\xbb\xbf")
    text = data.decode("utf-8-sig")
    return {"bom": bom, "rows": list(csv.reader(io.StringIO(text, newline="")))}


def typed(value):
    if isinstance(value, datetime.datetime):
        return {"date": value.date().isoformat()}
    if isinstance(value, datetime.date):
        return {"date": value.isoformat()}
    if isinstance(value, bool):
        return {"bool": value}
    if isinstance(value, (int, float)):
        return {"number": value}
    if value is None:
        return None
    return {"text": str(value)}


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "csvzip":
        with zipfile.ZipFile(path) as archive:
            out = {info.filename: csv_rows(archive.read(info.filename)) for info in archive.infolist()}
            out["@modes"] = {info.filename: info.external_attr >> 16 for info in archive.infolist()}
    elif kind == "csv":
        with open(path, "rb") as f:
            out = csv_rows(f.read())
    elif kind == "xlsx":
        import openpyxl
        book = openpyxl.load_workbook(path)
        out = []
        for sheet in book.worksheets:
            out.append({
                "name": sheet.title,
                "frozen": sheet.freeze_panes,
                "filter": sheet.auto_filter.ref,
                "rows": [[typed(cell.value) for cell in row] for row in sheet.iter_rows()],
                "formulas": sum(1 for row in sheet.iter_rows() for cell in row if cell.data_type == "f"),
            })
    elif kind == "dump":
        import sqlite3
        db = sqlite3.connect("file:" + path + "?mode=ro", uri=True)
        tables = [r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type = 'table' "
                                           "AND name NOT LIKE 'sqlite_%' ORDER BY name")]
        out = {t: sorted(repr(row) for row in db.execute('SELECT * FROM "%s"' % t.replace('"', '""')))
               for t in tables}
        out["@integrity"] = db.execute("PRAGMA integrity_check").fetchone()[0]
    else:
        with open(path, encoding="utf-8") as f:
            out = json.load(f)
    json.dump(out, sys.stdout, ensure_ascii=False)


main()
