#!/usr/bin/env python3
"""Turns the translator-readable text tables into C++.

Input:  shape.json (section order, list and map groups, fixed arguments) and one
        folder of <section>.json files per language (see README.md).
Output: text_keys.h        the key ids, shared by every language
        text_schema.cpp    key names, kinds, parameters, groups (shared)
        translations.h/.cpp the typed accessor tree (shared)
        table_<lang>.cpp   one language's texts and message forms
        table_catalog.cpp  which languages were generated
        translation_probes.cpp  one typed call per key, for the tests

Every language must hold exactly the keys of the first one (English), with the same
kind and parameters, so the typed tree serves them all.
"""
import argparse
import json
import os
import re
import sys
from collections import OrderedDict

PLURAL_FORMS = ['zero', 'one', 'two', 'few', 'many', 'other']
CXX_KEYWORDS = set('''alignas alignof and and_eq asm auto bitand bitor bool break case catch
char char8_t char16_t char32_t class compl concept const consteval constexpr constinit
const_cast continue co_await co_return co_yield decltype default delete do double
dynamic_cast else enum explicit export extern false float for friend goto if inline int
long mutable namespace new noexcept not not_eq nullptr operator or or_eq private
protected public register reinterpret_cast requires return short signed sizeof static
static_assert static_cast struct switch template this thread_local throw true try
typedef typeid typename union unsigned using virtual void volatile wchar_t while xor
xor_eq signals slots emit'''.split())
# Names the generated group classes use for themselves.
GROUP_RESERVED = {'root'}
ROOT_RESERVED = {'root', 'locale', 'languageCode', 'translationByKey', 'text', 'format',
                 'isPlural', 'textList', 'textMap', 'builtSectionCount', 'keyOf', 'keyName'}
SEGMENT = re.compile(r'^[A-Za-z0-9_-]+$')
IDENT = re.compile(r'^[A-Za-z_][A-Za-z0-9_]*$')
PLACEHOLDER = re.compile(r'\{([A-Za-z_][A-Za-z0-9_]*)\}')


class DataError(Exception):
    pass


def fail(msg):
    raise DataError(msg)


def unique_members(pairs):
    # json keeps the last of two members of one name: a key written twice would lose
    # its first text without a word.
    members = OrderedDict()
    for key, value in pairs:
        if key in members:
            raise ValueError(f'"{key}" is written twice')
        members[key] = value
    return members


def load_json(path):
    try:
        with open(path, encoding='utf-8') as f:
            return json.load(f, object_pairs_hook=unique_members)
    except (OSError, ValueError) as e:
        fail(f'{path}: {e}')


def accessor_name(seg, reserved=GROUP_RESERVED):
    if not IDENT.match(seg):
        fail(f'segment "{seg}" is not a name; put its group under "maps" or "lists"')
    if seg in reserved:
        fail(f'segment "{seg}" clashes with a name of the generated tree')
    return seg + '_' if seg in CXX_KEYWORDS else seg


def camel(path):
    return ''.join(p[:1].upper() + p[1:] for p in path.split('.'))


def cxx_string(s):
    out = []
    for b in s.encode('utf-8'):
        c = chr(b)
        if c == '\\':
            out.append('\\\\')
        elif c == '"':
            out.append('\\"')
        elif c == '\n':
            out.append('\\n')
        elif 32 <= b < 127:
            out.append(c)
        else:
            out.append('\\%03o' % b)
    return '"' + ''.join(out) + '"'


