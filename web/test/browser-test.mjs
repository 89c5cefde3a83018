// The web build in a phone: headless Chromium (Debian's) emulating a Pixel 5 loads the game page, taps the
// lower half and drags across it, and checks that
//   - the game came up (first frame) and the touches reached it as finger events (its replay record),
//   - the bar followed the drag (its x in the game's report),
//   - the game's report is the one the native runner writes for the same seed, drawing size, touches and
//     frame times (the page records the game with --record; the native runner plays it with --replay).
// It also writes the page's capture of its last frame and the native capture of the same frame side by side.
//
// Before that, the HTTP client page (tests/web/HttpClientPage.cpp, served by a second account server from
// build-web/test-www) runs its exchanges through the browser's fetch, and the lobby (the page opened as a
// player opens it) logs in and asks for the rankings: the account server's log (--server-log) shows it.
//
//   node browser-test.mjs --url http://127.0.0.1:PORT/ --checks-url http://127.0.0.1:PORT2/
//                         --server-log FILE --game build/bin/prismvolley --out DIR
//                         [--chromium /usr/bin/chromium] [--seed N] [--seconds S (real ones after the drag)]
// Prints one line of figures (time to first frame) and exits 0 when every check holds.

import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { KnownDevices } from "puppeteer-core";
import { Checks, closedPort, launch as launchChromium, parseArguments as parseOptions } from "./browser.mjs";
import { readPng, sideBySide, writePng } from "./png.mjs";

function parseArguments(argv) {
  return parseOptions(argv, { chromium: "/usr/bin/chromium", seed: "7", seconds: "2" },
    ["url", "checks-url", "server-log", "game", "out"]);
}

const checks = new Checks("browser test");
const check = checks.check.bind(checks);

async function readPageFile(page, path, encoding) {
  return page.evaluate(
    (file, as) => {
      const data = Module.FS.readFile(file, as === "utf8" ? { encoding: "utf8" } : {});
      return as === "utf8" ? data : Array.from(data);
    },
    path,
    encoding,
  );
}

function launch(options, profile) {
  return launchChromium(options.chromium, profile);
}

/// The lines the HTTP client page printed, once it has finished.
async function runHttpClientChecks(options, profile) {
  const browser = await launch(options, profile);
  try {
    const page = await browser.newPage();
    const lines = [];
    page.on("console", (message) => lines.push(message.text()));
    await page.goto(`${options["checks-url"]}http-client.html?closed-port=${await closedPort()}`);
    await page.waitForFunction("window.pvHttpClientResult !== undefined", { timeout: 60000 });
    return lines.filter((line) => /^(ok|FAIL|     ) /.test(line));
  } finally {
    await browser.close();
  }
}

/// Opens the lobby; the commands the account server answered while it came up (from the server's log).
async function openLobby(options, profile) {
  const browser = await launch(options, profile);
  try {
    const page = await browser.newPage();
    await page.emulate(KnownDevices["Pixel 5"]);
    const logBefore = readFileSync(options["server-log"], "utf8").length;
    await page.goto(`${options.url}index.html`);
    await page.waitForFunction("window.pvFirstFrameMs !== undefined", { timeout: 120000 });
    const answered = () =>
      [...readFileSync(options["server-log"], "utf8").slice(logBefore).matchAll(/status=200 cmd="(\w+)"/g)].map((m) => m[1]);
    for (let waited = 0; waited < 30000 && !["login", "inputrank"].every((c) => answered().includes(c)); waited += 250) {
      await new Promise((resolve) => setTimeout(resolve, 250));
    }
    await new Promise((resolve) => setTimeout(resolve, 1000)); // the replies on the screen
    return { commands: answered(), screenshot: await page.screenshot() };
  } finally {
    await browser.close();
  }
}

