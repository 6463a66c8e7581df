// The official MCP SDK's client against the app's real action server over a test
// catalogue (tests/tools/mcp_action_host), once straight through the channel socket and
// once through a spawned `quorvel mcp`: versions, the description, each kind of tool,
// progress, cancel and the end of a session while its task runs on.
//
//   QUORVEL_MCP_ACTION_HOST=… QUORVEL_TOOL=… node --test mcp_host_sdk.test.mjs
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport, getDefaultEnvironment } from '@modelcontextprotocol/sdk/client/stdio.js';
import { ReadBuffer, serializeMessage } from '@modelcontextprotocol/sdk/shared/stdio.js';
import { InitializeResultSchema, ListToolsResultSchema, McpError } from '@modelcontextprotocol/sdk/types.js';

const versions = ['2025-11-25', '2025-06-18', '2025-03-26', '2024-11-05', '2024-10-07'];
const appVersion = '7.7.7';
const home = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-mcp-host-'));
fs.chmodSync(home, 0o700);
let host;
let hostErrors = '';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function waitFor(what, condition, limit = 30000) {
    for (let waited = 0; waited < limit; waited += 25) {
        const value = await condition();
        if (value)
            return value;
        await sleep(25);
    }
    assert.fail(`waited ${limit} ms for ${what}`);
}

before(async () => {
    host = spawn(process.env.QUORVEL_MCP_ACTION_HOST, [], {
        env: { ...process.env, QUORVEL_HOME: home, QT_QPA_PLATFORM: 'offscreen' },
        stdio: ['pipe', 'pipe', 'pipe'],
    });
    host.stderr.on('data', (chunk) => { hostErrors += chunk; });
    let out = '';
    await new Promise((resolve, reject) => {
        host.stdout.on('data', (chunk) => {
            out += chunk;
            if (/^ready \d+\n/.test(out))
                resolve();
        });
        host.once('exit', (code) => reject(new Error(`the host ended (${code}): ${hostErrors}`)));
    });
});

after(async () => {
    if (host.exitCode === null && host.signalCode === null) {
        const ended = new Promise((resolve) => host.once('exit', resolve));
        host.stdin.end();
        await ended;
    }
    fs.rmSync(home, { recursive: true, force: true });
});

// The channel straight from the support folder: the secret line and the session line,
// the hello, then MCP lines, framed by the SDK's own reader and writer.
class ChannelSocketTransport {
    constructor() {
        this.rawLines = [];
    }

    async start() {
        const { port, secret } = JSON.parse(fs.readFileSync(path.join(home, 'quorvel.channel'), 'utf8'));
        this.socket = net.connect({ host: '127.0.0.1', port });
        await new Promise((resolve, reject) => {
            this.socket.once('connect', resolve);
            this.socket.once('error', reject);
        });
        this.socket.write(`${secret}\n${JSON.stringify({ type: 'session', version: 2, kind: 'mcp', appVersion })}\n`);
        const reader = new ReadBuffer();
        let pending = Buffer.alloc(0);
        let hello = null;
        await new Promise((resolve, reject) => {
            this.socket.on('data', (chunk) => {
                pending = Buffer.concat([pending, chunk]);
                let end;
                while ((end = pending.indexOf(10)) >= 0) {
                    const line = pending.subarray(0, end);
                    pending = pending.subarray(end + 1);
                    if (hello === null) {
                        hello = JSON.parse(line.toString('utf8'));
                        if (hello.type !== 'hello')
                            reject(new Error(`no hello: ${line}`));
                        resolve();
                        continue;
                    }
                    this.rawLines.push(line.toString('utf8'));
                    reader.append(Buffer.concat([line, Buffer.from('\n')]));
                    this.onmessage?.(reader.readMessage());
                }
            });
            this.socket.once('close', () => {
                if (hello === null)
                    reject(new Error('closed before the hello'));
                this.onclose?.();
            });
            this.socket.on('error', (error) => this.onerror?.(error));
        });
    }

    async send(message) {
        this.socket.write(serializeMessage(message));
    }

    async close() {
        this.socket.end();
    }

    // The connection dropped at once, as a killed peer drops it.
    kill() {
        this.socket.destroy();
    }
}

// `quorvel mcp` spawned by the SDK's own transport, with the host's home.
function quorvelMcpTransport() {
    const transport = new StdioClientTransport({
        command: process.env.QUORVEL_TOOL,
        args: ['mcp'],
        env: { ...getDefaultEnvironment(), QUORVEL_HOME: home },
        stderr: 'pipe',
    });
    transport.rawLines = [];
    transport.kill = () => transport._process.kill('SIGKILL');
    return transport;
}

