// The ollama SDK against the stand-in playing Ollama: chat whole and as JSON lines,
// tags, version, the SDK's errors, and our request beside the SDK's.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { Ollama } from 'ollama';
import { startStandIn, askOurs, fieldsOf } from './standin.mjs';

const text = '{"ok":true}';
const standIn = await startStandIn({
  service: 'ollama', text, usage: { input: 40, output: 9 },
  models: [{ id: 'qwen3:8b', detail: '8.2B' }, { id: 'llama3.2' }],
});
after(() => standIn.stop());
const client = new Ollama({ host: standIn.address() });
const question = [{ role: 'user', content: 'Set "ok" to true.' }];

test('a whole chat answer gives the text and counts', async () => {
  const answer = await client.chat({ model: 'qwen3:8b', messages: question, stream: false });
  assert.equal(answer.message.content, text);
  assert.equal(answer.done_reason, 'stop');
  assert.deepEqual([answer.prompt_eval_count, answer.eval_count], [40, 9]);
});

test('a streamed chat answer comes as JSON lines that join to the text', async () => {
  const stream = await client.chat({ model: 'qwen3:8b', messages: question, stream: true });
  let joined = '';
  let last;
  for await (const part of stream) {
    joined += part.message.content;
    last = part;
  }
  assert.equal(joined, text);
  assert.equal(last.done, true);
  assert.equal(last.eval_count, 9);
  const response = await fetch(standIn.address('/api/chat'), {
    method: 'POST', body: JSON.stringify({ model: 'qwen3:8b', messages: question }),
  });
  assert.equal(response.headers.get('content-type'), 'application/x-ndjson');
  const lines = (await response.text()).trim().split('\n').map((line) => JSON.parse(line));
  assert.equal(lines.map((line) => line.message.content).join(''), text);
});

test('tags and version', async () => {
  const tags = await client.list();
  assert.deepEqual(tags.models.map((model) => [model.name, model.details.parameter_size]),
                   [['qwen3:8b', '8.2B'], ['llama3.2', '']]);
  assert.match((await client.version()).version, /^\d+\.\d+\.\d+$/);
});

test('401, 429 and 500 raise the SDK errors, and a missing model its 404', async () => {
  const troubled = await startStandIn({
    service: 'ollama', models: ['qwen3:8b'],
    rules: [{ times: 1, status: 401, body: { error: 'unauthorized' } },
            { times: 1, status: 429, body: { error: 'too many requests' } },
            { times: 1, status: 500, body: { error: 'llama runner process has terminated' } }],
  });
  try {
    const sdk = new Ollama({ host: troubled.address() });
    for (const status of [401, 429, 500]) {
      await assert.rejects(sdk.chat({ model: 'qwen3:8b', messages: question, stream: false }),
                           (error) => error.name === 'ResponseError' && error.status_code === status);
    }
    await assert.rejects(sdk.chat({ model: 'qwen9', messages: question, stream: false }),
                         (error) => error.status_code === 404 && /not found, try pulling it first/.test(error.error));
  } finally {
    troubled.stop();
  }
});

test('our request and the SDK sending it agree on the fields', async () => {
  const ours = await askOurs({ id: 'c1', service: 'ollama', name: 'Ollama', address: standIn.address(), keySavedAt: null },
                             'answer', ['--model', 'qwen3:8b', '--effort', 'medium']);
  assert.deepEqual(ours.reply, { ok: true });
  assert.deepEqual([ours.usage.inputTokens, ours.usage.outputTokens], [40, 9]);
  const sent = standIn.requests().at(-1);
  assert.equal(sent.problem, null);
  const fields = ['model', 'messages', 'stream', 'format', 'options', 'think'];
  const theirs = fieldsOf(sent.body, fields);
  assert.deepEqual(Object.keys(theirs), fields);
  assert.deepEqual(theirs.options, { num_ctx: 16384 });
  await client.chat(theirs);
  const bySdk = standIn.requests().at(-1);
  assert.equal(bySdk.problem, null);
  assert.deepEqual(fieldsOf(bySdk.body, fields), theirs);
});