async function playInBrowser(options, profile) {
  const browser = await launch(options, profile);
  try {
    const page = await browser.newPage();
    const errors = [];
    // The engine's warnings and notes go to standard error too; its errors and the page's count.
    const consoleLines = [];
    page.on("console", (message) => {
      const text = message.text();
      consoleLines.push(text);
      if (message.type() === "error" && !/^\[(warn|info)\]/.test(text)) errors.push(text);
    });
    page.on("response", (response) => {
      if (response.status() >= 400) errors.push(`${response.status()} for ${response.url()}`);
    });
    page.on("pageerror", (error) => errors.push(String(error)));
    await page.emulate(KnownDevices["Pixel 5"]);
    const query = new URLSearchParams({
      scene: "GamePlayScene",
      seed: options.seed,
      record: "/tmp/game.replay",
      report: "/tmp/report.json",
      capture: "/tmp/last-frame.png",
    });
    await page.goto(`${options.url}index.html?${query}`);
    await page.waitForFunction("window.pvFirstFrameMs !== undefined", { timeout: 120000 }).catch((error) => {
      throw new Error(`no first frame; the page said:\n  ${consoleLines.concat(errors).slice(-20).join("\n  ")}\n${error}`);
    });
    const firstFrameMs = await page.evaluate("window.pvFirstFrameMs");
    const canvas = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      const box = c.getBoundingClientRect();
      return { width: c.width, height: c.height, left: box.left, top: box.top, cssWidth: box.width, cssHeight: box.height };
    });

    // A tap in the lower half, then a drag across it to the right.
    const at = (fx, fy) => [canvas.left + canvas.cssWidth * fx, canvas.top + canvas.cssHeight * fy];
    await page.touchscreen.tap(...at(0.5, 0.75));
    await page.touchscreen.touchStart(...at(0.3, 0.8));
    for (let step = 1; step <= 20; ++step) {
      await page.touchscreen.touchMove(...at(0.3 + 0.45 * (step / 20), 0.8));
    }
    await page.touchscreen.touchEnd();
    // Some more play (the bar settles, slowly: a lifted finger slows the game down), then the run ends.
    await new Promise((resolve) => setTimeout(resolve, Number(options.seconds) * 1000));
    await page.evaluate(() => Module.pvStop());
    await page.waitForFunction("window.pvStoppedFrames !== undefined", { timeout: 200000 });
    const dataFiles = await page.evaluate(() => Module.FS.readdir("/data").filter((n) => n !== "." && n !== ".."));
    const result = {
      firstFrameMs,
      canvas,
      errors,
      replay: await readPageFile(page, "/tmp/game.replay", "utf8"),
      report: JSON.parse(await readPageFile(page, "/tmp/report.json", "utf8")),
      capture: Buffer.from(await readPageFile(page, "/tmp/last-frame.png", "binary")),
      screenshot: await page.screenshot(),
      dataFiles,
    };
    // What the game saved must come back from IndexedDB when the page is opened again.
    await new Promise((resolve) => setTimeout(resolve, 500)); // the last copy to IndexedDB runs in the background
    await page.goto(`${options.url}index.html?frames=1`);
    await page.waitForFunction("window.pvStoppedFrames !== undefined", { timeout: 120000 });
    result.restoredFiles = await page.evaluate("window.pvRestoredDataFiles");
    return result;
  } finally {
    await browser.close();
  }
}

