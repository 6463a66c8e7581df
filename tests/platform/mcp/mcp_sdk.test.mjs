// The official MCP SDK's client (pinned in package.json) against our server over stdio:
// the handshake, the tools, a call's structured result, progress, errors and cancel.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { McpError } from '@modelcontextprotocol/sdk/types.js';

const transport = new StdioClientTransport({ command: process.env.QUORVEL_MCP_TEST_SERVER, stderr: 'pipe' });
let serverErrors = '';
transport.stderr.on('data', (chunk) => { serverErrors += chunk; });
const client = new Client({ name: 'sdk-test', version: '1.0.0' });
await client.connect(transport);
after(() => client.close());

test('the handshake gives the identity, the tools capability and the instructions', () => {
  assert.deepEqual(client.getServerVersion(), { name: 'mcp-test-server', title: 'MCP test server', version: '1.0.0' });
  assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: true } });
  assert.equal(client.getInstructions(), 'Test tools.');
});

test('tools/list gives every tool in its order', async () => {
  const { tools, nextCursor } = await client.listTools();
  assert.deepEqual(tools.map((tool) => tool.name), ['echo', 'slow', 'wait_for_cancel', 'fail']);
  assert.equal(nextCursor, undefined);
  assert.deepEqual(tools[0].inputSchema, { type: 'object' });
});

test('a call answers with its text and structured content', async () => {
  const arguments_ = { text: 'é ✓ "quoted"', list: [1, 2], big: 9007199254740991 };
  const result = await client.callTool({ name: 'echo', arguments: arguments_ });
  assert.deepEqual(result.structuredContent, arguments_);
  assert.deepEqual(JSON.parse(result.content[0].text), arguments_);
  assert.equal(result.isError, undefined);
});

test('progress notifications reach the caller in order, tied to its token', async () => {
  const seen = [];
  const result = await client.callTool({ name: 'slow', arguments: { steps: 4 } }, undefined, {
    onprogress: (progress) => seen.push(progress),
  });
  assert.equal(result.content[0].text, 'done');
  assert.deepEqual(seen.map((progress) => [progress.progress, progress.total, progress.message]),
    [[1, 4, 'step 1'], [2, 4, 'step 2'], [3, 4, 'step 3'], [4, 4, 'step 4']]);
});

test('a refused call is the SDK\'s McpError with our code', async () => {
  await assert.rejects(client.callTool({ name: 'fail', arguments: {} }),
    (error) => error instanceof McpError && error.code === -32001 && /refused/.test(error.message));
  await assert.rejects(client.callTool({ name: 'nope', arguments: {} }),
    (error) => error instanceof McpError && error.code === -32602);
});

test('an aborted call reaches the tool as a cancel, and the session goes on', async () => {
  const controller = new AbortController();
  const call = client.callTool({ name: 'wait_for_cancel', arguments: {} }, undefined, { signal: controller.signal });
  setTimeout(() => controller.abort('enough'), 100);
  await assert.rejects(call);
  for (let waited = 0; !/cancelled/.test(serverErrors) && waited < 5000; waited += 20)
    await new Promise((resolve) => setTimeout(resolve, 20));
  assert.match(serverErrors, /^cancelled \d+$/m);
  assert.deepEqual(await client.ping(), {});
  const again = await client.callTool({ name: 'echo', arguments: { after: true } });
  assert.deepEqual(again.structuredContent, { after: true });
});
