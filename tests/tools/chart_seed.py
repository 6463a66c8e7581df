#!/usr/bin/env python3
"""chart_seed.py DB [options]

Writes a tracked app with chart readings into a Quorvel database that the app has created
(its tables exist): the app, its followed rivals, one reading a day of every chart of its
categories in its markets, and a card of every app seen. Deterministic for one --seed.

  --store appStore|googlePlay|ruStore   the app's store (appStore)
  --markets N        the first N market codes of the store (20)
  --categories N     the first N categories of the store (3)
  --days N           days read, ending on --today (30)
  --size N           apps in each reading (200)
  --rivals N         followed rivals, taken from the readings (10)
  --today DAY        the last day read, YYYY-MM-DD (today, local)
  --app-id ID        the tracked app's id (seed-app)
  --seed N           the random seed (7)

The app's own store id is "900001"; it stands in most readings, and is out of some.
"""

import argparse
import datetime
import json
import random
import sqlite3
import sys

MARKETS = {
    "appStore": ["us", "gb", "de", "fr", "it", "es", "ca", "au", "jp", "kr", "br", "mx", "nl", "se", "no", "dk",
                 "fi", "pl", "tr", "ru", "in", "id", "th", "vn"],
    "googlePlay": ["gp-us", "gp-gb", "gp-de", "gp-fr", "gp-it", "gp-es", "gp-ca", "gp-au", "gp-jp", "gp-kr",
                   "gp-br", "gp-mx", "gp-nl", "gp-se", "gp-no", "gp-dk", "gp-fi", "gp-pl", "gp-tr", "gp-in"],
    "ruStore": ["rs-ru"],
}
CATEGORIES = {
    "appStore": ["6007", "6002", "6000", "6017", "6013"],
    "googlePlay": ["PRODUCTIVITY", "TOOLS", "BUSINESS", "EDUCATION", "HEALTH_AND_FITNESS"],
    "ruStore": ["tools", "business", "education", "finance", "health"],
}
KINDS = {
    "appStore": ["free", "paid", "grossing"],
    "googlePlay": ["free", "paid", "grossing", "trending", "newFree"],
    "ruStore": ["free", "paid"],
}
OWN_ID = "900001"
SOURCE = "seed-charts"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("db")
    parser.add_argument("--store", default="appStore", choices=sorted(MARKETS))
    parser.add_argument("--markets", type=int, default=20)
    parser.add_argument("--categories", type=int, default=3)
    parser.add_argument("--days", type=int, default=30)
    parser.add_argument("--size", type=int, default=200)
    parser.add_argument("--rivals", type=int, default=10)
    parser.add_argument("--today", default=datetime.date.today().isoformat())
    parser.add_argument("--app-id", default="seed-app")
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    markets = MARKETS[args.store][: args.markets]
    categories = CATEGORIES[args.store][: args.categories]
    kinds = KINDS[args.store]
    today = datetime.date.fromisoformat(args.today)
    pool = [str(100000 + i) for i in range(args.size * 2)]
    rivals = pool[: args.rivals]
    now = int(datetime.datetime.now().timestamp())

    db = sqlite3.connect(args.db)
    db.execute("PRAGMA foreign_keys = ON")
    with db:
        db.execute(
            'INSERT OR REPLACE INTO d_b_app_items (id, store_id, store, name, developer, icon_url, store_url, genre,'
            ' categories, kind, folder_id, markets, about, since, "order") VALUES (?, ?, ?, ?, ?, NULL, NULL, ?, ?,'
            " 'mine', NULL, ?, '', ?, 0)",
            (args.app_id, OWN_ID, args.store, "Seed Planner", "Seed Works", categories[0] if categories else None,
             json.dumps(categories), json.dumps(markets), now))
        for index, rival in enumerate(rivals):
            db.execute(
                "INSERT OR REPLACE INTO d_b_rival_items (for_app_id, app_id, name, subtitle, developer, icon_url,"
                " ratings, installs, installs_below, categories, ignored, since) VALUES (?, ?, ?, '', ?, NULL, ?,"
                " NULL, NULL, ?, 0, ?)",
                (args.app_id, rival, f"Rival {index + 1}", f"Maker {index + 1}", 1000 * (index + 1),
                 json.dumps(categories[:1]), now + index))
        charts = []
        for market in markets:
            for category in categories:
                for kind in kinds:
                    base = pool[:]
                    rng.shuffle(base)
                    charts.append((market, category, kind, base[: args.size]))
        for market, category, kind, ranking in charts:
            own_place = rng.randrange(1, args.size + 40)
            for back in range(args.days - 1, -1, -1):
                day = today - datetime.timedelta(days=back)
                # Neighbours trade places from day to day.
                for _ in range(args.size // 10):
                    i = rng.randrange(len(ranking) - 1)
                    ranking[i], ranking[i + 1] = ranking[i + 1], ranking[i]
                shown = list(ranking)
                own_place = max(1, own_place + rng.randint(-6, 6))
                if own_place <= len(shown):
                    shown.insert(own_place - 1, OWN_ID)
                    shown = shown[: args.size]
                taken = int(datetime.datetime.combine(day, datetime.time(9, 0)).timestamp())
                db.execute(
                    "INSERT OR REPLACE INTO d_b_chart_items (market_code, category, kind, day, source, ranking,"
                    " taken_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                    (market, category, kind, day.isoformat(), SOURCE, json.dumps(shown, separators=(",", ":")),
                     taken))
        for market in markets:
            for number, app_id in enumerate([OWN_ID] + pool):
                name = "Seed Planner" if app_id == OWN_ID else f"App {app_id}"
                db.execute(
                    "INSERT OR REPLACE INTO d_b_chart_app_items (app_id, market_code, source, name, developer,"
                    " icon_url, stars, ratings, installs, installs_below, released, price, read_at) VALUES"
                    " (?, ?, ?, ?, ?, NULL, ?, ?, NULL, NULL, NULL, NULL, ?)",
                    (app_id, market, SOURCE, name, f"Maker {number % 40}", round(3.0 + (number % 20) / 10, 1),
                     50 * (number + 1), now))
    db.close()
    print(json.dumps({"app": args.app_id, "markets": len(markets), "charts": len(charts), "days": args.days}))


if __name__ == "__main__":
    sys.exit(main())
