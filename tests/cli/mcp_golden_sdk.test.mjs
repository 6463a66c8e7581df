// The app's quorvel.described against the SDK's schemas and its live tools; then the
// golden rows of the agent actions that change nothing (reads, and refused changes),
// answered by the real Quorvel, headless, through `quorvel mcp` for the official SDK's
// client, over the seeds of the in-process golden runner: each answer or error as the
// rows hold it (the in-process answers), and the rows' database checks still true after.
//
// The app runs on the runner's day, 2026-03-02 09:30 UTC, its clock set by libfaketime.
//
//   QUORVEL_TOOL=… QUORVEL_FIXTURES=… QUORVEL_SETTINGS_DEFAULTS=… QUORVEL_FAKETIME=… \
//     node --test mcp_golden_sdk.test.mjs
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport, getDefaultEnvironment } from '@modelcontextprotocol/sdk/client/stdio.js';
import { InitializeResultSchema, ListToolsResultSchema } from '@modelcontextprotocol/sdk/types.js';
import { parseOrdered, matches, show } from './ordered_json.mjs';

const tool = process.env.QUORVEL_TOOL;
const fixtures = process.env.QUORVEL_FIXTURES;
// The runner's manual clock, for the app and the tool alike; the timers' clock runs on.
const runnersDay = {
    LD_PRELOAD: process.env.QUORVEL_FAKETIME,
    FAKETIME: '@2026-03-02 09:30:00',
    FAKETIME_DONT_FAKE_MONOTONIC: '1',
    TZ: 'UTC',
};
const databaseName = 'quorvel_app_db.sqlite';
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-mcp-golden-'));
after(() => fs.rmSync(scratch, { recursive: true, force: true }));
// The daily scan job goes to a folder of units here, so the scheduler takes it on any
// machine: one it refused would turn the scan after quitting off in the settings read.
const units = path.join(scratch, 'units');

const catalogue = new Map(JSON.parse(fs.readFileSync(path.join(fixtures, 'catalogue.json'), 'utf8'))
    .map((entry) => [entry.name, entry]));

// What a row needs beyond a seeded database and its settings: outside services, steps
// before the call, tasks; such rows stay with the in-process runner.
// The runner tells its registry a secret of its own to mask; the app knows only its own.
const runnersSecret = 'sk-live-secret-77';
const needsMore = ['setup', 'before', 'ai', 'aiProgram', 'store', 'modules', 'nodeModules', 'starterMarkets',
    'listingSaves', 'storeRequests', 'storeRequestsFirst', 'unset', 'tasks'];

// The seeds of the in-process runner's stages, in the order they are run over the empty file.
const stageSeeds = {
    'stage1.jsonl': ['stage1_seed.sql'],
    'stage1_add.jsonl': ['stage1_seed.sql'],
    'stage2_sources.jsonl': ['stage1_seed.sql'],
    'stage2_charts.jsonl': ['stage1_seed.sql'],
    'stage3_find.jsonl': ['stage1_seed.sql'],
    'stage3_ai.jsonl': ['stage1_seed.sql'],
    'stage3_listing.jsonl': ['stage1_seed.sql'],
    'stage2_store.jsonl': ['stage1_seed.sql', 'stage2_seed.sql'],
    'stage2_keywords.jsonl': ['stage2_keywords_seed.sql'],
};

function readTable(name) {
    return fs.readFileSync(path.join(fixtures, name), 'utf8').split('\n')
        .map((line) => line.trim())
        .filter((line) => line && !line.startsWith('//'))
        .map((line) => ({ plain: JSON.parse(line), ordered: parseOrdered(line) }));
}

