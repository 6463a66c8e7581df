#!/usr/bin/env python3
"""workspace_rows.py PROBE.json CASES.json

Works out, from keyword_table_probe's rows of an app, what the keywords page of its
workspace shows for each case: the shown rows, the groups of one phrase across markets and
the table's lines, by the page's rules written out here on their own (filters in their
order, the order of the rows and of the groups, favourites first, the hidden view).

A case is an object:
  {"name": "...", "market": "us" or null (every market),
   "filters": {"verdicts": [...], "change": "leftTop", "brand": "only", "favorite": "only",
               "proof": "confirmed", "rank": "upTo", "upToRank": 12, "minVolume": 33,
               "maxDifficulty": 100, "search": "recipe", "showHidden": true},
   "sort": {"key": "rank", "ascending": true, "favoritesFirst": true},
   "numberColumns": [{"source": "volumes", "kind": "volume"}, ...], "idea": true}
Missing filters are off; the sort defaults to volume, descending, favourites first. The key
"source" sorts by one source's own number: "sort": {"key": "source", "source": ID,
"kind": "volume" or "difficulty"}.

Prints a JSON list, one object per case, in order:
  {"name": ..., "shown": [uid, ...], "groups": [{"phrase": ..., "rows": [uid, ...]}, ...],
   "lines": ["row:UID" or "group:PHRASE", ...]}
A case with "cells": true also gets "cells", one object per line, what its columns show:
  {"rank": "#7", "#3–9", "–" (no place) or "···" (never searched),
   "move": "+2", "-5", "entered", "dropped" or "" (no move, or not searched before),
   "volume": "54", "40–60" or "–", "difficulty": the same, "volumeMarks"/"difficultyMarks":
   the short labels of the sources the chosen number went through ("" for none),
   "verdict": its name, "verdictCount": "2/3" when not every row of a group holds it,
   "extras": the shown number columns' texts in the case's order, as "volume" writes them,
   "inTitles": for an idea, "3/10" (leaders titled with the phrase of the first ten) or "···",
   "entryBar": for an idea of the App Store, the fewest ratings of the first ten leaders,
   written short ("950", "109.1K", "2.5M") or "–" without leaders, "···" before a search}
"""

import json
import sys

VERDICTS = ["target", "push", "hold", "keep", "maybe", "hard", "swap", "review", "dead", "unclear",
            "noData", "unchecked"]
# The display names the market column orders by.
COUNTRY_NAMES = {"us": "United States", "de": "Germany", "fr": "France", "ru": "Russia", "jp": "Japan",
                 "gb": "United Kingdom", "au": "Australia"}
# Ascending when first chosen; the others descending.
ASCENDING_FIRST = {"keyword", "market", "rank", "direct", "floor", "verdict", "day", "rival"}
RANGE_KEYS = {"rank", "direct", "floor", "volume", "difficulty", "day", "source"}
ENTERED = 1000000
TOP = 10


def code_units(text):
    """Texts compare by UTF-16 code units, not by locale."""
    return text.encode("utf-16-be")


def cmp(a, b):
    return (a > b) - (a < b)


def cmp_texts(a, b, ascending):
    order = cmp(code_units(a), code_units(b))
    return order if ascending else -order


def cmp_nulls_last(a, b, ascending):
    if a is None and b is None:
        return 0
    if a is None:
        return 1
    if b is None:
        return -1
    if a == b:
        return 0
    return (-1 if a < b else 1) if ascending else (1 if a < b else -1)


def rank_change(before, now):
    if before == now:
        return 0
    if before is None:
        return ENTERED
    if now is None:
        return -ENTERED
    return before - now


def shown_number(row, kind):
    """The chosen sources' number when the row carries them, else the built-in one."""
    if row.get("numberResults") is not None:
        return row["numberResults"].get(kind)
    return (row.get("builtIn") or {}).get(kind)


