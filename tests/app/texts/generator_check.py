#!/usr/bin/env python3
"""Checks the text generator on small changes of the real tables: a second language
with Russian plural forms and a hand-written function goes through; a table with a key
missing, a parameter renamed, an empty text, an unknown placeholder, a plural without
its other form or a key in the wrong file is refused with a clear message."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
from collections import OrderedDict

SOURCE = sys.argv[1]
GENERATOR = os.path.join(SOURCE, 'generate_texts.py')
failures = []


def load(path):
    with open(path, encoding='utf-8') as f:
        return json.load(f, object_pairs_hook=OrderedDict)


def save(path, data):
    with open(path, 'w', encoding='utf-8') as f:
        json.dump(data, f, ensure_ascii=False, indent=1)


def fresh_tree(tmp):
    root = os.path.join(tmp, 'texts')
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    shutil.copy(os.path.join(SOURCE, 'shape.json'), root)
    shutil.copytree(os.path.join(SOURCE, 'en'), os.path.join(root, 'en'))
    shutil.copytree(os.path.join(SOURCE, 'en'), os.path.join(root, 'ru'))
    return root


def run(root, out):
    return subprocess.run([sys.executable, GENERATOR, '--source', root, '--output', out,
                           '--language', 'en', '--language', 'ru'],
                          capture_output=True, text=True)


def expect_refused(name, change, message):
    with tempfile.TemporaryDirectory() as tmp:
        root = fresh_tree(tmp)
        change(root)
        r = run(root, os.path.join(tmp, 'out'))
        if r.returncode == 0:
            failures.append(f'{name}: accepted')
        elif message not in r.stderr:
            failures.append(f'{name}: unexpected message {r.stderr.strip()!r}')


def edit(lang, section, fn):
    def change(root):
        path = os.path.join(root, lang, section + '.json')
        data = load(path)
        fn(data)
        save(path, data)
    return change


# A Russian-shaped table goes through.
with tempfile.TemporaryDirectory() as tmp:
    root = fresh_tree(tmp)
    path = os.path.join(root, 'ru', 'common.json')
    common = load(path)
    common['common.keywordsCount'] = {'params': ['count'], 'one': '{count} ключ',
                                      'few': '{count} ключа', 'many': '{count} ключей',
                                      'other': '{count} ключа'}
    common['common.copied'] = {'params': ['what'], 'function': 'russianCopied'}
    common['common.cancel'] = 'Отмена'
    save(path, common)
    out = os.path.join(tmp, 'out')
    r = run(root, out)
    if r.returncode != 0:
        failures.append(f'Russian table refused: {r.stderr.strip()}')
    else:
        with open(os.path.join(out, 'table_ru.cpp'), encoding='utf-8') as f:
            ru = f.read()
        if 'QString russianCopied(const MessageCall& call);' not in ru:
            failures.append('the hand-written function is not declared')
        if 'russianCopied}' not in ru:
            failures.append('the hand-written function is not referenced')
        if 'AppLocale::ru' not in ru or 'russianTableData' not in ru:
            failures.append('the Russian table is not named')
        # The few and many forms are kept, placeholder encoded.
        if '\\001' + '0' + ' \\320\\272\\320\\273\\321\\216\\321\\207\\320\\260' not in ru:
            failures.append('the few form is missing')
        with open(os.path.join(out, 'table_catalog.cpp'), encoding='utf-8') as f:
            if 'case AppLocale::ru: return &russianTableData();' not in f.read():
                failures.append('the catalog does not offer Russian')

expect_refused('missing key', edit('ru', 'common', lambda d: d.pop('common.cancel')),
               'keys differ from English')
expect_refused('renamed parameter',
               edit('ru', 'common', lambda d: d.__setitem__(
                   'common.copied', {'params': ['thing'], 'text': 'Скопировано: {thing}'})),
               'common.copied must be a message with parameters')
expect_refused('empty text', edit('ru', 'common', lambda d: d.__setitem__('common.cancel', ' ')),
               'the text is empty')
expect_refused('unknown placeholder',
               edit('en', 'common', lambda d: d.__setitem__(
                   'common.copied', {'params': ['what'], 'text': 'Copied: {whom}'})),
               '{whom} is not a parameter')
expect_refused('plural without other',
               edit('ru', 'common', lambda d: d.__setitem__(
                   'common.keywordsCount', {'params': ['count'], 'one': '{count} ключ'})),
               'needs the form "other"')
expect_refused('key in the wrong file',
               edit('en', 'units', lambda d: d.__setitem__('common.extra', 'Extra')),
               'belongs to another section')
expect_refused('text turned message',
               edit('ru', 'common', lambda d: d.__setitem__(
                   'common.cancel', {'params': ['x'], 'text': '{x}'})),
               'common.cancel must be a text')
expect_refused('control character',
               edit('ru', 'common', lambda d: d.__setitem__('common.cancel', 'Отмена\t')),
               'control character')


def write_twice(root):
    # json.dump cannot write a member twice: the key goes into the file's text, ahead of
    # the same key later in the file, which json alone would keep without a word.
    path = os.path.join(root, 'ru', 'units.json')
    with open(path, encoding='utf-8') as f:
        text = f.read()
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text.replace('{', '{"units.thousand": "тыс.",', 1))


expect_refused('key written twice', write_twice, '"units.thousand" is written twice')

if failures:
    print('\n'.join(failures))
    sys.exit(1)
print('generator checks passed')