// Rows that change nothing: a read, or a change that the row says is refused, with no
// change event; grouped by the database and settings they start from.
function groupsOfRows() {
    const groups = new Map();
    for (const [table, seeds] of Object.entries(stageSeeds)) {
        for (const row of readTable(table)) {
            const golden = row.plain;
            const entry = catalogue.get(golden.call);
            if (!entry || needsMore.some((key) => key in golden) || (golden.events ?? []).length > 0)
                continue;
            if (JSON.stringify(golden.args ?? {}).includes(runnersSecret))
                continue;
            if (entry.effect !== 'reads' && !('error' in golden))
                continue;
            const allSeeds = golden.seedFile ? [...seeds, golden.seedFile] : seeds;
            const key = JSON.stringify([allSeeds, golden.settings ?? null]);
            if (!groups.has(key))
                groups.set(key, { seeds: allSeeds, settings: golden.settings ?? null, rows: [] });
            groups.get(key).rows.push({ table, ...row });
        }
    }
    return [...groups.values()];
}

function python(script, ...args) {
    return execFileSync('python3', ['-c', script, ...args], { encoding: 'utf8' });
}

function runSeed(database, seed) {
    python('import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n' +
        'c.executescript(open(sys.argv[2], encoding="utf-8").read())\nc.commit()\n', database, path.join(fixtures, seed));
}

function sqlRows(database, sql) {
    return python('import json, sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\nc.row_factory = sqlite3.Row\n' +
        'print(json.dumps([dict(r) for r in c.execute(sys.argv[2])], ensure_ascii=False))\n', database, sql);
}

// The app that a `quorvel mcp` started, detached: found by its home.
function appsOf(home) {
    const found = [];
    for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
        try {
            const environ = fs.readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0');
            if (path.basename(fs.readlinkSync(`/proc/${pid}/exe`)) === 'Quorvel' &&
                environ.includes(`QUORVEL_HOME=${home}`))
                found.push(Number(pid));
        } catch { /* another user's process, or one that ended */ }
    }
    return found;
}