class Entry:
    def __init__(self, key, value, where):
        self.key = key
        self.kind = 'text' if isinstance(value, str) else 'message'
        self.text = None
        self.params = []
        self.forms = OrderedDict()
        self.function = None
        if self.kind == 'text':
            check_text(value, f'{where}: {key}')
            self.text = value
            return
        if not isinstance(value, dict):
            fail(f'{where}: {key}: an entry is a text or an object')
        params = value.get('params')
        if not isinstance(params, list) or not params or not all(
                isinstance(p, str) and IDENT.match(p) for p in params):
            fail(f'{where}: {key}: "params" must list the parameter names')
        if len(set(params)) != len(params):
            fail(f'{where}: {key}: a parameter is named twice')
        self.params = params
        extra = set(value) - {'params', 'text', 'function'} - set(PLURAL_FORMS)
        if extra:
            fail(f'{where}: {key}: unknown fields {sorted(extra)}')
        if 'function' in value:
            if not IDENT.match(str(value['function'])):
                fail(f'{where}: {key}: "function" must name a C++ function')
            self.function = value['function']
        if 'text' in value:
            if any(f in value for f in PLURAL_FORMS):
                fail(f'{where}: {key}: give either "text" or plural forms')
            self.forms['other'] = value['text']
            self.plural = False
        else:
            for f in PLURAL_FORMS:
                if f in value:
                    self.forms[f] = value[f]
            if 'other' not in self.forms and not self.function:
                fail(f'{where}: {key}: a plural message needs the form "other"')
            if self.forms and 'count' not in params:
                fail(f'{where}: {key}: a plural message takes its count as "count"')
            self.plural = bool(self.forms)
        if not self.forms and not self.function:
            fail(f'{where}: {key}: a message needs "text", plural forms or "function"')
        used = set()
        for name, form in self.forms.items():
            check_text(form, f'{where}: {key} ({name})')
            for p in PLACEHOLDER.findall(form):
                if p not in params:
                    fail(f'{where}: {key}: {{{p}}} is not a parameter')
                used.add(p)
        if self.forms and not self.function and set(params) - used:
            fail(f'{where}: {key}: parameters never shown: {sorted(set(params) - used)}')

    def encoded(self, form):
        # Placeholders become \x01 followed by the parameter's position.
        return PLACEHOLDER.sub(lambda m: '\x01' + chr(ord('0') + self.params.index(m.group(1))),
                               form)


def check_text(t, where):
    if not isinstance(t, str):
        fail(f'{where}: not a text')
    if not t.strip():
        fail(f'{where}: the text is empty')
    if any(ord(c) < 32 and c != '\n' for c in t):
        fail(f'{where}: control character in the text')


def load_language(folder, sections):
    entries = OrderedDict()
    for sec in sections:
        path = os.path.join(folder, sec + '.json')
        data = load_json(path)
        for key, value in data.items():
            if key.split('.')[0] != sec:
                fail(f'{path}: {key} belongs to another section')
            segs = key.split('.')
            if not 2 <= len(segs) <= 4 or not all(SEGMENT.match(s) for s in segs):
                fail(f'{path}: {key} is not a dotted key of two to four segments')
            if key in entries:
                fail(f'{path}: {key} twice')
            entries[key] = Entry(key, value, path)
    extra = sorted(f for f in os.listdir(folder)
                   if f.endswith('.json') and f[:-5] not in sections)
    if extra:
        fail(f'{folder}: files of no section: {extra}')
    return entries


class Group:
    def __init__(self, path):
        self.path = path
        self.keys = []          # entries directly in the group
        self.children = OrderedDict()  # segment -> Group
        self.kind = 'group'     # or 'list' / 'map'


def build_tree(entries, shape):
    lists, maps = set(shape.get('lists', [])), set(shape.get('maps', []))
    root = Group('')
    for key in entries:
        segs = key.split('.')
        for n in range(1, len(segs)):
            prefix = '.'.join(segs[:n])
            if prefix in entries:
                fail(f'{key}: {prefix} is both a key and a group')
        node = root
        for i, seg in enumerate(segs[:-1]):
            path = '.'.join(segs[:i + 1])
            if seg not in node.children:
                node.children[seg] = Group(path)
                if path in lists:
                    node.children[seg].kind = 'list'
                elif path in maps:
                    node.children[seg].kind = 'map'
            node = node.children[seg]
            if node.kind != 'group' and i < len(segs) - 2:
                fail(f'{key}: a {node.kind} group holds no nested groups')
        node.keys.append(key)
    for path in lists | maps:
        g = find_group(root, path)
        if g is None:
            fail(f'shape.json: no group {path}')
        for k in g.keys:
            if entries[k].kind != 'text':
                fail(f'{k}: list and map groups hold texts only')
        if g.kind == 'list':
            if [k.split('.')[-1] for k in g.keys] != [str(i) for i in range(len(g.keys))]:
                fail(f'{path}: list keys must be 0, 1, 2 … in order')
    return root


def find_group(root, path):
    node = root
    for seg in path.split('.'):
        node = node.children.get(seg)
        if node is None:
            return None
    return node