def passes_change(change, move):
    if change in (None, "any"):
        return True
    if change == "up":
        return move in ("enteredTop", "appeared", "up")
    if change == "down":
        return move is not None and move not in ("enteredTop", "appeared", "up")
    return move == change


def passes_rank(filters, row):
    rank = row.get("rank")
    kind = filters.get("rank", "any")
    if kind == "top":
        return rank is not None and rank <= TOP
    if kind == "outside":
        return rank is not None and rank > TOP
    if kind == "unranked":
        return rank is None and row.get("day") is not None
    if kind == "upTo":
        return rank is not None and rank <= filters.get("upToRank", 10)
    return True


def passes_proof(kind, proof):
    if kind in (None, "any"):
        return True
    if kind == "unchecked":
        return proof not in ("confirmed", "unconfirmed")
    return proof == kind


def matches_text(search, row):
    needle = (search or "").strip().lower()
    if not needle:
        return True
    if needle in row["phrase"].lower():
        return True
    meaning = row.get("meaning")
    return bool(meaning) and needle in meaning.lower()


def passes_filters(filters, row):
    verdicts = filters.get("verdicts") or []
    if verdicts and row["verdict"] not in verdicts:
        return False
    if not passes_change(filters.get("change"), row.get("move")):
        return False
    brand = filters.get("brand", "any")
    if (brand == "without" and row["brand"]) or (brand == "only" and not row["brand"]):
        return False
    favorite = filters.get("favorite", "any")
    if (favorite == "only" and not row["favorite"]) or (favorite == "without" and row["favorite"]):
        return False
    if not passes_proof(filters.get("proof"), row.get("proof")):
        return False
    if not passes_rank(filters, row):
        return False
    if filters.get("minVolume") is not None:
        volume = shown_number(row, "volume")
        if (-1 if volume is None else volume) < filters["minVolume"]:
            return False
    if filters.get("maxDifficulty") is not None:
        difficulty = shown_number(row, "difficulty")
        if (101 if difficulty is None else difficulty) > filters["maxDifficulty"]:
            return False
    return matches_text(filters.get("search"), row)


def source_number(row, source, kind):
    """A source's own number of the row, as it stored it."""
    return ((row.get("numbersBySource") or {}).get(source) or {}).get(kind)


def row_value(row, key, sort=None):
    if key == "source":
        return source_number(row, sort["source"], sort["kind"])
    if key == "rank":
        return row.get("rank")
    if key == "change":
        if row.get("dayBefore") is None:
            return None
        return rank_change(row.get("rankBefore"), row.get("rank"))
    if key in ("volume", "difficulty"):
        return shown_number(row, key)
    if key == "verdict":
        return VERDICTS.index(row["verdict"])
    raise ValueError("no value worked out here for the key " + key)


def compare_rows(sort, a, b):
    key, ascending = sort["key"], sort["ascending"]
    if key == "keyword":
        order = cmp_texts(a["phrase"], b["phrase"], ascending)
    elif key == "market":
        order = cmp_texts(COUNTRY_NAMES[a["market"]], COUNTRY_NAMES[b["market"]], ascending)
    else:
        order = cmp_nulls_last(row_value(a, key, sort), row_value(b, key, sort), ascending)
    if order == 0:
        order = cmp_texts(a["phrase"], b["phrase"], True)
    if order == 0:
        order = cmp_texts(a["market"], b["market"], True)
    return order


def sort_with(items, compare):
    import functools
    return sorted(items, key=functools.cmp_to_key(compare))


def favourites_ahead(items, is_favourite, on):
    if not on:
        return items
    return [i for i in items if is_favourite(i)] + [i for i in items if not is_favourite(i)]