// Any transport, watched: every message as it arrives, and the initialize request
// asked for another protocol version when the test wants one.
class Watched {
    constructor(inner, askVersion) {
        this.inner = inner;
        this.askVersion = askVersion;
        this.received = [];
    }

    async start() {
        this.inner.onmessage = (message, extra) => {
            this.received.push(message);
            if (message.id !== undefined && message.id === this.initializeId)
                this.answeredVersion = message.result?.protocolVersion;
            this.onmessage?.(message, extra);
        };
        this.inner.onclose = () => this.onclose?.();
        this.inner.onerror = (error) => this.onerror?.(error);
        await this.inner.start();
        // The tool's output as it comes, past the handshake: the lines byte for byte.
        const stdout = this.inner._process?.stdout;
        if (stdout) {
            let pending = '';
            stdout.on('data', (chunk) => {
                pending += chunk.toString('utf8');
                let end;
                while ((end = pending.indexOf('\n')) >= 0) {
                    this.inner.rawLines.push(pending.slice(0, end));
                    pending = pending.slice(end + 1);
                }
            });
        }
    }

    async send(message, options) {
        if (message.method === 'initialize') {
            this.initializeId = message.id;
            if (this.askVersion)
                message = { ...message, params: { ...message.params, protocolVersion: this.askVersion } };
        }
        return this.inner.send(message, options);
    }

    async close() {
        return this.inner.close();
    }

    progressOf(token) {
        return this.received
            .filter((message) => message.method === 'notifications/progress' && message.params.progressToken === token)
            .map((message) => message.params);
    }
}

const kinds = {
    socket: () => new ChannelSocketTransport(),
    'quorvel mcp': () => quorvelMcpTransport(),
};

async function connect(kind, askVersion) {
    const watched = new Watched(kinds[kind](), askVersion);
    const client = new Client({ name: 'host-sdk-test', version: '1.0.0' });
    await client.connect(watched);
    return { client, watched };
}

async function hostLog(client) {
    return (await client.callTool({ name: 'host_log', arguments: {} })).structuredContent;
}

// What the tool sends as its app version: its own.
const toolVersion = (kind) => (kind === 'socket' ? appVersion : undefined);

const stepMessage = (step, steps) =>
    `${step % 2 === 0 ? `Reading part ${step}` : 'Slow task'} (${step}/${steps})`;