def check_same_shape(base, other, lang):
    if list(base) != list(other):
        missing = [k for k in base if k not in other]
        extra = [k for k in other if k not in base]
        if missing or extra:
            fail(f'{lang}: keys differ from English: missing {missing[:10]}, extra {extra[:10]}')
        fail(f'{lang}: keys are in another order than in English')
    for k, e in base.items():
        o = other[k]
        if e.kind != o.kind or e.params != o.params:
            fail(f'{lang}: {k} must be a {e.kind} with parameters {e.params}')


def gen_keys_h(entries, sections):
    out = ['// Generated by generate_texts.py from app/texts: do not edit.', '#pragma once', '',
           '#include <QtGlobal>', '', 'namespace quorvel::texts {', '',
           'enum class TextKey : quint16 {']
    for k in entries:
        out.append(f'    {k.replace(".", "_").replace("-", "_")},')
    out += ['};', '', f'inline constexpr int textKeyCount = {len(entries)};',
            f'inline constexpr int textSectionCount = {len(sections)};', '',
            '} // namespace quorvel::texts', '']
    return '\n'.join(out)


def key_id(k):
    return 'TextKey::' + k.replace('.', '_').replace('-', '_')


def gen_schema_cpp(entries, sections, shape):
    fixed = shape.get('fixedArguments', {})
    out = ['// Generated by generate_texts.py from app/texts: do not edit.',
           '#include "app/texts/table_data.h"', '', 'namespace quorvel::texts {', '',
           'namespace {']
    param_lists = OrderedDict()
    for k, e in entries.items():
        if e.kind == 'message':
            t = tuple(e.params)
            if t not in param_lists:
                param_lists[t] = f'params{len(param_lists)}'
    for t, name in param_lists.items():
        out.append(f'const char* const {name}[] = {{{", ".join(cxx_string(p) for p in t)}}};')
    out += ['} // namespace', '', 'const KeySchema keySchema[textKeyCount] = {']
    sec_index = {s: i for i, s in enumerate(sections)}
    first = {}
    pos_in_sec = {}
    for i, k in enumerate(entries):
        s = k.split('.')[0]
        first.setdefault(s, i)
        pos_in_sec[k] = i - first[s]
    for k, e in entries.items():
        s = k.split('.')[0]
        if e.kind == 'text':
            out.append(f'    {{{cxx_string(k)}, {sec_index[s]}, {pos_in_sec[k]}, false, 0, nullptr}},')
        else:
            out.append(f'    {{{cxx_string(k)}, {sec_index[s]}, {pos_in_sec[k]}, true, '
                       f'{len(e.params)}, {param_lists[tuple(e.params)]}}},')
    out.append('};')
    order = sorted(range(len(entries)), key=lambda i: list(entries)[i].encode('utf-8'))
    out.append('')
    out.append('const quint16 keysInByteOrder[textKeyCount] = {')
    for i in range(0, len(order), 16):
        out.append('    ' + ', '.join(str(x) for x in order[i:i + 16]) + ',')
    out.append('};')
    out.append('')
    out.append('const SectionSchema sectionSchema[textSectionCount] = {')
    counts = {}
    for k in entries:
        counts[k.split('.')[0]] = counts.get(k.split('.')[0], 0) + 1
    for s in sections:
        out.append(f'    {{{cxx_string(s)}, {first[s]}, {counts[s]}}},')
    out.append('};')
    out += ['', f'const int fixedArgumentCount = {len(fixed)};',
            'const FixedArgument fixedArguments[] = {']
    for k, args in fixed.items():
        if k not in entries or entries[k].kind != 'message':
            fail(f'shape.json: fixed arguments of {k}, which is no message')
        for p, v in args.items():
            if p not in entries[k].params:
                fail(f'shape.json: {k} has no parameter {p}')
            if isinstance(v, bool) or not isinstance(v, (int, str)):
                fail(f'shape.json: {k}.{p}: a fixed value is a text or a whole number')
            iv = v if isinstance(v, int) else 0
            sv = cxx_string(v) if isinstance(v, str) else 'nullptr'
            out.append(f'    {{{key_id(k)}, {entries[k].params.index(p)}, {sv}, {iv}}},')
    if not fixed:
        out.append('    {TextKey(0), 0, nullptr, 0},')
    out += ['};', '', '} // namespace quorvel::texts', '']
    return '\n'.join(out)


