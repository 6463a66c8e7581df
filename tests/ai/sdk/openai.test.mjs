// The openai SDK against the stand-in playing OpenAI (and LM Studio's /v1): chat
// completions plain and streamed, the Responses stream, models, the SDK's errors, and
// the body our client sends beside the SDK's for the same request.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import OpenAI from 'openai';
import Ajv2020 from 'ajv/dist/2020.js';
import { startStandIn, askOurs, fieldsOf, readEvents, testKey } from './standin.mjs';

const text = '{"ok":true}';
const standIn = await startStandIn({
  service: 'openai', key: testKey, text, usage: { input: 21, output: 4 }, models: ['gpt-x', 'gpt-y'],
});
after(() => standIn.stop());
const client = new OpenAI({ apiKey: testKey, baseURL: standIn.address('/v1'), maxRetries: 0 });
const question = [{ role: 'user', content: 'Set "ok" to true.' }];

test('a plain chat completion gives the text and usage', async () => {
  const answer = await client.chat.completions.create({ model: 'gpt-x', messages: question });
  assert.equal(answer.choices[0].message.content, text);
  assert.equal(answer.choices[0].finish_reason, 'stop');
  assert.deepEqual([answer.usage.prompt_tokens, answer.usage.completion_tokens], [21, 4]);
});

test('a streamed chat completion joins to the text, usage last', async () => {
  const stream = await client.chat.completions.create({
    model: 'gpt-x', messages: question, stream: true, stream_options: { include_usage: true },
  });
  let joined = '';
  let usage;
  for await (const chunk of stream) {
    joined += chunk.choices[0]?.delta?.content ?? '';
    usage = chunk.usage ?? usage;
  }
  assert.equal(joined, text);
  assert.deepEqual([usage.prompt_tokens, usage.completion_tokens], [21, 4]);
});

test('the stream is server-sent events ending with [DONE]', async () => {
  const response = await fetch(standIn.address('/v1/chat/completions'), {
    method: 'POST',
    headers: { Authorization: `Bearer ${testKey}`, 'Content-Type': 'application/json' },
    body: JSON.stringify({ model: 'gpt-x', messages: question, stream: true }),
  });
  assert.match(response.headers.get('content-type'), /^text\/event-stream/);
  const events = await readEvents(response);
  assert.equal(events.at(-1).data, '[DONE]');
  const parts = events.slice(0, -1).map((event) => JSON.parse(event.data).choices[0].delta.content ?? '');
  assert.equal(parts.join(''), text);
});

test('the Responses stream gives the text and the usage at its completion', async () => {
  const stream = await client.responses.create({ model: 'gpt-x', input: 'Set "ok" to true.', stream: true });
  let joined = '';
  let completed;
  for await (const event of stream) {
    if (event.type === 'response.output_text.delta') joined += event.delta;
    if (event.type === 'response.completed') completed = event.response;
  }
  assert.equal(joined, text);
  assert.equal(completed.output[0].content[0].text, text);
  assert.deepEqual([completed.usage.input_tokens, completed.usage.output_tokens], [21, 4]);
  const plain = await client.responses.create({ model: 'gpt-x', input: 'Set "ok" to true.' });
  assert.equal(plain.output_text, text);
});

test('models are listed', async () => {
  const ids = [];
  for await (const model of client.models.list()) ids.push(model.id);
  assert.deepEqual(ids, ['gpt-x', 'gpt-y']);
});

test('401, 429 and 500 raise the SDK errors', async () => {
  const troubled = await startStandIn({
    service: 'openai', key: testKey,
    rules: [{ times: 1, status: 429, headers: { 'retry-after': '1' }, body: { error: { message: 'Rate limit reached', type: 'requests', code: 'rate_limit_exceeded' } } },
            { times: 1, status: 500, body: { error: { message: 'The server had an error', type: 'server_error' } } }],
  });
  try {
    const wrong = new OpenAI({ apiKey: 'sk-wrong', baseURL: troubled.address('/v1'), maxRetries: 0 });
    await assert.rejects(wrong.chat.completions.create({ model: 'm', messages: question }), OpenAI.AuthenticationError);
    const right = new OpenAI({ apiKey: testKey, baseURL: troubled.address('/v1'), maxRetries: 0 });
    await assert.rejects(right.chat.completions.create({ model: 'm', messages: question }), OpenAI.RateLimitError);
    await assert.rejects(right.chat.completions.create({ model: 'm', messages: question }), OpenAI.InternalServerError);
    await assert.rejects(right.chat.completions.create({ model: 'gpt-x' }), OpenAI.BadRequestError);
  } finally {
    troubled.stop();
  }
});

test('our request and the SDK sending it agree on the fields, and its schema compiles strictly', async () => {
  const ours = await askOurs({ id: 'c1', service: 'openAi', name: 'GPT', address: standIn.address('/v1') }, 'answer',
                             ['--model', 'gpt-x', '--effort', 'high']);
  assert.deepEqual(ours.reply, { ok: true });
  assert.deepEqual([ours.usage.inputTokens, ours.usage.outputTokens], [21, 4]);
  const sent = standIn.requests().at(-1);
  assert.equal(sent.problem, null);
  assert.equal(sent.headers.authorization, `Bearer ${testKey}`);
  const fields = ['model', 'messages', 'response_format', 'reasoning_effort'];
  const theirs = fieldsOf(sent.body, fields);
  assert.deepEqual(Object.keys(theirs), fields);
  await client.chat.completions.create(theirs);
  const bySdk = standIn.requests().at(-1);
  assert.equal(bySdk.problem, null);
  assert.deepEqual(fieldsOf(bySdk.body, fields), theirs);

  const ajv = new Ajv2020({ strict: true });
  const validate = ajv.compile(sent.body.response_format.json_schema.schema);
  assert.equal(validate(ours.reply), true);
  assert.equal(validate({ ok: 'yes' }), false);
  assert.equal(validate({ ok: true, more: 1 }), false);
});

test('LM Studio: its own list and load, then the SDK on its /v1', async () => {
  const studio = await startStandIn({ service: 'lmstudio', text, models: [{ id: 'qwen' }] });
  try {
    const listed = await (await fetch(studio.address('/api/v1/models'))).json();
    assert.deepEqual(listed.models[0].loaded_instances, []);
    const load = await fetch(studio.address('/api/v1/models/load'), {
      method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ model: 'qwen', context_length: 16384 }),
    });
    assert.equal((await load.json()).status, 'loaded');
    const after = await (await fetch(studio.address('/api/v1/models'))).json();
    assert.equal(after.models[0].loaded_instances[0].config.context_length, 16384);
    const sdk = new OpenAI({ apiKey: 'lm-studio', baseURL: studio.address('/v1'), maxRetries: 0 });
    const answer = await sdk.chat.completions.create({ model: 'qwen', messages: question });
    assert.equal(answer.choices[0].message.content, text);
  } finally {
    studio.stop();
  }
});