def shown_rows(case, rows):
    filters = case.get("filters", {})
    scope = [r for r in rows if case.get("market") is None or r["market"] == case["market"]]
    if filters.get("showHidden"):
        hidden = [r for r in scope if r["muted"] and matches_text(filters.get("search"), r)]
        return sort_with(hidden, lambda a, b: cmp_texts(a["phrase"], b["phrase"], True)
                         or cmp_texts(a["market"], b["market"], True))
    sort = case["sort"]
    passing = [r for r in scope if not r["muted"] and passes_filters(filters, r)]
    ordered = sort_with(passing, lambda a, b: compare_rows(sort, a, b))
    return favourites_ahead(ordered, lambda r: r["favorite"], sort["favoritesFirst"])


def best(values):
    known = [v for v in values if v is not None]
    return min(known) if known else None


def group_rows(sort, shown):
    groups = {}
    order = []
    for row in shown:
        if row["phrase"] not in groups:
            groups[row["phrase"]] = []
            order.append(row["phrase"])
        groups[row["phrase"]].append(row)
    key, ascending = sort["key"], sort["ascending"]

    def summary(phrase):
        members = groups[phrase]
        values = [row_value(r, key, sort) for r in members] if key in RANGE_KEYS else []
        known = [v for v in values if v is not None]
        scanned = [r for r in members if r.get("dayBefore") is not None]
        change = None
        if scanned:
            change = rank_change(best(r.get("rankBefore") for r in scanned), best(r.get("rank") for r in scanned))
        return {"phrase": phrase, "rows": members,
                "range": (max(known), min(known)) if known else None,
                "change": change,
                "verdict": min(VERDICTS.index(r["verdict"]) for r in members),
                "favourite": any(r["favorite"] for r in members)}

    def compare(a, b):
        if key == "keyword":
            order = cmp_texts(a["phrase"], b["phrase"], ascending)
        elif key == "market":
            order = cmp_nulls_last(len(a["rows"]), len(b["rows"]), ascending)
        elif key == "change":
            order = cmp_nulls_last(a["change"], b["change"], ascending)
        elif key == "verdict":
            order = cmp_nulls_last(a["verdict"], b["verdict"], ascending)
        else:
            ra, rb = a["range"], b["range"]
            if ra is None or rb is None:
                order = cmp_nulls_last(ra and ra[1], rb and rb[1], ascending)
            elif ascending:
                order = cmp_nulls_last(ra[1], rb[1], True) or cmp_nulls_last(ra[0], rb[0], True)
            else:
                order = cmp_nulls_last(ra[0], rb[0], False) or cmp_nulls_last(ra[1], rb[1], False)
        return order or cmp_texts(a["phrase"], b["phrase"], True)

    summaries = sort_with([summary(p) for p in order], compare)
    return favourites_ahead(summaries, lambda g: g["favourite"], sort["favoritesFirst"])


def table_lines(shown, groups, hidden_view):
    """A group of one row is a row line; any other a group line, closed. The hidden view lists
    its rows one a line."""
    if hidden_view or not groups:
        return ["row:" + r["uid"] for r in shown]
    return ["row:" + g["rows"][0]["uid"] if len(g["rows"]) == 1 else "group:" + g["phrase"] for g in groups]


def rank_text(rows):
    """One row's place, or a group's best to worst place over its searched rows."""
    places = [r["rank"] for r in rows if r.get("day") is not None and r.get("rank") is not None]
    if places:
        low, high = min(places), max(places)
        return "#%d" % low if low == high else "#%d–%d" % (low, high)
    return "–" if any(r.get("day") is not None for r in rows) else "···"


def move_text(rows):
    """A row's move; a group's is its best place now against its best before."""
    scanned = [r for r in rows if r.get("dayBefore") is not None]
    if not scanned:
        return ""
    change = rank_change(best(r.get("rankBefore") for r in scanned), best(r.get("rank") for r in scanned))
    if change == ENTERED:
        return "entered"
    if change == -ENTERED:
        return "dropped"
    if change == 0:
        return ""
    return ("+%d" if change > 0 else "-%d") % abs(change)