def gen_table_cpp(lang, fn_name, entries, sections):
    out = ['// Generated by generate_texts.py from app/texts: do not edit.',
           '#include "app/texts/table_data.h"', '', 'namespace quorvel::texts {', '']
    functions = sorted({e.function for e in entries.values() if e.function})
    for f in functions:
        out.append(f'QString {f}(const MessageCall& call);')
    out += ['', 'namespace {', '']
    for s in sections:
        sec_entries = [e for k, e in entries.items() if k.split('.')[0] == s]
        for j, e in enumerate(sec_entries):
            if e.kind != 'message':
                continue
            forms = ', '.join(cxx_string(e.encoded(e.forms[f])) if f in e.forms else 'nullptr'
                              for f in PLURAL_FORMS)
            plural = 'true' if getattr(e, 'plural', False) else 'false'
            fn = e.function or 'nullptr'
            out.append(f'const MessageData m_{camel(s)}_{j} = {{{{{forms}}}, {plural}, {fn}}};')
        out.append(f'const EntryData e_{camel(s)}[] = {{')
        for j, e in enumerate(sec_entries):
            if e.kind == 'text':
                out.append(f'    {{{cxx_string(e.text)}, nullptr}},')
            else:
                out.append(f'    {{nullptr, &m_{camel(s)}_{j}}},')
        out.append('};')
        out.append('')
    out.append('const EntryData* const sections[textSectionCount] = {')
    for s in sections:
        out.append(f'    e_{camel(s)},')
    out += ['};', '', '} // namespace', '',
            f'const TableData& {fn_name}()', '{',
            f'    static const TableData data{{AppLocale::{lang}, sections}};',
            '    return data;', '}', '', '} // namespace quorvel::texts', '']
    return '\n'.join(out)


def gen_catalog_cpp(langs):
    out = ['// Generated by generate_texts.py from app/texts: do not edit.',
           '#include "app/texts/table_data.h"', '', 'namespace quorvel::texts {', '']
    for lang, fn in langs:
        if lang != 'en':
            out.append(f'const TableData& {fn}();')
    out += ['', 'const TableData* generatedTableData(AppLocale locale)', '{',
            '    switch (locale) {']
    for lang, fn in langs:
        out.append(f'    case AppLocale::{lang}: return &{fn}();')
    out += ['    default: return nullptr;', '    }', '}', '', '} // namespace quorvel::texts', '']
    return '\n'.join(out)


def table_fn(lang):
    return {'en': 'englishTableData', 'ru': 'russianTableData'}.get(lang, lang + 'TableData')


