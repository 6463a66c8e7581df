// The entries Quorvel writes into agents' files, used as the agents use them: the
// official SDK's client starts the command and arguments of each JSON entry and lists
// the 52 tools of the real Quorvel; the MCP Inspector's --cli runs the Codex line.
//
//   node agent_entry_sdk_test.mjs BIN_FOLDER AGENT_ENTRY SOURCE_ROOT
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport, getDefaultEnvironment } from '@modelcontextprotocol/sdk/client/stdio.js';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [binFolder, agentEntry, sourceRoot] = process.argv.slice(2);
const tool = path.join(binFolder, 'quorvel');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-agent-entry-'));
const home = path.join(scratch, 'home');
const support = path.join(scratch, 'support');
fs.mkdirSync(home, { mode: 0o700 });
fs.mkdirSync(support, { mode: 0o700 });
const env = { ...getDefaultEnvironment(), HOME: home, QUORVEL_HOME: support, QT_QPA_PLATFORM: 'offscreen' };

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

function writeEntry(kind) {
    const out = execFileSync(agentEntry, [kind, tool], { env, encoding: 'utf8' });
    assert.equal(out, 'connected\n');
}

async function listThrough(command, args) {
    const transport = new StdioClientTransport({ command, args, env, stderr: 'pipe' });
    const client = new Client({ name: 'agent-entry-test', version: '1.0.0' });
    await client.connect(transport);
    const { tools } = await client.listTools();
    await client.close();
    return tools;
}

function stopApp() {
    for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
        try {
            const environ = fs.readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0');
            if (path.basename(fs.readlinkSync(`/proc/${pid}/exe`)) === 'Quorvel' &&
                environ.includes(`QUORVEL_HOME=${support}`))
                process.kill(Number(pid), 'SIGTERM');
        } catch { /* another user's process or one that ended */ }
    }
}

const files = {
    cursor: ['.cursor/mcp.json', 'mcpServers'],
    claudeDesktop: ['.config/Claude/claude_desktop_config.json', 'mcpServers'],
    windsurf: ['.codeium/windsurf/mcp_config.json', 'mcpServers'],
    gemini: ['.gemini/settings.json', 'mcpServers'],
    claudeCode: ['.claude.json', 'mcpServers'],
};

try {
    for (const [kind, [file, key]] of Object.entries(files)) {
        await check(`${kind}: the written entry starts the server of the 52 tools`, async () => {
            writeEntry(kind);
            const entry = JSON.parse(fs.readFileSync(path.join(home, file), 'utf8'))[key].quorvel;
            const tools = await listThrough(entry.command, entry.args);
            assert.equal(tools.length, 52);
        });
    }
    await check('openCode: its command list starts the server', async () => {
        writeEntry('openCode');
        const entry = JSON.parse(fs.readFileSync(path.join(home, '.config/opencode/opencode.json'), 'utf8')).mcp.quorvel;
        assert.equal(entry.type, 'local');
        assert.equal(entry.enabled, true);
        const tools = await listThrough(entry.command[0], entry.command.slice(1));
        assert.equal(tools.length, 52);
    });
    await check('codex: the Inspector runs the command of the TOML section', async () => {
        writeEntry('codex');
        const text = fs.readFileSync(path.join(home, '.codex/config.toml'), 'utf8');
        const command = JSON.parse(text.match(/^command = (.*)$/m)[1]);
        assert.match(text, /^args = \["mcp"\]$/m);
        const inspector = path.join(sourceRoot, 'tests/node_modules/.bin/mcp-inspector');
        const listed = JSON.parse(execFileSync(inspector, ['--cli', '-e', `QUORVEL_HOME=${support}`, command, 'mcp',
            '--method', 'tools/list'], { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }));
        assert.equal(listed.tools.length, 52);
    });
} finally {
    stopApp();
    fs.rmSync(scratch, { recursive: true, force: true });
}
process.exit(failures ? 1 : 0);