// Width and height of a PNG (its IHDR chunk): the game's drawing size, which the native run must share for
// the touches to land on the same world positions.
function pngSize(png) {
  return { width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
}

function playNatively(options, web, work) {
  const replay = join(work, "game.replay");
  writeFileSync(replay, web.replay);
  const report = join(work, "native-report.json");
  const capture = join(options.out, "native-last-frame.png");
  const run = spawnSync(
    options.game,
    ["--headless", "--replay", replay, "--report", report, "--capture", capture, "--data-dir", join(work, "data")],
    { encoding: "utf8", env: { ...process.env, SDL_VIDEODRIVER: "dummy", SDL_AUDIODRIVER: "dummy" } },
  );
  writeFileSync(join(options.out, "native.log"), (run.stdout || "") + (run.stderr || ""));
  if (run.status !== 0) {
    throw new Error(`the native replay failed (${run.status ?? run.error}):\n${(run.stderr || "").slice(-2000)}`);
  }
  return JSON.parse(readFileSync(report, "utf8"));
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  mkdirSync(options.out, { recursive: true });
  const work = mkdtempSync(join(tmpdir(), "pv-browser-test-"));
  try {
    for (const line of await runHttpClientChecks(options, join(work, "checks-profile"))) {
      if (line.startsWith(" ")) console.log(line);
      else check(line.startsWith("ok"), `HTTP client in the browser: ${line.replace(/^(ok|FAIL) +/, "")}`);
    }
    const lobby = await openLobby(options, join(work, "lobby-profile"));
    writeFileSync(join(options.out, "lobby.png"), lobby.screenshot);
    check(["login", "inputrank"].every((c) => lobby.commands.includes(c)),
      `the lobby logged in and read the rankings through the browser (${[...new Set(lobby.commands)].filter((c) => c !== "static").join(", ")})`);
    const web = await playInBrowser(options, join(work, "profile"));
    writeFileSync(join(options.out, "web-last-frame.png"), web.capture);
    writeFileSync(join(options.out, "web-page.png"), web.screenshot);
    writeFileSync(join(options.out, "web-report.json"), JSON.stringify(web.report, null, 2) + "\n");
    writeFileSync(join(options.out, "game.replay"), web.replay);

    check(web.errors.length === 0, `no errors in the page${web.errors.length ? ": " + web.errors.join(" | ") : ""}`);
    const drawn = pngSize(web.capture);
    check(web.canvas.width > web.canvas.cssWidth && drawn.width === web.canvas.width && drawn.height === web.canvas.height,
      `the game draws the phone's pixels (canvas ${web.canvas.width}x${web.canvas.height}, frame ${drawn.width}x${drawn.height})`);
    const fingers = web.replay.split("\n").filter((l) => l.startsWith("finger "));
    check(["down", "motion", "up"].every((phase) => fingers.some((l) => l.startsWith(`finger ${phase} `))),
      `the touches reached the game as finger events (${fingers.length} recorded)`);
    const size = web.replay.match(/^size (\d+) (\d+)$/m);
    check(size && Number(size[1]) === drawn.width && Number(size[2]) === drawn.height,
      `the record holds the drawing size (${size ? size[1] + "x" + size[2] : "none"})`);
    check(typeof web.report.bar_x === "number" && web.report.bar_x > 0.5,
      `the bar followed the drag to the right (bar_x ${web.report.bar_x})`);

    check(web.dataFiles.length > 0 && web.dataFiles.every((f) => web.restoredFiles.includes(f)),
      `the data folder came back from IndexedDB on the next visit (${web.dataFiles.join(", ")})`);

    const native = playNatively(options, web, work);
    writeFileSync(join(options.out, "native-report.json"), JSON.stringify(native, null, 2) + "\n");
    // For a person to look at: the browser's last frame (left) beside the native one (right). The browser
    // draws with WebGL, the native run with SDL's software renderer: edges may differ a little.
    // Thin lines (the warping grid) land a pixel apart between the two renderers, hence squares of 16.
    const pair = sideBySide(readPng(web.capture), readPng(readFileSync(join(options.out, "native-last-frame.png"))), 16, 16);
    writeFileSync(join(options.out, "side-by-side.png"), writePng(pair.picture));
    check(pair.differingShare < 0.05,
      `the browser's last frame looks like the native one (${(pair.differingShare * 100).toFixed(2)}% of 16x16 squares differ by more than 16)`);
    const same = JSON.stringify(native) === JSON.stringify(web.report);
    check(same, "the report matches the native runner's for the same seed and touches");
    if (!same) {
      for (const key of Object.keys(native)) {
        if (JSON.stringify(native[key]) !== JSON.stringify(web.report[key])) {
          console.log(`     ${key}: native ${JSON.stringify(native[key])}, web ${JSON.stringify(web.report[key])}`);
        }
      }
    }
    console.log(`figures: first frame ${Math.round(web.firstFrameMs)} ms after navigation (Pixel 5, ${web.canvas.width}x${web.canvas.height})`);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
  checks.finish();
}

main().catch((error) => {
  console.error(`browser test: ${error.stack || error}`);
  process.exit(1);
});
