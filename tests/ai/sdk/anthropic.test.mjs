// The @anthropic-ai/sdk against the stand-in playing Anthropic: messages plain and
// streamed, models, the SDK's errors, and our request beside the SDK's.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import Anthropic from '@anthropic-ai/sdk';
import { startStandIn, askOurs, fieldsOf, readEvents, testKey } from './standin.mjs';

const text = '{"ok":true}';
const standIn = await startStandIn({
  service: 'anthropic', key: testKey, text, usage: { input: 30, output: 6 },
  models: [{ id: 'claude-x', detail: 'Claude X' }, { id: 'claude-y', detail: 'Claude Y' }],
});
after(() => standIn.stop());
const client = new Anthropic({ apiKey: testKey, baseURL: standIn.address(), maxRetries: 0 });
const question = [{ role: 'user', content: 'Set "ok" to true.' }];

test('a plain message gives the text and usage', async () => {
  const message = await client.messages.create({ model: 'claude-x', max_tokens: 100, messages: question });
  assert.equal(message.content[0].text, text);
  assert.equal(message.stop_reason, 'end_turn');
  assert.deepEqual([message.usage.input_tokens, message.usage.output_tokens], [30, 6]);
  // The stand-in refuses a request without a version; this SDK sends a newer one than ours.
  assert.match(standIn.requests().at(-1).headers['anthropic-version'], /^\d{4}-\d{2}-\d{2}$/);
});

test('a streamed message joins to the text, with the final usage', async () => {
  const stream = client.messages.stream({ model: 'claude-x', max_tokens: 100, messages: question });
  let joined = '';
  stream.on('text', (piece) => { joined += piece; });
  const final = await stream.finalMessage();
  assert.equal(joined, text);
  assert.equal(final.content[0].text, text);
  assert.deepEqual([final.usage.input_tokens, final.usage.output_tokens], [30, 6]);
});

test('the stream is named server-sent events', async () => {
  const response = await fetch(standIn.address('/v1/messages'), {
    method: 'POST',
    headers: { 'x-api-key': testKey, 'anthropic-version': '2023-06-01', 'content-type': 'application/json' },
    body: JSON.stringify({ model: 'claude-x', max_tokens: 100, messages: question, stream: true }),
  });
  const events = await readEvents(response);
  assert.deepEqual([events[0].event, events.at(-1).event], ['message_start', 'message_stop']);
  const deltas = events.filter((event) => event.event === 'content_block_delta');
  assert.equal(deltas.map((event) => JSON.parse(event.data).delta.text).join(''), text);
});

test('models are listed', async () => {
  const models = [];
  for await (const model of client.models.list()) models.push([model.id, model.display_name]);
  assert.deepEqual(models, [['claude-x', 'Claude X'], ['claude-y', 'Claude Y']]);
});

test('401, 429 and 500 raise the SDK errors', async () => {
  const troubled = await startStandIn({
    service: 'anthropic', key: testKey,
    rules: [{ times: 1, status: 429, body: { type: 'error', error: { type: 'rate_limit_error', message: 'slow down' } } },
            { times: 1, status: 500, body: { type: 'error', error: { type: 'api_error', message: 'Internal server error' } } }],
  });
  try {
    const body = { model: 'claude-x', max_tokens: 10, messages: question };
    const wrong = new Anthropic({ apiKey: 'sk-wrong', baseURL: troubled.address(), maxRetries: 0 });
    await assert.rejects(wrong.messages.create(body), Anthropic.AuthenticationError);
    const right = new Anthropic({ apiKey: testKey, baseURL: troubled.address(), maxRetries: 0 });
    await assert.rejects(right.messages.create(body), Anthropic.RateLimitError);
    await assert.rejects(right.messages.create(body), Anthropic.InternalServerError);
    await assert.rejects(right.messages.create({ ...body, max_tokens: undefined }), Anthropic.BadRequestError);
  } finally {
    troubled.stop();
  }
});

test('our request and the SDK sending it agree on the fields', async () => {
  const ours = await askOurs({ id: 'c1', service: 'anthropic', name: 'Claude', address: standIn.address('/v1') },
                             'answer', ['--model', 'claude-x', '--effort', 'high']);
  assert.deepEqual(ours.reply, { ok: true });
  assert.deepEqual([ours.usage.inputTokens, ours.usage.outputTokens], [30, 6]);
  const sent = standIn.requests().at(-1);
  assert.equal(sent.problem, null);
  assert.deepEqual([sent.headers['x-api-key'], sent.headers['anthropic-version']], [testKey, '2023-06-01']);
  const fields = ['model', 'max_tokens', 'system', 'messages', 'output_config'];
  const theirs = fieldsOf(sent.body, fields);
  assert.deepEqual(Object.keys(theirs), fields);
  assert.equal(theirs.output_config.effort, 'high');
  await client.messages.create(theirs);
  const bySdk = standIn.requests().at(-1);
  assert.equal(bySdk.problem, null);
  assert.deepEqual(fieldsOf(bySdk.body, fields), theirs);
});
