// The real Quorvel, headless, as an MCP server for the official SDK's client, which
// spawns `quorvel mcp` over stdio; then the MCP Inspector's --cli mode against it.
//
//   node mcp_sdk_test.mjs BIN_FOLDER SOURCE_ROOT
// BIN_FOLDER holds quorvel and Quorvel. Prints one line a check; exit code 1 when one fails.
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport, getDefaultEnvironment } from '@modelcontextprotocol/sdk/client/stdio.js';
import { ListToolsResultSchema } from '@modelcontextprotocol/sdk/types.js';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [binFolder, sourceRoot] = process.argv.slice(2);
const tool = path.join(binFolder, 'quorvel');
const home = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-mcp-sdk-'));
fs.chmodSync(home, 0o700);
const env = { ...getDefaultEnvironment(), QUORVEL_HOME: home, QT_QPA_PLATFORM: 'offscreen' };
const catalogue = JSON.parse(fs.readFileSync(path.join(sourceRoot, 'tests/fixtures/actions/catalogue.json')));
const descriptions = JSON.parse(fs.readFileSync(path.join(sourceRoot, 'tests/fixtures/actions/descriptions.json')));
const instructions =
    'Quorvel tracks where apps rank in App Store, Google Play and RuStore search, per keyword and market. Start ' +
    'with apps_list: the other tools take an app by the name or id it gives. Places and numbers come from scans ' +
    'Quorvel keeps; scan_run searches the stores again, keywords_scan some keywords alone. The store_* tools read ' +
    'any app, search, chart or listing of a store as it is now, without tracking it. Long work \u2014 scans, ' +
    'charts, the AI \u2014 runs as tasks in Quorvel: the call waits up to 45 seconds and answers with the task; ' +
    'call tasks_wait to wait more, task_stop to stop it. A task goes on when the agent disconnects. Ask the user ' +
    'before a tool that removes or replaces data, and before running a tool that spends their AI (it says so) for ' +
    'many apps or markets.';

let failures = 0;
async function check(name, body) {
    try {
        await body();
        console.log(`ok - ${name}`);
    } catch (error) {
        failures += 1;
        console.log(`not ok - ${name}\n${error.stack}`);
    }
}

async function connect() {
    const transport = new StdioClientTransport({ command: tool, args: ['mcp'], env, stderr: 'pipe' });
    let stderr = '';
    transport.stderr?.on('data', (chunk) => { stderr += chunk; });
    const client = new Client({ name: 'quorvel-test', version: '1.0.0' });
    await client.connect(transport);
    return { client, transport, stderr: () => stderr };
}

// The app was started by the first `quorvel mcp`, detached: it is found by its home.
function stopApp() {
    for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
        try {
            const environ = fs.readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0');
            const exe = fs.readlinkSync(`/proc/${pid}/exe`);
            if (path.basename(exe) === 'Quorvel' && environ.includes(`QUORVEL_HOME=${home}`))
                process.kill(Number(pid), 'SIGTERM');
        } catch { /* another user's process or one that ended */ }
    }
}

function toolJson(result) {
    assert.equal(result.content.length, 1);
    assert.equal(result.content[0].type, 'text');
    return JSON.parse(result.content[0].text);
}

try {
    const { client, transport, stderr } = await connect();

    await check('identity, instructions and capabilities', async () => {
        const info = client.getServerVersion();
        assert.equal(info.name, 'quorvel');
        assert.equal(info.title, 'Quorvel');
        assert.match(info.version, /^\d+\.\d+\.\d+/);
        assert.equal(client.getInstructions(), instructions);
        assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: true } });
    });

    await check('the 52 tools follow the catalogue', async () => {
        const { tools } = await client.listTools();
        ListToolsResultSchema.parse({ tools });
        assert.equal(tools.length, 52);
        assert.deepEqual(tools.map((t) => t.name), catalogue.map((entry) => entry.name));
        assert.deepEqual(tools.map((t) => t.title), catalogue.map((entry) => entry.title));
        for (const [index, entry] of catalogue.entries()) {
            const t = tools[index];
            assert.equal(t.annotations.readOnlyHint, entry.effect === 'reads', entry.name);
            assert.equal(t.annotations.openWorldHint, entry.openWorld, entry.name);
            assert.equal(t.inputSchema.type, 'object', entry.name);
            const spends = Object.entries(t._meta ?? {}).some(([key, value]) => key.endsWith('/spends') && value === 'ai');
            assert.equal(spends, entry.spendsAi, entry.name);
            const description = descriptions[entry.name];
            if (typeof description === 'string')
                assert.ok(t.description.startsWith(description), entry.name);
        }
        assert.equal(tools.filter((t) => Object.keys(t._meta ?? {}).some((k) => k.endsWith('/spends'))).length, 5);
    });

    await check('apps_list answers one text item of its structured content', async () => {
        const result = await client.callTool({ name: 'apps_list', arguments: {} });
        assert.notEqual(result.isError, true);
        assert.equal(result.content[0].text, JSON.stringify(result.structuredContent));
        toolJson(result);
    });

    await check('folder_add, then apps_list shows the folder', async () => {
        const added = await client.callTool({ name: 'folder_add', arguments: { name: 'Sdk folder' } });
        assert.notEqual(added.isError, true, JSON.stringify(added));
        const listed = await client.callTool({ name: 'apps_list', arguments: {} });
        assert.ok(result_text(listed).includes('Sdk folder'));
    });

    await check('a refused call is an error result with the kind first', async () => {
        const result = await client.callTool({ name: 'app_remove', arguments: { app: 'No such app' } });
        assert.equal(result.isError, true);
        const body = toolJson(result);
        assert.equal(Object.keys(body.error)[0], 'kind');
        assert.equal(typeof body.error.message, 'string');
    });

    await check('closing the client ends the tool well, nothing on its error stream', async () => {
        const child = transport._process;
        const ended = new Promise((resolve) => child.once('exit', (code) => resolve(code)));
        await client.close();
        const code = await ended;
        assert.equal(code, 0);
        assert.equal(stderr(), '');
    });

    const inspector = path.join(sourceRoot, 'tests/node_modules/.bin/mcp-inspector');
    const inspect = (...args) => JSON.parse(execFileSync(
        inspector, ['--cli', '-e', `QUORVEL_HOME=${home}`, tool, 'mcp', ...args],
        { env: { ...process.env, QUORVEL_HOME: home }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }));

    await check('the Inspector lists the 52 tools', async () => {
        const listed = inspect('--method', 'tools/list');
        assert.deepEqual(listed.tools.map((t) => t.name), catalogue.map((entry) => entry.name));
    });

    await check('the Inspector adds a folder that apps_list then shows', async () => {
        const first = inspect('--method', 'tools/call', '--tool-name', 'apps_list');
        assert.ok(!first.content[0].text.includes('"Work"'));
        const added = inspect('--method', 'tools/call', '--tool-name', 'folder_add', '--tool-arg', 'name=Work');
        assert.notEqual(added.isError, true, JSON.stringify(added));
        const after = inspect('--method', 'tools/call', '--tool-name', 'apps_list');
        assert.ok(after.content[0].text.includes('"Work"'), after.content[0].text);
    });
} finally {
    stopApp();
    // The app may still be writing its files as it ends.
    for (let attempt = 0; attempt < 50; attempt += 1) {
        try {
            fs.rmSync(home, { recursive: true, force: true });
            break;
        } catch {
            await new Promise((resolve) => setTimeout(resolve, 100));
        }
    }
}

function result_text(result) {
    return result.content.map((item) => item.text ?? '').join('');
}

process.exit(failures === 0 ? 0 : 1);
