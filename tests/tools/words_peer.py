#!/usr/bin/env python3
"""The phrase matching rules written again with Python's own Unicode tables.

words_peer.py WORDS.tsv prints, for each row, the same lines as words_probe
does with the app's code: each step, each test, the relevance and the spot.
Both are diffed whole by the tests, so a rule that differs shows as a line.
"""
import re
import sys
import unicodedata

FOLDS = {
    "a": "àáâãäåāăą", "c": "çćĉċč", "d": "ďđ", "e": "èéêëēĕėęě", "g": "ĝğġģ", "h": "ĥħ",
    "i": "ìíîïĩīĭįı", "j": "ĵ", "k": "ķ", "l": "ĺļľŀł", "n": "ñńņň", "o": "òóôõöøōŏő",
    "r": "ŕŗř", "s": "śŝşš", "t": "ţťŧ", "u": "ùúûüũūŭůűų", "w": "ŵ", "y": "ýÿŷ", "z": "źżž",
    "е": "ё",
}
FOLD_TABLE = {ord(letter): base for base, letters in FOLDS.items() for letter in letters}
STOP_WORDS = set(
    "a an and at by for from in it my of on or the to with you your android app apps best free ios ipad "
    "iphone lite new plus pro top da das de der des di die do du e el et la las le les los und y в для и на"
    .split())
KEPT = {"news", "lens", "plus", "this", "always", "ios", "macos"}
UNSPACED = [(0x3040, 0x30FF), (0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xAC00, 0xD7AF), (0x0E00, 0x0EFF),
            (0x1000, 0x109F), (0x1780, 0x17FF)]
SEPARATORS = ",，、・·"


def fold(text):
    text = unicodedata.normalize("NFC", text).replace("İ", "i").lower().replace("ς", "σ")
    return text.translate(FOLD_TABLE)


def is_space(char):
    # A regular expression's white space under Unicode rules: the separators,
    # the horizontal and vertical spaces (U+180E among them, which the library
    # still counts); not U+001C to U+001F, which str.isspace takes.
    return unicodedata.category(char) in ("Zs", "Zl", "Zp") or char in "\t\n\x0b\x0c\r\x85\u180e"


def squeeze(text):
    return "".join(c for c in fold(text) if not (is_space(c) or c in SEPARATORS))


def words(text):
    out, word = [], ""
    for char in fold(text):
        if unicodedata.category(char)[0] in "LMN":
            word += char
        elif word:
            out.append(word)
            word = ""
    if word:
        out.append(word)
    return out


def singular(word):
    if len(word) < 4 or word in KEPT:
        return word
    if len(word) >= 5 and word.endswith("ies"):
        return word[:-3] + "y"
    if len(word) >= 5 and word.endswith("ie"):
        return word[:-2] + "y"
    if word.endswith("es"):
        stem = word[:-2]
        if stem.endswith(("s", "x", "z", "ch", "sh")):
            return stem
    if not word.endswith("s") or word.endswith("ss"):
        return word
    return word[:-1]


def keys(text):
    return [singular(w) for w in words(text)]


def unspaced(text):
    return any(low <= ord(c) <= high for c in text for low, high in UNSPACED)


def field_has(field, phrase):
    if not field:
        return False
    if unspaced(phrase):
        return squeeze(phrase) in squeeze(field)
    want, have = keys(phrase), keys(field)
    if not want:
        return False
    return any(have[i:i + len(want)] == want for i in range(len(have) - len(want) + 1))


def has_all(text, phrase):
    if unspaced(phrase):
        return squeeze(phrase) in squeeze(text)
    want = keys(phrase)
    return bool(want) and set(want) <= set(keys(text))


def in_order(title_keys, phrase_keys):
    at = 0
    for key in title_keys:
        if at < len(phrase_keys) and key == phrase_keys[at]:
            at += 1
    return at == len(phrase_keys)


def relevance(title, phrase, store, subtitle):
    phrase_words = words(phrase)
    if not phrase_words:
        return 0.0
    if field_has(title, phrase):
        return 1.0
    if not unspaced(phrase) and len(phrase_words) >= 2 and in_order(keys(title), keys(phrase)):
        return 1.0
    if field_has(subtitle, phrase):
        return 0.8 if store == "appStore" else 0.45
    if not has_all(title + " " + subtitle, phrase):
        return 0.0
    if unspaced(phrase):
        return 0.4
    title_keys = set(keys(title))
    meaningful = [k for w, k in zip(phrase_words, keys(phrase)) if w not in STOP_WORDS]
    if meaningful:
        return 0.4 if any(k in title_keys for k in meaningful) else 0.15
    return 0.4 if all(k in title_keys for k in keys(phrase)) else 0.15


def spot(name, subtitle, field, phrase):
    if field_has(name, phrase):
        return "name"
    if field_has(subtitle, phrase):
        return "subtitle"
    if has_all(field, phrase):
        return "field"
    if has_all(name + " " + subtitle + " " + field, phrase):
        return "spread"
    return "none"


def unescape(cell):
    # Invisible characters are written as \uXXXX or \UXXXXXXXX in the table.
    return re.sub(r"\\u([0-9A-Fa-f]{4})|\\U([0-9A-Fa-f]{8})", lambda m: chr(int(m.group(1) or m.group(2), 16)), cell)


def flag(value):
    return "1" if value else "0"


def main():
    with open(sys.argv[1], encoding="utf-8") as table:
        rows = [line.rstrip("\n").split("\t") for line in table if line.strip() and not line.startswith("#")]
    for number, row in enumerate(rows, 1):
        title, subtitle, field, phrase, store = (unescape(cell) for cell in row[:5])
        print(f"row {number}")
        for text in (title, phrase):
            print("fold", fold(text), sep="\t")
            print("squeeze", squeeze(text), sep="\t")
            print("words", " ".join(words(text)), sep="\t")
            print("keys", " ".join(keys(text)), sep="\t")
            print("unspaced", flag(unspaced(text)), sep="\t")
        print("whole", flag(field_has(title, phrase)), sep="\t")
        print("all", flag(has_all(title + " " + subtitle, phrase)), sep="\t")
        print("starts", flag(words(phrase) != [] and words(title)[:len(words(phrase))] == words(phrase)), sep="\t")
        print("relevance", "%g" % relevance(title, phrase, store, subtitle), sep="\t")
        print("spot", spot(title, subtitle, field, phrase), sep="\t")


if __name__ == "__main__":
    main()