def number_text(rows, kind, value_of=shown_number):
    values = [v for v in (value_of(r, kind) for r in rows) if v is not None]
    if not values:
        return "–"
    low, high = min(values), max(values)
    return str(low) if low == high else "%d–%d" % (low, high)


def marks_text(row, kind):
    """The sources a chosen number went through, each by its id's first letter."""
    chosen = (row.get("chosenNumbers") or {}).get(kind) or {}
    if chosen.get("value") is None:
        return ""
    return "".join((source[:1] or "?").upper() for source in chosen.get("trace", []))


TITLE_MATCH = 0.8


def in_titles_text(row):
    """An idea's first column: how many of the first ten leaders carry the phrase in their title."""
    if row.get("day") is None:
        return "···"
    leaders = row.get("leaders", [])[:TOP]
    titled = sum(1 for leader in leaders if leader["relevance"] >= TITLE_MATCH)
    return "%d/%d" % (titled, len(leaders))


def short_count(number):
    """A count in at most one decimal of thousands, millions or billions."""
    if number > 999999999:
        return "%.1fB" % (number / 1e9)
    if number > 999999:
        return "%.1fM" % (number / 1e6)
    if number < 1000:
        return str(number)
    return "%.1fK" % (number / 1e3)


def entry_bar_text(row):
    """An idea's second column: the smallest app of the first ten leaders by its ratings."""
    if row.get("day") is None:
        return "···"
    leaders = row.get("leaders", [])[:TOP]
    if any(leader.get("installsBelow") is not None for leader in leaders):
        raise ValueError("no entry bar worked out here for installs")
    if not leaders:
        return "–"
    return short_count(min(max(leader["ratings"], 0) for leader in leaders))


def line_cells(rows, number_columns=(), idea=False):
    verdicts = [VERDICTS.index(r["verdict"]) for r in rows]
    verdict = min(verdicts)
    holding = verdicts.count(verdict)
    single = len(rows) == 1
    return {"rank": rank_text(rows), "move": move_text(rows),
            "volume": number_text(rows, "volume"), "difficulty": number_text(rows, "difficulty"),
            "volumeMarks": marks_text(rows[0], "volume") if single else "",
            "difficultyMarks": marks_text(rows[0], "difficulty") if single else "",
            "verdict": VERDICTS[verdict],
            "verdictCount": "" if holding == len(rows) else "%d/%d" % (holding, len(rows)),
            "extras": [number_text(rows, c["kind"], lambda r, kind, c=c: source_number(r, c["source"], kind))
                       for c in number_columns],
            "inTitles": in_titles_text(rows[0]) if single else "",
            "entryBar": entry_bar_text(rows[0]) if single and idea else ""}


def work_out(case, rows):
    sort = {"key": "volume", "favoritesFirst": True}
    sort.update(case.get("sort", {}))
    sort.setdefault("ascending", sort["key"] in ASCENDING_FIRST)
    case = dict(case, sort=sort)
    shown = shown_rows(case, rows)
    hidden_view = bool(case.get("filters", {}).get("showHidden"))
    groups = group_rows(sort, shown)
    answer = {"name": case.get("name", ""),
              "shown": [r["uid"] for r in shown],
              "groups": [{"phrase": g["phrase"], "rows": [r["uid"] for r in g["rows"]]} for g in groups],
              "lines": table_lines(shown, groups, hidden_view)}
    if case.get("cells"):
        columns = case.get("numberColumns", [])
        idea = bool(case.get("idea"))
        if hidden_view or not groups:
            answer["cells"] = [line_cells([r], columns, idea) for r in shown]
        else:
            answer["cells"] = [line_cells(g["rows"], columns, idea) for g in groups]
    return answer


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        rows = json.load(f)["rows"]
    with open(argv[2], encoding="utf-8") as f:
        cases = json.load(f)
    json.dump([work_out(case, rows) for case in cases], sys.stdout, ensure_ascii=False)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
