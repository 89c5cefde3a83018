// The installed game in Debian's Chromium, emulating a phone: the page is installable (manifest, icons,
// service worker), after one visit it starts and plays with the network gone (DevTools' offline mode),
// nothing made offline is lost (the settings and a shared screenshot come back from IndexedDB after a
// reload; the best of a game played offline reaches the server once the network is back), and a new
// version replaces the cache whole (a server half-way through an update changes nothing).
//
//   node offline-test.mjs --url http://127.0.0.1:PORT/ --www DIR --server-log FILE --captures DIR
//                         [--chromium /usr/bin/chromium]
// DIR is the folder the server serves (a copy of build-web/www): the test writes a second version into it.

import { createHash } from "node:crypto";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { KnownDevices } from "puppeteer-core";
import { writeServiceWorker } from "../make-service-worker.mjs";
import { Checks, launch, parseArguments, sleep, waitFor } from "./browser.mjs";

const checks = new Checks("offline test");
const check = checks.check.bind(checks);
const here = dirname(fileURLToPath(import.meta.url));
const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

// ---- the page's program -------------------------------------------------------------------------------

/// The settings store of the page's data folder, key -> value.
async function settings(page) {
  const text = await page.evaluate(() => {
    try {
      return Module.FS.readFile("/data/settings.dat", { encoding: "utf8" });
    } catch {
      return "";
    }
  });
  const values = {};
  let rest = text.slice(text.indexOf("\n") + 1);
  for (;;) {
    const head = /^(i|s) (\d+) /.exec(rest);
    if (!head) break;
    rest = rest.slice(head[0].length);
    const key = rest.slice(0, Number(head[2]));
    rest = rest.slice(key.length + 1);
    if (head[1] === "i") {
      const [number] = /^-?\d+/.exec(rest);
      values[key] = Number(number);
      rest = rest.slice(number.length + 1);
    } else {
      const [length] = /^\d+/.exec(rest);
      values[key] = rest.slice(length.length + 1, length.length + 1 + Number(length));
      rest = rest.slice(length.length + 1 + Number(length) + 1);
    }
  }
  return values;
}

function filesIn(page, folder) {
  return page.evaluate((path) => {
    try {
      return Module.FS.readdir(path).filter((name) => name !== "." && name !== "..");
    } catch {
      return [];
    }
  }, folder);
}

/// Taps an element of the game's interface by name, where a player would (web/PageHooks.cpp).
async function tap(page, name, timeout = 30000) {
  const where = await page
    .waitForFunction((n) => window.Module?.ccall && Module.ccall("pv_find_element", "string", ["string"], [n]), { timeout, polling: 200 }, name)
    .then((handle) => handle.jsonValue())
    .catch(() => {
      throw new Error(`the game showed no "${name}" within ${timeout} ms`);
    });
  const [fx, fy] = where.split(" ").map(Number);
  const box = await page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  await page.touchscreen.tap(box.left + fx * box.width, box.top + fy * box.height);
}

/// The place of an element of the game's interface, or "" while it is not shown.
const findElement = (page, name) =>
  page.evaluate((n) => (window.Module?.ccall ? Module.ccall("pv_find_element", "string", ["string"], [n]) : ""), name);

/// Taps an element until done() holds (a screen that is still coming up lets the first taps through).
async function tapUntil(page, name, done, what, tries = 10) {
  for (let i = 0; i < tries; ++i) {
    await tap(page, name);
    if (await waitFor(done, 2000)) return;
  }
  throw new Error(`tapping "${name}" did not ${what}`);
}

const consoleLines = [];

async function openGame(page, url) {
  await page.goto(url);
  await page.waitForFunction("window.pvFirstFrameMs !== undefined", { timeout: 120000 }).catch((error) => {
    throw new Error(`no first frame at ${url}; the page said:\n  ${consoleLines.slice(-25).join("\n  ")}\n${error}`);
  });
}

// ---- the service worker --------------------------------------------------------------------------------

/// Names and digests of the files the served service worker keeps.
function servedFiles(www) {
  const worker = readFileSync(join(www, "sw.js"), "utf8");
  return JSON.parse(/const FILES = (\{[\s\S]*?\});/.exec(worker)[1]);
}