for (const kind of Object.keys(kinds)) {
    test(`${kind}: each of the five versions comes back, the SDK goes on`, async () => {
        for (const version of versions) {
            const { client, watched } = await connect(kind, version);
            assert.equal(watched.answeredVersion, version);
            assert.deepEqual(await client.ping(), {});
            await client.close();
        }
    });

    test(`${kind}: an older or newer version gets 2025-11-25, the SDK goes on`, async () => {
        for (const version of ['2023-01-01', '2099-12-31']) {
            const { client, watched } = await connect(kind, version);
            assert.equal(watched.answeredVersion, '2025-11-25', version);
            const { tools } = await client.listTools();
            assert.equal(tools.length, 8);
            await client.close();
        }
    });

    test(`${kind}: quorvel.described holds one group of five that the SDK's schemas take`, async () => {
        const text = fs.readFileSync(path.join(home, 'quorvel.described'), 'utf8');
        const described = JSON.parse(text);
        assert.equal(JSON.stringify(described), text); // compact, so parts compare as text
        assert.deepEqual(Object.keys(described), ['format', 'sessions']);
        assert.equal(described.format, 1);
        assert.equal(described.sessions.length, 1);
        const [group] = described.sessions;
        assert.deepEqual(group.protocols, versions);
        assert.equal(group.hello.protocolVersion, undefined);
        for (const version of group.protocols)
            InitializeResultSchema.parse({ ...group.hello, protocolVersion: version });
        ListToolsResultSchema.parse(group.tools);

        const { client, watched } = await connect(kind);
        await client.listTools();
        const listed = watched.received.findLast((message) => message.result?.tools);
        const line = watched.inner.rawLines.find((raw) => raw.startsWith(`{"jsonrpc":"2.0","id":${listed.id},`));
        assert.equal(line, `{"jsonrpc":"2.0","id":${listed.id},"result":${JSON.stringify(group.tools)}}`);
        // The live hello is the described one with the tool's version.
        const live = { ...client.getServerVersion() };
        if (toolVersion(kind))
            assert.equal(live.version, toolVersion(kind));
        assert.deepEqual({ ...group.hello.serverInfo, version: live.version }, live);
        assert.equal(client.getInstructions(), group.hello.instructions);
        assert.deepEqual(client.getServerCapabilities(), group.hello.capabilities);
        await client.close();
    });

    test(`${kind}: each kind of tool answers as the protocol says`, async () => {
        const { client } = await connect(kind);
        const { tools } = await client.listTools();
        assert.deepEqual(tools.map((tool) => tool.name),
            ['echo', 'list', 'refuse', 'break', 'spend', 'slow_task', 'task_step', 'host_log']);
        const spend = tools.find((tool) => tool.name === 'spend');
        assert.deepEqual(spend._meta, { 'app.quorvel/spends': 'ai' });
        assert.match(spend.description, /^Spends the AI and asks the sources\. Asks the sources .* Spends the AI of the user/);
        assert.deepEqual(spend.annotations, {
            title: 'Spend', readOnlyHint: false, destructiveHint: true, idempotentHint: false, openWorldHint: true,
        });
        assert.equal(tools.filter((tool) => tool._meta).length, 1);

        const given = { text: 'é ✓ "quoted"', list: [1, 2], nested: { b: 1, a: 2 } };
        const echoed = await client.callTool({ name: 'echo', arguments: given });
        assert.deepEqual(echoed.structuredContent, given);
        assert.equal(echoed.content.length, 1);
        assert.equal(echoed.content[0].text, JSON.stringify(echoed.structuredContent));
        assert.equal(echoed.isError, undefined);

        const listed = await client.callTool({ name: 'list', arguments: {} });
        assert.deepEqual(listed.content, [{ type: 'text', text: '["one",2,null]' }]);
        assert.equal(listed.structuredContent, undefined);

        const refused = await client.callTool({ name: 'refuse', arguments: {} });
        assert.equal(refused.isError, true);
        assert.equal(refused.structuredContent, undefined);
        const error = JSON.parse(refused.content[0].text);
        assert.deepEqual(Object.keys(error), ['error']);
        assert.equal(Object.keys(error.error)[0], 'kind');
        assert.deepEqual(error.error, { kind: 'not_found', message: 'Nothing is called that.', hint: 'List the things first.' });

        await assert.rejects(client.callTool({ name: 'break', arguments: {} }),
            (failure) => failure instanceof McpError && failure.code === -32603 && /broken outside the action/.test(failure.message));
        assert.deepEqual(await client.ping(), {});
        await client.close();
    });

    test(`${kind}: progress of 10 steps: 1 to 10, worded, no total, before the answer`, async () => {
        const { client, watched } = await connect(kind);
        const label = `steps ${kind}`;
        const seen = [];
        const call = client.callTool({ name: 'slow_task', arguments: { label, everyMs: 0 } }, undefined,
            { onprogress: (progress) => seen.push(progress) });
        const progressSoFar = () => watched.received.filter((message) => message.method === 'notifications/progress');
        // Each step handed out 300 ms after the notice of the one before: the 250 ms pass
        // lets every one through, however slowly the notices travel.
        for (let step = 1; step <= 10; step += 1) {
            await client.callTool({ name: 'task_step', arguments: { label } });
            await waitFor(`the notice of step ${step}`, () => progressSoFar().length === step);
            if (step < 10)
                await sleep(300);
        }
        const result = await call;
        assert.deepEqual(result.structuredContent, { label, state: 'done', done: 10 });
        const answer = watched.received.find((message) => message.result?.structuredContent?.label === label);
        // The SDK's token is the request's id; the notices carry it as given.
        const notices = watched.progressOf(answer.id);
        assert.equal(notices.length, 10);
        assert.deepEqual(notices.map((notice) => Object.keys(notice)), notices.map(() => ['progressToken', 'progress', 'message']));
        assert.deepEqual(notices.map((notice) => notice.progress), [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
        assert.deepEqual(notices.map((notice) => notice.message), Array.from({ length: 10 }, (_, i) => stepMessage(i + 1, 10)));
        assert.equal(notices[2].message, 'Slow task (3/10)');
        // Every notice came before the answer. The SDK's own listener saw them in order,
        // less the last when it came in the same read as the answer: the SDK runs
        // notification handlers a microtask late, after the answer dropped the token.
        const after = watched.received.slice(watched.received.indexOf(answer));
        assert.ok(after.every((message) => message.method !== 'notifications/progress'));
        assert.deepEqual(seen.map((progress) => progress.progress), notices.slice(0, seen.length).map((notice) => notice.progress));
        assert.ok(seen.length >= 9, `the SDK saw ${seen.length} of 10`);
        await client.close();
    });

    test(`${kind}: quick steps pass at most one notice per 250 ms, the last always, the token as given`, async () => {
        const { client, watched } = await connect(kind);
        const token = `tök ${kind}`;
        const started = performance.now();
        const result = await client.callTool({
            name: 'slow_task',
            arguments: { label: `quick ${kind}`, steps: 10, everyMs: 30 },
            _meta: { progressToken: token },
        });
        const took = performance.now() - started;
        assert.equal(result.structuredContent.done, 10);
        const notices = watched.progressOf(token);
        assert.ok(notices.length >= 2, JSON.stringify(notices));
        assert.ok(notices.length <= Math.floor(took / 250) + 2, `${notices.length} notices in ${took} ms`);
        assert.deepEqual(notices.map((notice) => notice.progress), notices.map((_, i) => i + 1));
        assert.equal(notices[0].message, 'Slow task (1/10)');
        assert.equal(notices.at(-1).message, 'Reading part 10 (10/10)');
        assert.ok(notices.every((notice) => !('total' in notice)));
        await client.close();
    });

    test(`${kind}: without a token no progress is sent`, async () => {
        const { client, watched } = await connect(kind);
        const result = await client.callTool({ name: 'slow_task', arguments: { label: `silent ${kind}`, steps: 3, everyMs: 300 } });
        assert.equal(result.structuredContent.done, 3);
        assert.deepEqual(watched.received.filter((message) => message.method === 'notifications/progress'), []);
        await client.close();
    });

    test(`${kind}: an aborted call fires the action's cancel, gets no answer, its task runs on`, async () => {
        const { client, watched } = await connect(kind);
        const label = `abort ${kind}`;
        const controller = new AbortController();
        let token;
        const call = client.callTool({ name: 'slow_task', arguments: { label, steps: 20, everyMs: 100 } }, undefined, {
            signal: controller.signal,
            onprogress: () => controller.abort('enough'),
        });
        await assert.rejects(call);
        token = watched.received.find((message) => message.method === 'notifications/progress').params.progressToken;
        const log = await waitFor('the cancel', async () => {
            const seen = await hostLog(client);
            return seen.cancels.some((cancel) => cancel.label === label) && seen;
        });
        assert.deepEqual(log.cancels.filter((cancel) => cancel.label === label), [{ label, by: 'client' }]);
        assert.deepEqual(await client.ping(), {});
        assert.equal(watched.received.filter((message) => message.id === token).length, 0);
        const ended = await waitFor('the task to end', async () =>
            (await hostLog(client)).ended.find((task) => task.label === label));
        assert.deepEqual(ended, { label, state: 'done', done: 20 });
        await client.close();
    });

    test(`${kind}: killing the peer ends the session and its call; the task runs on`, async () => {
        const first = await connect(kind);
        const label = `kill ${kind}`;
        let progressed;
        const progressedOnce = new Promise((resolve) => { progressed = resolve; });
        const call = first.client.callTool({ name: 'slow_task', arguments: { label, steps: 20, everyMs: 100 } },
            undefined, { onprogress: () => progressed() });
        call.catch(() => {});
        await progressedOnce;
        // The earlier tests' sessions end as their peers go.
        const { client } = await connect(kind);
        await waitFor('the earlier sessions to end', async () => (await hostLog(client)).connections === 2);
        first.watched.inner.kill();
        await assert.rejects(call);
        const log = await waitFor('the session to end', async () => {
            const seen = await hostLog(client);
            return seen.connections === 1 && seen.cancels.some((cancel) => cancel.label === label) && seen;
        });
        assert.deepEqual(log.cancels.filter((cancel) => cancel.label === label), [{ label, by: 'session' }]);
        assert.ok(log.active.includes(label) || log.ended.some((task) => task.label === label), JSON.stringify(log));
        const ended = await waitFor('the task to end', async () =>
            (await hostLog(client)).ended.find((task) => task.label === label));
        assert.deepEqual(ended, { label, state: 'done', done: 20 });
        await client.close();
    });
}
