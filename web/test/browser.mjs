// What the browser tests share: Debian's Chromium through puppeteer-core, their checks and small helpers.

import { createServer } from "node:net";
import puppeteer from "puppeteer-core";

/// Options --key value of the given names; the ones in `needed` must be there.
export function parseArguments(argv, defaults, needed) {
  const options = { ...defaults };
  const known = new Set([...Object.keys(defaults), ...needed]);
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, "");
    if (!known.has(key) || i + 1 >= argv.length) throw new Error(`unknown or incomplete option: ${argv[i]}`);
    options[key] = argv[i + 1];
  }
  for (const key of needed) {
    if (!options[key]) throw new Error(`--${key} is needed`);
  }
  return options;
}

/// The checks of one test program: each prints a line; finish() exits 1 when any failed.
export class Checks {
  constructor(name) {
    this.name = name;
    this.failures = [];
  }

  check(condition, what) {
    console.log(`${condition ? "ok  " : "FAIL"} ${what}`);
    if (!condition) this.failures.push(what);
    return condition;
  }

  finish() {
    if (this.failures.length) {
      console.log(`${this.name}: ${this.failures.length} check(s) failed`);
      process.exit(1);
    }
    console.log(`${this.name}: every check holds`);
  }
}

// Chromium on this closed network: no background traffic, a fresh profile; --no-sandbox only as root.
export function chromiumArguments() {
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return args;
}

export function launch(chromium, profile) {
  return puppeteer.launch({
    executablePath: chromium,
    headless: false, // the flag is in the arguments, as Debian's Chromium expects it
    args: chromiumArguments(),
    userDataDir: profile,
    protocolTimeout: 240000,
  });
}

/// A loopback port that nobody listens on (just bound and let go).
export function closedPort() {
  return new Promise((resolve) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/// Waits until probe() gives something truthy (polled every `every` ms); that value, or undefined after
/// timeoutMs.
export async function waitFor(probe, timeoutMs, every = 250) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value || Date.now() >= end) return value || undefined;
    await sleep(every);
  }
}