/// The game's version caches, each with the SHA-256 of every entry (computed in the page).
function cacheContents(page) {
  return page.evaluate(async () => {
    const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, "0")).join("");
    const out = {};
    for (const name of (await caches.keys()).filter((n) => n.startsWith("prismvolley-"))) {
      const cache = await caches.open(name);
      out[name] = {};
      for (const request of await cache.keys()) {
        const response = await cache.match(request);
        out[name][new URL(request.url).pathname.slice(1)] = hex(await crypto.subtle.digest("SHA-256", await response.arrayBuffer()));
      }
    }
    return out;
  });
}

/// The versions the worker noted for the open pages ("client -> version", for messages).
function pageNotes(page) {
  return page.evaluate(async () => {
    const notes = await caches.open("prismvolley:pages");
    const out = [];
    for (const request of await notes.keys()) out.push(`${request.url.split("pv-page/")[1]} -> ${(await (await notes.match(request)).json()).cache}`);
    return out.join(", ");
  });
}

function workerState(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return {
      controlled: Boolean(navigator.serviceWorker.controller),
      active: registration?.active?.state ?? null,
      waiting: Boolean(registration?.waiting),
      installing: Boolean(registration?.installing),
    };
  });
}

/// Every response of the page from now on: its address and whether the service worker answered it.
function recordResponses(page) {
  const seen = [];
  const listener = (response) => seen.push({ url: response.url(), worker: response.fromServiceWorker() });
  page.on("response", listener);
  return { seen, stop: () => page.off("response", listener) };
}

const logLength = (file) => readFileSync(file, "utf8").length;
/// The request lines the server logged since `from` (a length of its log).
const loggedSince = (file, from) => readFileSync(file, "utf8").slice(from).split("\n").filter((l) => l.startsWith("request "));

// ---- the phases ----------------------------------------------------------------------------------------

async function firstVisit(page, options, files) {
  await openGame(page, `${options.base}/index.html`);
  const cached = await waitFor(async () => {
    const state = await workerState(page);
    if (!state.controlled || state.active !== "activated") return false;
    const contents = await cacheContents(page);
    const names = Object.keys(contents);
    return names.length === 1 && Object.keys(files).every((f) => contents[names[0]][f] === files[f]) && contents;
  }, 60000);
  check(Boolean(cached), `one visit installs the service worker and caches the game's ${Object.keys(files).length} files, each with its build's digest`);

  const session = await page.createCDPSession();
  const { errors, data } = await session.send("Page.getAppManifest");
  const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
  await session.detach();
  const manifest = JSON.parse(data || "{}");
  const sizes = (manifest.icons || []).map((i) => `${i.sizes}${i.purpose === "maskable" ? " maskable" : ""}`);
  check(errors.length === 0 && installabilityErrors.length === 0 && manifest.display === "fullscreen" &&
    manifest.orientation === "portrait" && manifest.theme_color === "#05060f" &&
    ["192x192", "512x512", "512x512 maskable"].every((s) => sizes.includes(s)),
    `the page is installable (${installabilityErrors.map((e) => e.errorId).join(", ") || "no installability errors"}; icons ${sizes.join(", ")})`);
  for (const icon of manifest.icons || []) {
    const png = readFileSync(join(options.www, icon.src));
    const [w, h] = [png.readUInt32BE(16), png.readUInt32BE(20)];
    check(`${w}x${h}` === icon.sizes, `${icon.src} is ${w}x${h}`);
  }

  const account = await waitFor(async () => {
    const s = await settings(page);
    return s.r_lUserSeq && s.weekkey ? s : false;
  }, 30000);
  check(Boolean(account), `the lobby logged in and took the week from the server (user ${account?.r_lUserSeq}, week ${account?.weekkey})`);

  // The player switches the music off in the settings.
  await tapUntil(page, "Setting Button", () => findElement(page, "Music Toggle"), "open the settings");
  await tapUntil(page, "Music Toggle", async () => (await settings(page)).MusicStatus === 1, "turn the music off", 3);
  check(true, "the music switch in the settings turns the music off");
  await sleep(1000); // the copy to IndexedDB runs in the background
  return Number(account?.r_lUserSeq);
}

