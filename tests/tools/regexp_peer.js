// Reads rows {pattern, m, i, u, s, input} as JSON on standard input and prints, per row,
// every match JavaScript finds (UTF-16 offsets and groups), or {"error": true} when the
// pattern does not compile. The Dava RegExp test compares its own answers with these.
'use strict';

let text = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', (chunk) => { text += chunk; });
process.stdin.on('end', () => {
  const rows = JSON.parse(text);
  const out = rows.map((row) => {
    let re;
    try {
      re = new RegExp(row.pattern, 'g' + (row.m ? 'm' : '') + (row.i ? 'i' : '') + (row.u ? 'u' : '') +
                                       (row.s ? 's' : ''));
    } catch (e) {
      return {error: true};
    }
    return Array.from(row.input.matchAll(re), (m) => ({
      start: m.index,
      end: m.index + m[0].length,
      // A lone surrogate is no text in JSON: it reads as U+FFFD, as it would on our side.
      groups: Array.from(m, (g) => (g === undefined ? null : g.replace(/\p{Cs}/gu, '\uFFFD'))),
    }));
  });
  process.stdout.write(JSON.stringify(out));
});
