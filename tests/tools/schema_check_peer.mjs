// Reads {"schema": ..., "samples": [...]} on standard input; compiles the schema with
// Ajv's JSON Schema 2020-12 validator in strict mode and prints
// {"compiled": true, "verdicts": [true|false, ...]} or {"compiled": false, "error": "..."}.
import Ajv2020 from 'ajv/dist/2020.js';

let input = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', (chunk) => { input += chunk; });
process.stdin.on('end', () => {
  const { schema, samples } = JSON.parse(input);
  let validate;
  try {
    validate = new Ajv2020({ strict: true, allErrors: true }).compile(schema);
  } catch (error) {
    process.stdout.write(JSON.stringify({ compiled: false, error: String(error.message) }));
    return;
  }
  process.stdout.write(JSON.stringify({ compiled: true, verdicts: samples.map((sample) => validate(sample)) }));
});