async function offlineGame(page, options) {
  await page.setOfflineMode(true);
  const from = logLength(options["server-log"]);
  const responses = recordResponses(page);
  await openGame(page, `${options.base}/index.html?continue=decline`);
  const s = await settings(page);
  check(s.MusicStatus === 1, `a reload keeps the settings: the music stays off (MusicStatus ${s.MusicStatus})`);
  check(await page.evaluate(() => navigator.onLine === false), "the phone is offline");
  await sleep(6000); // the lobby comes up and its first exchanges fail
  writeFileSync(join(options.captures, "offline-lobby.png"), await page.screenshot());

  await tapUntil(page, "Challenge Button", () => findElement(page, "Play Button"), "open the mode's start");
  await tapUntil(page, "Play Button", async () => !(await findElement(page, "Play Button")), "start the game", 3);
  const started = Date.now();
  const over = await waitFor(() => findElement(page, "Share"), 180000, 500); // the result screen
  if (!over) throw new Error("the offline game did not end within 3 minutes");
  console.log(`     the offline game ended after ${Math.round((Date.now() - started) / 1000)} s`);
  const best = (await settings(page))["Best : "];
  check(best > 0, `a game played offline to its end stores its best (${best})`);
  const sharedPictures = async () => (await filesIn(page, "/data/shared")).filter((f) => f.endsWith(".png"));
  await tapUntil(page, "Share", async () => (await sharedPictures()).length > 0, "share the result", 5);
  const shared = await sharedPictures();
  // The share shows the picture in a tab of its own, which hides the game's (and stops its frames): back.
  for (const other of await page.browser().pages()) if (other !== page) await other.close();
  await page.bringToFront();
  check(Boolean(shared?.length), `the result screen's share writes its screenshot (${shared})`);
  writeFileSync(join(options.captures, "offline-result.png"), await page.screenshot());
  responses.stop();

  const served = loggedSince(options["server-log"], from);
  const gameFiles = responses.seen.filter((r) => !r.url.startsWith("blob:") && !r.url.startsWith("data:"));
  check(served.length === 0 && gameFiles.length > 0 && gameFiles.every((r) => r.worker),
    `offline, every file came from the service worker and the server saw nothing (${gameFiles.length} responses, ${served.length} requests at the server)`);
  await sleep(1000); // the copy to IndexedDB
  return { best, shared: shared?.[0] };
}

async function backOnline(page, options, userSeq, best) {
  await page.setOfflineMode(false);
  const reached = async () => {
    const response = await fetch(`${options.base}/rankings/challenge/this-week?me=${userSeq}`);
    const html = await response.text();
    return new RegExp(`<tr class="me"[^>]*>.*?<td class="score">${best}</td>`).test(html);
  };
  // The game keeps the unsent best and sends it once the server answers again, whatever screen shows.
  const resent = await waitFor(reached, 30000, 500);
  check(resent, `online again, the offline best (${best}) reaches the server's rankings without a reload`);
}

async function afterReload(page, options, shared) {
  await openGame(page, `${options.base}/index.html`);
  const s = await settings(page);
  const files = await filesIn(page, "/data/shared");
  check(s.MusicStatus === 1 && files.includes(shared),
    `after another reload the music is still off and the shared screenshot is still there (${files.join(", ")})`);
}