class TreeWriter:
    def __init__(self, entries, shape):
        self.entries = entries
        self.fixed = shape.get('fixedArguments', {})
        self.decl = []
        self.defs = []

    def class_name(self, g):
        return camel(g.path) + 'Texts' if g.path else 'Translations'

    def write_group(self, g):
        # Children first, so a group's members name complete types.
        for child in g.children.values():
            if child.kind == 'group':
                self.write_group(child)
        if not g.path:
            return
        cls = self.class_name(g)
        d = self.decl
        d.append(f'// Texts under "{g.path}".')
        d.append(f'class {cls}')
        d.append('{')
        d.append('public:')
        d.append(f'    explicit {cls}(const Translations& root);')
        d.append(f'    ~{cls}();')
        d.append(f'    {cls}(const {cls}&) = delete;')
        d.append(f'    {cls}& operator=(const {cls}&) = delete;')
        d.append('    const Translations& root() const { return *m_root; }')
        self.members(g, cls, 'm_root->')
        d.append('')
        d.append('private:')
        d.append('    const Translations* m_root;')
        for seg, child in g.children.items():
            if child.kind == 'group':
                d.append(f'    mutable std::unique_ptr<{self.class_name(child)}> m_{accessor_name(seg)};')
        d.append('};')
        d.append('')
        self.defs.append(f'{cls}::{cls}(const Translations& root) : m_root(&root) {{}}')
        self.defs.append(f'{cls}::~{cls}() = default;')
        self.defs.append('')

    def members(self, g, cls, table):
        d, defs = self.decl, self.defs
        reserved = ROOT_RESERVED if not g.path else GROUP_RESERVED
        for k in g.keys:
            e = self.entries[k]
            name = accessor_name(k.split('.')[-1], reserved)
            if e.kind == 'text':
                d.append(f'    QString {name}() const;')
                defs.append(f'QString {cls}::{name}() const {{ return {table}text({key_id(k)}); }}')
                continue
            fixed = self.fixed.get(k, {})
            free = [p for p in e.params if p not in fixed]
            values = []
            pre = []
            for i, p in enumerate(e.params):
                if p in fixed:
                    v = fixed[p]
                    lit = f'QStringLiteral({cxx_string(v)})' if isinstance(v, str) else f'qint64({v})'
                    pre.append(f'const MessageValue fixed{i}({lit});')
                    values.append(f'&fixed{i}')
                else:
                    values.append(f'&args.{p}')
            if free:
                sname = name[:1].upper() + name[1:].rstrip('_') + 'Args'
                d.append(f'    struct {sname} {{ {" ".join(f"MessageValue {p};" for p in free)} }};')
                d.append(f'    QString {name}(const {sname}& args) const;')
                sig = f'QString {cls}::{name}(const {sname}& args) const'
            else:
                d.append(f'    QString {name}() const;')
                sig = f'QString {cls}::{name}() const'
            body = ' '.join(pre) + (' ' if pre else '')
            defs.append(f'{sig}\n{{\n    {body}const MessageValue* values[] = {{{", ".join(values)}}};\n'
                        f'    return {table}format({key_id(k)}, values);\n}}')
        for seg, child in g.children.items():
            name = accessor_name(seg, reserved)
            if child.kind == 'group':
                ccls = self.class_name(child)
                d.append(f'    const {ccls}& {name}() const;')
                owner = 'this' if not g.path else 'm_root'
                rootref = '*this' if not g.path else '*m_root'
                defs.append(f'const {ccls}& {cls}::{name}() const\n{{\n'
                            f'    if (!m_{name})\n        m_{name} = std::make_unique<{ccls}>({rootref});\n'
                            f'    return *m_{name};\n}}')
            else:
                keys = ', '.join(key_id(k) for k in child.keys)
                if child.kind == 'list':
                    d.append(f'    QStringList {name}() const;')
                    defs.append(f'QStringList {cls}::{name}() const\n{{\n'
                                f'    static const TextKey keys[] = {{{keys}}};\n'
                                f'    return {table}textList(keys);\n}}')
                else:
                    d.append(f'    OrderedTextMap {name}() const;')
                    defs.append(f'OrderedTextMap {cls}::{name}() const\n{{\n'
                                f'    static const TextKey keys[] = {{{keys}}};\n'
                                f'    return {table}textMap(keys);\n}}')

    def write_root(self, root):
        d = self.decl
        d.append('// The root of one language\'s texts: one group per section, built on first use.')
        d.append('class Translations : public TranslationTable')
        d.append('{')
        d.append('public:')
        d.append('    Translations(AppLocale locale, const TableData& data);')
        d.append('    ~Translations() override;')
        d.append('    const Translations& root() const { return *this; }')
        self.members(root, 'Translations', '')
        d.append('')
        d.append('private:')
        for seg, child in root.children.items():
            if child.kind == 'group':
                d.append(f'    mutable std::unique_ptr<{self.class_name(child)}> m_{accessor_name(seg)};')
        d.append('};')
        d.append('')
        self.defs.append('Translations::Translations(AppLocale locale, const TableData& data)\n'
                         '    : TranslationTable(locale, data) {}')
        self.defs.append('Translations::~Translations() = default;')


def gen_tree(entries, shape, root):
    w = TreeWriter(entries, shape)
    fwd = []

    def collect(g):
        for c in g.children.values():
            if c.kind == 'group':
                fwd.append(f'class {w.class_name(c)};')
                collect(c)
    collect(root)
    w.write_group(root)
    w.write_root(root)
    h = ['// Generated by generate_texts.py from app/texts: do not edit.', '#pragma once', '',
         '#include "app/texts/translation_table.h"', '', '#include <memory>', '',
         'namespace quorvel::texts {', '', 'class Translations;'] + fwd + [''] + w.decl + [
         '} // namespace quorvel::texts', '']
    cpp = ['// Generated by generate_texts.py from app/texts: do not edit.',
           '#include "app/texts/translations.h"', '', 'namespace quorvel::texts {', ''
           ] + w.defs + ['', '} // namespace quorvel::texts', '']
    return '\n'.join(h), '\n'.join(cpp)


