// The @google/genai SDK against the stand-in playing Gemini: generateContent plain and
// streamed (alt=sse), models, the SDK's errors, and our request beside the SDK's.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { GoogleGenAI, ApiError } from '@google/genai';
import { startStandIn, askOurs, fieldsOf, readEvents, testKey } from './standin.mjs';

const text = '{"ok":true}';
const standIn = await startStandIn({
  service: 'gemini', key: testKey, text, usage: { input: 17, output: 5 },
  models: [{ id: 'gemini-x', detail: 'Gemini X' }, { id: 'embed-1', type: 'embedding' }],
});
after(() => standIn.stop());
const clientAt = (address, apiKey = testKey) => new GoogleGenAI({ apiKey, httpOptions: { baseUrl: address } });
const client = clientAt(standIn.address());
const question = 'Set "ok" to true.';

test('a plain answer gives the text and usage', async () => {
  const answer = await client.models.generateContent({ model: 'gemini-x', contents: question });
  assert.equal(answer.text, text);
  assert.deepEqual([answer.usageMetadata.promptTokenCount, answer.usageMetadata.candidatesTokenCount], [17, 5]);
  const sent = standIn.requests().at(-1);
  assert.equal(sent.path, '/v1/models/gemini-x:generateContent'); // this SDK's default version
  assert.equal(sent.headers['x-goog-api-key'], testKey);
});

test('a streamed answer joins to the text, with the usage last', async () => {
  const stream = await client.models.generateContentStream({ model: 'gemini-x', contents: question });
  let joined = '';
  let usage;
  for await (const chunk of stream) {
    joined += chunk.text ?? '';
    usage = chunk.usageMetadata ?? usage;
  }
  assert.equal(joined, text);
  assert.equal(usage.candidatesTokenCount, 5);
  assert.equal(standIn.requests().at(-1).query, 'alt=sse');
});

test('the stream is server-sent events', async () => {
  const response = await fetch(standIn.address('/v1beta/models/gemini-x:streamGenerateContent?alt=sse'), {
    method: 'POST',
    headers: { 'x-goog-api-key': testKey, 'Content-Type': 'application/json' },
    body: JSON.stringify({ contents: [{ role: 'user', parts: [{ text: question }] }] }),
  });
  const events = await readEvents(response);
  const parts = events.map((event) => JSON.parse(event.data).candidates[0].content.parts[0].text);
  assert.equal(parts.join(''), text);
  assert.equal(JSON.parse(events.at(-1).data).candidates[0].finishReason, 'STOP');
});

test('models are listed', async () => {
  const names = [];
  for await (const model of await client.models.list()) names.push([model.name, model.displayName]);
  assert.deepEqual(names, [['models/gemini-x', 'Gemini X'], ['models/embed-1', '']]);
});

test('401, 429 and 500 raise the SDK errors', async () => {
  const troubled = await startStandIn({
    service: 'gemini', key: testKey,
    rules: [{ times: 1, status: 401, body: { error: { code: 401, message: 'Request had invalid authentication credentials.', status: 'UNAUTHENTICATED' } } },
            { times: 1, status: 429, body: { error: { code: 429, message: 'Resource has been exhausted', status: 'RESOURCE_EXHAUSTED' } } },
            { times: 1, status: 500, body: { error: { code: 500, message: 'Internal error encountered.', status: 'INTERNAL' } } }],
  });
  try {
    const sdk = clientAt(troubled.address());
    for (const status of [401, 429, 500]) {
      await assert.rejects(sdk.models.generateContent({ model: 'gemini-x', contents: question }),
                           (error) => error instanceof ApiError && error.status === status);
    }
    await assert.rejects(clientAt(troubled.address(), 'wrong').models.generateContent({ model: 'gemini-x', contents: question }),
                         (error) => error instanceof ApiError && error.status === 400 && /API key not valid/.test(error.message));
  } finally {
    troubled.stop();
  }
});

test('our request and the SDK sending it agree on the fields', async () => {
  const ours = await askOurs({ id: 'c1', service: 'gemini', name: 'Gem', address: standIn.address('/v1beta') },
                             'answer', ['--model', 'gemini-x', '--effort', 'low']);
  assert.deepEqual(ours.reply, { ok: true });
  assert.deepEqual([ours.usage.inputTokens, ours.usage.outputTokens], [17, 5]);
  const sent = standIn.requests().at(-1);
  assert.equal(sent.problem, null);
  const fields = ['systemInstruction', 'contents', 'generationConfig'];
  const theirs = fieldsOf(sent.body, fields);
  assert.deepEqual(Object.keys(theirs), fields);
  await client.models.generateContent({
    model: 'gemini-x',
    contents: theirs.contents,
    config: { systemInstruction: theirs.systemInstruction, ...theirs.generationConfig },
  });
  const bySdk = standIn.requests().at(-1);
  assert.equal(bySdk.problem, null);
  assert.equal(bySdk.path, sent.path.replace('/v1beta/', '/v1/'));
  assert.deepEqual(fieldsOf(bySdk.body, fields), theirs);
});