async function update(page, options) {
  const template = join(here, "..", "service-worker.js");
  const v1Files = servedFiles(options.www);
  const names = Object.keys(v1Files);
  const v1 = Object.keys(await cacheContents(page))[0];
  const pageJs = join(options.www, "page.js");
  const v1PageJs = readFileSync(pageJs);
  const v2PageJs = Buffer.concat([v1PageJs, Buffer.from('\nwindow.pvTestBuild = "v2";\n')]);

  // Half-way through an update: the new worker is there, one of its files is still the old one.
  writeFileSync(pageJs, v2PageJs);
  const v2 = "prismvolley-" + writeServiceWorker(options.www, names, template);
  writeFileSync(pageJs, v1PageJs);
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update().catch(() => {}));
  await waitFor(async () => !(await workerState(page)).installing, 30000);
  const halfway = await workerState(page);
  const caches1 = await cacheContents(page);
  check(!halfway.waiting && JSON.stringify(Object.keys(caches1)) === JSON.stringify([v1]),
    `a half-deployed version is refused whole: no new worker waits, only ${v1} is kept`);

  // The whole new version: it installs beside the old one and takes over, but the open page keeps to the
  // files of the version it was opened with.
  const notes = await pageNotes(page);
  writeFileSync(pageJs, v2PageJs);
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update().catch(() => {}));
  const activated = await waitFor(async () => Object.keys(await cacheContents(page)).includes(v2) &&
    (await workerState(page)).active === "activated" && !(await workerState(page)).installing, 30000);
  const stillOld = await page.evaluate(async () => (await (await fetch("page.js")).text()).includes("pvTestBuild"));
  const both = Object.keys(await cacheContents(page)).sort();
  const kept = Boolean(activated) && !stillOld && (await page.evaluate(() => window.pvTestBuild)) === undefined &&
    JSON.stringify(both) === JSON.stringify([v1, v2].sort());
  check(kept, `the new version installs and takes over; the open page still gets its own version's files (caches ${both.join(" ")}` +
    (kept ? ")" : `; pages before ${notes}, now ${await pageNotes(page)})`));

  const responses = recordResponses(page);
  await openGame(page, `${options.base}/index.html`);
  const build = await page.evaluate(() => window.pvTestBuild);
  const only = await waitFor(async () => {
    const contents = await cacheContents(page);
    return JSON.stringify(Object.keys(contents)) === JSON.stringify([v2]) && contents;
  }, 15000);
  responses.stop();
  const v2Files = servedFiles(options.www);
  check(build === "v2" && Boolean(only) &&
    names.every((n) => only[v2][n] === v2Files[n] && v2Files[n] === sha256(readFileSync(join(options.www, n)))),
    `a page opened after the update runs the new version; ${v2} alone is kept, every file of it the new build's`);
  const game = responses.seen.filter((r) => names.some((n) => new URL(r.url).pathname === "/" + n));
  check(game.length > 0 && game.every((r) => r.worker), `the new version's files came from its cache (${game.length})`);
}

/// A phone with a notch and a home indicator: the game keeps to the safe area.
async function safeArea(page) {
  const session = await page.createCDPSession();
  const insets = { top: 48, topMax: 48, left: 0, leftMax: 0, bottom: 34, bottomMax: 34, right: 0, rightMax: 0 };
  const supported = await session.send("Emulation.setSafeAreaInsetsOverride", { insets }).then(() => true, () => false);
  if (!supported) {
    console.log("     (this Chromium cannot emulate safe-area insets; skipped)");
    await session.detach();
    return;
  }
  const drawn = () =>
    page.evaluate(() => {
      const canvas = document.getElementById("canvas");
      const r = canvas.getBoundingClientRect();
      const ratio = window.devicePixelRatio;
      return { top: r.top, bottom: r.bottom, height: window.innerHeight, pixels: canvas.height, follows: Math.abs(canvas.height - r.height * ratio) <= ratio };
    });
  const box = await waitFor(async () => {
    const b = await drawn();
    return b.follows && b.top > 0 && b;
  }, 5000) || (await drawn());
  await session.send("Emulation.setSafeAreaInsetsOverride", { insets: {} }).catch(() => {});
  await session.detach();
  check(Math.abs(box.top - insets.top) < 1 && Math.abs(box.height - insets.bottom - box.bottom) < 1 && box.follows,
    `the game keeps clear of the notch and the home indicator and draws at the new size (canvas ${box.top}..${box.bottom} of ${box.height}, ${box.pixels} pixels high)`);
}

async function main() {
  const options = parseArguments(process.argv.slice(2), { chromium: "/usr/bin/chromium" }, ["url", "www", "server-log", "captures"]);
  options.base = options.url.replace(/\/$/, "");
  mkdirSync(options.captures, { recursive: true });
  const files = servedFiles(options.www);
  const work = mkdtempSync(join(tmpdir(), "pv-offline-test-"));
  const browser = await launch(options.chromium, join(work, "profile"));
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    page.on("console", (message) => consoleLines.push(message.text()));
    await page.emulate(KnownDevices["Pixel 5"]);
    const userSeq = await firstVisit(page, options, files);
    const { best, shared } = await offlineGame(page, options);
    await backOnline(page, options, userSeq, best);
    await afterReload(page, options, shared);
    await update(page, options);
    await safeArea(page);
    check(errors.length === 0, `no script errors in the page${errors.length ? ": " + errors.join(" | ") : ""}`);
  } finally {
    await browser.close();
    rmSync(work, { recursive: true, force: true });
  }
  checks.finish();
}

main().catch((error) => {
  console.error(`offline test: ${error.stack || error}`);
  process.exit(1);
});
