// JSON with its members in the order they were written (objects as Maps: JS objects put
// integer-like keys first), and the golden runner's matching of expected values with
// placeholders ("<uuid>", "<day>", "<s>", "<any>", "<contains:…>").

export function parseOrdered(text) {
    let at = 0;
    const fail = (what) => { throw new SyntaxError(`${what} at ${at} of ${text.slice(0, 200)}`); };
    const blanks = () => { while (/[ \t\r\n]/.test(text[at] ?? '')) at += 1; };
    function value() {
        blanks();
        const c = text[at];
        if (c === '{') {
            at += 1;
            const object = new Map();
            blanks();
            if (text[at] === '}') { at += 1; return object; }
            for (;;) {
                blanks();
                if (text[at] !== '"') fail('a key');
                const key = string();
                blanks();
                if (text[at] !== ':') fail('a colon');
                at += 1;
                object.set(key, value());
                blanks();
                if (text[at] === ',') { at += 1; continue; }
                if (text[at] === '}') { at += 1; return object; }
                fail('a comma or }');
            }
        }
        if (c === '[') {
            at += 1;
            const list = [];
            blanks();
            if (text[at] === ']') { at += 1; return list; }
            for (;;) {
                list.push(value());
                blanks();
                if (text[at] === ',') { at += 1; continue; }
                if (text[at] === ']') { at += 1; return list; }
                fail('a comma or ]');
            }
        }
        if (c === '"')
            return string();
        const literal = /^(?:-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?|true|false|null)/.exec(text.slice(at));
        if (!literal)
            fail('a value');
        at += literal[0].length;
        return JSON.parse(literal[0]);
    }
    function string() {
        const match = /^"(?:[^"\\]|\\.)*"/s.exec(text.slice(at));
        if (!match)
            fail('a string');
        at += match[0].length;
        return JSON.parse(match[0]);
    }
    const parsed = value();
    blanks();
    if (at !== text.length)
        fail('the end');
    return parsed;
}

// Compact JSON text in the values' own order.
export function show(value) {
    if (value instanceof Map)
        return `{${[...value].map(([key, item]) => `${JSON.stringify(key)}:${show(item)}`).join(',')}}`;
    if (Array.isArray(value))
        return `[${value.map(show).join(',')}]`;
    return JSON.stringify(value);
}

const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const uuid4 = '[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}';

export function matches(expected, actual) {
    if (typeof expected === 'string') {
        if (expected === '<uuid>')
            return typeof actual === 'string' && new RegExp(`^${uuid4}$`).test(actual);
        if (expected === '<day>')
            return typeof actual === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(actual);
        if (typeof actual === 'string' && expected.includes('<s>'))
            return new RegExp(`^${expected.split('<s>').map(escape).join('\\d+\\.\\d')}$`).test(actual);
        if (typeof actual === 'string' && expected.includes(' <uuid>'))
            return new RegExp(`^${expected.split('<uuid>').map(escape).join(uuid4)}$`).test(actual);
        if (expected === '<any>')
            return true;
        if (expected.startsWith('<contains:'))
            return typeof actual === 'string' && actual.includes(expected.slice(10, -1));
    }
    if (expected instanceof Map) {
        if (!(actual instanceof Map) || expected.size !== actual.size)
            return false;
        const actualEntries = [...actual];
        return [...expected].every(([key, value], i) =>
            actualEntries[i][0] === key && matches(value, actualEntries[i][1]));
    }
    if (Array.isArray(expected))
        return Array.isArray(actual) && expected.length === actual.length &&
            expected.every((value, i) => matches(value, actual[i]));
    return expected === actual;
}