def gen_probes(entries, shape, root):
    """One typed call per key, for the check that the tree and the flat table agree."""
    fixed = shape.get('fixedArguments', {})
    out = ['// Generated by generate_texts.py from app/texts: do not edit.',
           '#include "app/texts/translation_probes.h"', '', 'namespace quorvel::texts {', '',
           'const std::vector<TranslationProbe>& translationProbes()', '{',
           '    static const std::vector<TranslationProbe> probes = {']

    def walk(g, chain):
        for k in g.keys:
            e = entries[k]
            name = accessor_name(k.split('.')[-1], ROOT_RESERVED if not g.path else GROUP_RESERVED)
            if e.kind == 'text':
                call = f't{chain}.{name}()'
            else:
                free = [(i, p) for i, p in enumerate(e.params) if p not in fixed.get(k, {})]
                if free:
                    inits = ', '.join(f'.{p} = v[{i}]' for i, p in free)
                    call = f't{chain}.{name}({{{inits}}})'
                else:
                    call = f't{chain}.{name}()'
            out.append(f'        {{{key_id(k)}, [](const Translations& t, const ProbeValues& v) '
                       f'{{ (void)v; return {call}; }}}},')
        for seg, child in g.children.items():
            name = accessor_name(seg, ROOT_RESERVED if not g.path else GROUP_RESERVED)
            if child.kind == 'group':
                walk(child, f'{chain}.{name}()')
            elif child.kind == 'list':
                for i, k in enumerate(child.keys):
                    out.append(f'        {{{key_id(k)}, [](const Translations& t, const ProbeValues&) '
                               f'{{ return t{chain}.{name}().value({i}); }}}},')
            else:
                for k in child.keys:
                    code = cxx_string(k.split('.')[-1])
                    out.append(f'        {{{key_id(k)}, [](const Translations& t, const ProbeValues&) '
                               f'{{ return t{chain}.{name}().value(QString::fromUtf8({code})); }}}},')
    walk(root, '')
    out += ['    };', '    return probes;', '}', '', '} // namespace quorvel::texts', '']
    return '\n'.join(out)


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument('--source', required=True, help='the app/texts folder')
    ap.add_argument('--output', required=True)
    ap.add_argument('--language', action='append', default=[],
                    help='a language to generate; its texts are in <source>/<language>/')
    args = ap.parse_args()
    langs = args.language or ['en']
    if langs[0] != 'en':
        sys.exit('generate_texts: English comes first: it defines the keys')
    try:
        shape = load_json(os.path.join(args.source, 'shape.json'))
        sections = shape['sections']
        tables = OrderedDict()
        for lang in langs:
            tables[lang] = load_language(os.path.join(args.source, lang), sections)
        base = tables['en']
        for lang, t in tables.items():
            if lang != 'en':
                check_same_shape(base, t, lang)
        root = build_tree(base, shape)
        os.makedirs(args.output, exist_ok=True)
        write_if_changed(os.path.join(args.output, 'text_keys.h'), gen_keys_h(base, sections))
        write_if_changed(os.path.join(args.output, 'text_schema.cpp'),
                         gen_schema_cpp(base, sections, shape))
        h, cpp = gen_tree(base, shape, root)
        write_if_changed(os.path.join(args.output, 'translations.h'), h)
        write_if_changed(os.path.join(args.output, 'translations.cpp'), cpp)
        write_if_changed(os.path.join(args.output, 'translation_probes.cpp'),
                         gen_probes(base, shape, root))
        for lang, t in tables.items():
            write_if_changed(os.path.join(args.output, f'table_{lang}.cpp'),
                             gen_table_cpp(lang, table_fn(lang), t, sections))
        write_if_changed(os.path.join(args.output, 'table_catalog.cpp'),
                         gen_catalog_cpp([(l, table_fn(l)) for l in tables]))
    except DataError as e:
        sys.exit(f'generate_texts: {e}')


if __name__ == '__main__':
    main()
