// Starts the ai_standin program with a scenario and runs ai_ask, for the SDK scripts.
// QUORVEL_AI_STANDIN and QUORVEL_AI_ASK name the two programs (CTest sets them).
import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, writeFileSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

export const testKey = 'sk-sdk-Qv71Hs';

export async function startStandIn(scenario) {
  const folder = mkdtempSync(join(tmpdir(), 'standin-'));
  writeFileSync(join(folder, 'scenario.json'), JSON.stringify(scenario));
  const logPath = join(folder, 'log.jsonl');
  const child = spawn(process.env.QUORVEL_AI_STANDIN,
                      [join(folder, 'scenario.json'), '--log', logPath], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`ai_standin ended with ${code}`)));
    createInterface({ input: child.stdout }).once('line', (line) => resolve(Number(line.trim())));
  });
  child.removeAllListeners('exit');
  const log = () => existsSync(logPath)
    ? readFileSync(logPath, 'utf8').split('\n').filter((line) => line.trim()).map((line) => JSON.parse(line))
    : [];
  return {
    address: (path = '') => `http://127.0.0.1:${port}${path}`,
    requests: () => log().filter((line) => 'n' in line),
    stop: () => { child.kill(); rmSync(folder, { recursive: true, force: true }); },
  };
}

// ai_ask for one connection (as the settings store it) with the test key stored for it.
export function askOurs(connection, operation, options = []) {
  const folder = mkdtempSync(join(tmpdir(), 'ask-'));
  writeFileSync(join(folder, 'connection.json'),
                JSON.stringify({ context: 16384, keySavedAt: '2026-01-01T00:00:00.000', ...connection }));
  writeFileSync(join(folder, 'secrets.json'), JSON.stringify({ [`ai/${connection.id}`]: testKey }));
  return new Promise((resolve, reject) => {
    execFile(process.env.QUORVEL_AI_ASK,
             ['--secrets', join(folder, 'secrets.json'), ...options, join(folder, 'connection.json'), connection.id,
              operation],
             (error, stdout) => {
               rmSync(folder, { recursive: true, force: true });
               try { resolve(JSON.parse(stdout)); } catch { reject(error ?? new Error(stdout)); }
             });
  });
}

// The fields of both bodies the client's Part names, side by side.
export function fieldsOf(body, fields) {
  return Object.fromEntries(fields.filter((field) => field in body).map((field) => [field, body[field]]));
}

// Reads a server-sent event stream from a fetch answer with eventsource-parser.
export async function readEvents(response) {
  const { createParser } = await import('eventsource-parser');
  const events = [];
  const parser = createParser({ onEvent: (event) => events.push(event) });
  const decoder = new TextDecoder();
  for await (const chunk of response.body) parser.feed(decoder.decode(chunk, { stream: true }));
  return events;
}