async function stopApp(home) {
    for (const pid of appsOf(home))
        process.kill(pid, 'SIGTERM');
    for (let waited = 0; appsOf(home).length > 0; waited += 50) {
        assert.ok(waited < 30000, 'the app did not end');
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
}

async function connect(home) {
    const transport = new StdioClientTransport({
        command: tool,
        args: ['mcp'],
        env: {
            ...getDefaultEnvironment(),
            ...runnersDay,
            QUORVEL_HOME: home,
            QUORVEL_SYSTEMD_USER_DIR: units,
            QT_QPA_PLATFORM: 'offscreen',
        },
        stderr: 'pipe',
    });
    const client = new Client({ name: 'golden-sdk-test', version: '1.0.0' });
    await client.connect(transport);
    return { client, transport };
}

// A row's settings are put over the default settings file, as JSON merge patches go.
function mergePatch(target, patch) {
    if (patch === null || typeof patch !== 'object' || Array.isArray(patch))
        return patch;
    const merged = target !== null && typeof target === 'object' && !Array.isArray(target) ? { ...target } : {};
    for (const [key, value] of Object.entries(patch)) {
        if (value === null)
            delete merged[key];
        else
            merged[key] = mergePatch(merged[key], value);
    }
    return merged;
}

function settingsWith(keys) {
    const defaults = JSON.parse(execFileSync(process.env.QUORVEL_SETTINGS_DEFAULTS, { encoding: 'utf8' }));
    return mergePatch(defaults, keys);
}

function freshHome(name) {
    const home = path.join(scratch, name);
    fs.mkdirSync(home, { mode: 0o700 });
    return home;
}

// The file with the app's tables and nothing else, as the app makes it; on the way, the
// app's own quorvel.described against the SDK's schemas and the live answers.
let emptyDatabase;
async function makeEmptyDatabase() {
    const home = freshHome('empty');
    const rawLines = [];
    let client;
    try {
        let transport;
        ({ client, transport } = await connect(home));
        let pending = '';
        transport._process.stdout.on('data', (chunk) => {
            pending += chunk.toString('utf8');
            for (let end; (end = pending.indexOf('\n')) >= 0; pending = pending.slice(end + 1))
                rawLines.push(pending.slice(0, end));
        });
        const listed = await client.callTool({ name: 'apps_list', arguments: {} });
        assert.notEqual(listed.isError, true, JSON.stringify(listed));
        await client.listTools();
    } finally {
        await client?.close();
        await stopApp(home);
    }
    emptyDatabase = path.join(home, databaseName);
    assert.ok(fs.existsSync(emptyDatabase));
    return { described: fs.readFileSync(path.join(home, 'quorvel.described'), 'utf8'), rawLines, client };
}

test("the app's quorvel.described: one group of five the SDK's schemas take, its tools as listed", async () => {
    const { described: text, rawLines, client } = await makeEmptyDatabase();
    const described = JSON.parse(text);
    assert.equal(JSON.stringify(described), text); // compact, so parts compare as text
    assert.equal(described.format, 1);
    assert.equal(described.sessions.length, 1);
    const [group] = described.sessions;
    assert.deepEqual(group.protocols, ['2025-11-25', '2025-06-18', '2025-03-26', '2024-11-05', '2024-10-07']);
    for (const version of group.protocols)
        InitializeResultSchema.parse({ ...group.hello, protocolVersion: version });
    ListToolsResultSchema.parse(group.tools);
    assert.deepEqual(group.tools.tools.map((item) => item.name), [...catalogue.keys()]);
    const toolsText = JSON.stringify(group.tools);
    assert.ok(rawLines.some((line) => /^\{"jsonrpc":"2.0","id":\d+,"result":/.test(line) &&
        line.endsWith(`"result":${toolsText}}`)), 'no tools/list answer equal to the description');
    assert.deepEqual({ ...group.hello.serverInfo, version: client.getServerVersion().version }, client.getServerVersion());
    assert.equal(client.getInstructions(), group.hello.instructions);
});

// The tool result as the in-process runner saw the action's outcome: the answer, or the
// error object.
function outcomeOf(result) {
    assert.equal(result.content.length, 1);
    assert.equal(result.content[0].type, 'text');
    const text = parseOrdered(result.content[0].text);
    if (result.isError) {
        assert.ok(text instanceof Map && text.size === 1 && text.has('error'), result.content[0].text);
        return { error: text.get('error') };
    }
    return { answer: text };
}

const groups = groupsOfRows();

test('the rows that change nothing are found', () => {
    const count = groups.reduce((sum, group) => sum + group.rows.length, 0);
    assert.ok(count >= 200, `${count} rows`);
});

for (const [index, group] of groups.entries()) {
    test(`${group.seeds.join(' + ')}${group.settings ? ' with settings' : ''}: ${group.rows.length} rows`, async (t) => {
        assert.ok(emptyDatabase, 'the empty file was not made');
        const home = freshHome(`group-${index}`);
        const database = path.join(home, databaseName);
        fs.copyFileSync(emptyDatabase, database);
        for (const seed of group.seeds)
            runSeed(database, seed);
        if (group.settings)
            fs.writeFileSync(path.join(home, 'settings.json'), JSON.stringify(settingsWith(group.settings)));
        let client;
        try {
            ({ client } = await connect(home));
            for (const row of group.rows) {
                await t.test(row.plain.name ?? row.plain.call, async () => {
                    const args = row.ordered.get('args') ?? new Map();
                    const result = await client.callTool({ name: row.plain.call, arguments: JSON.parse(show(args)) });
                    const outcome = outcomeOf(result);
                    if (row.ordered.has('answer')) {
                        assert.ok('answer' in outcome, show(outcome.error));
                        assert.ok(matches(row.ordered.get('answer'), outcome.answer), show(outcome.answer));
                    }
                    if (row.ordered.has('error')) {
                        assert.ok('error' in outcome, show(outcome.answer));
                        assert.ok(matches(row.ordered.get('error'), outcome.error), show(outcome.error));
                    }
                });
            }
        } finally {
            await client?.close();
            await stopApp(home);
        }
        // Nothing changed: each row's reads of the file still hold after all the calls.
        for (const row of group.rows)
            for (const check of row.ordered.get('rows') ?? [])
                assert.ok(matches(check.get('expect'), parseOrdered(sqlRows(database, check.get('sql')))),
                    `${row.plain.name}: ${check.get('sql')}`);
        assert.equal(sqlRows(database, 'PRAGMA integrity_check').trim(), '[{"integrity_check": "ok"}]');
    });
}
