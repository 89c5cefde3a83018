// The public rankings page in Debian's Chromium, against an account server with players named in several
// scripts (seeded through the game's own commands): rows in order, names drawn as text whatever they hold,
// the player of a shared address highlighted, right to left for Arabic, the refresh, and the page at a
// phone's and a desktop's shape, written to --captures for a person to look at.
//
//   node rankings-test.mjs --url http://127.0.0.1:PORT/ --captures DIR [--chromium /usr/bin/chromium]

import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { KnownDevices } from "puppeteer-core";
import { AccountClient } from "./account-client.mjs";
import { Checks, launch, parseArguments } from "./browser.mjs";

const checks = new Checks("rankings test");
const check = checks.check.bind(checks);

// Challenge scores, best first; the Time Attack board has them the other way round.
const players = [
  { device: "rank-ar", country: "SA", nick: "محمد علي" },
  { device: "rank-th", country: "TH", nick: "สมชาย ใจดี" },
  { device: "rank-zh", country: "CN", nick: "王小明" },
  { device: "rank-ja", country: "JP", nick: "さくら" },
  { device: "rank-ko", country: "KR", nick: "김민준" },
  { device: "rank-script", country: "US", nick: "<script>" },
  { device: "rank-img", country: "GB", nick: "<img src=x>" },
  { device: "rank-mark", country: "FR", nick: "Zoe\u0308 Mu\u0308ller" },
  { device: "rank-ru", country: "RU", nick: "Дмитрий" },
  { device: "rank-vi", country: "VN", nick: "Nguyễn Văn An" },
  { device: "rank-none", country: "BR", nick: "" },
  { device: "rank-he", country: "IL", nick: "דוד" },
];

async function seed(client) {
  for (const [i, p] of players.entries()) {
    p.userSeq = await client.login(p.device, p.country);
    if (p.nick) {
      const result = await client.nickname(p.userSeq, p.nick);
      if (result !== 1) throw new Error(`the server refused the name ${JSON.stringify(p.nick)} (${result})`);
    }
    p.challenge = 90000 - i * 3500;
    p.timeAttack = 20000 + i * 900;
    await client.submit(p.userSeq, 0, p.challenge);
    await client.submit(p.userSeq, 1, p.timeAttack);
  }
}

const shownName = (p) => p.nick || `Player${p.userSeq}`;

/// What a board shows, read from the page.
function readBoard(page, section = 0) {
  return page.evaluate((index) => {
    const board = document.querySelectorAll("section.board")[index];
    const rows = [...board.querySelectorAll("table.rows:not(.own) tbody tr")];
    return {
      rows: rows.map((tr) => ({
        rank: Number(tr.querySelector("td.rank").textContent),
        name: tr.querySelector("td.name").textContent,
        score: Number(tr.querySelector("td.score").textContent),
        flag: tr.querySelector("td.flag img")?.getAttribute("alt") ?? "",
        me: tr.classList.contains("me") && tr.getAttribute("aria-current") === "true",
      })),
      scriptsInBoards: document.querySelectorAll("main script, main img:not(td.flag img)").length,
      countdown: document.getElementById("reset").textContent,
    };
  }, section);
}

/// The fonts Chromium drew each name with (DevTools' CSS domain).
async function nameFonts(page) {
  const session = await page.createCDPSession();
  await session.send("DOM.enable");
  await session.send("CSS.enable");
  const { root } = await session.send("DOM.getDocument", { depth: -1 });
  const { nodeIds } = await session.send("DOM.querySelectorAll", { nodeId: root.nodeId, selector: "td.name bdi" });
  const fonts = [];
  for (const nodeId of nodeIds) {
    const { fonts: used } = await session.send("CSS.getPlatformFontsForNode", { nodeId });
    fonts.push(used.map((f) => f.familyName));
  }
  await session.detach();
  return fonts;
}

async function openPage(browser, url, { device, viewport, language }) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("console", (message) => message.type() === "error" && errors.push(message.text()));
  if (device) await page.emulate(device);
  if (viewport) await page.setViewport(viewport);
  await page.setExtraHTTPHeaders({ "Accept-Language": language });
  await page.goto(url, { waitUntil: "networkidle0" });
  return { page, errors };
}

async function main() {
  const options = parseArguments(process.argv.slice(2), { chromium: "/usr/bin/chromium" }, ["url", "captures"]);
  const base = options.url.replace(/\/$/, "");
  mkdirSync(options.captures, { recursive: true });
  const client = new AccountClient(base);
  await seed(client);
  const week = await client.weekKey();
  const me = players[7]; // opened from the game's share
  const work = mkdtempSync(join(tmpdir(), "pv-rankings-test-"));
  const browser = await launch(options.chromium, join(work, "profile"));
  try {
    // A phone opens the address the game shares.
    const shared = `${base}/rankings/challenge?week=${week}&me=${me.userSeq}`;
    const phone = await openPage(browser, shared, { device: KnownDevices["Pixel 5"], language: "en-US,en;q=0.9" });
    const board = await readBoard(phone.page);
    const expected = [...players].sort((a, b) => b.challenge - a.challenge);
    check(JSON.stringify(board.rows.map((r) => r.name)) === JSON.stringify(expected.map(shownName)),
      `the rows are the players best first, every name drawn as the text it is (${board.rows.length} rows)`);
    check(board.rows.every((r, i) => r.rank === i + 1 && r.score === expected[i].challenge &&
      r.flag === expected[i].country),
      "each row has its rank, flag and score");
    check(board.scriptsInBoards === 0, "names like <script> and <img src=x> made no element of the page");
    const mine = board.rows.filter((r) => r.me);
    check(mine.length === 1 && mine[0].name === shownName(me), `the shared address highlights its player (${mine.map((r) => r.name)})`);
    check(/^Reset : -\d+ (HOURS|SECOND\(S\))$/.test(board.countdown), `the countdown to the reset (${board.countdown})`);
    const rendered = await phone.page.evaluate(async () => {
      const response = await fetch(location.href, { headers: { Accept: "text/html" } });
      return new DOMParser().parseFromString(await response.text(), "text/html").getElementById("reset").textContent;
    });
    check(rendered === board.countdown, `the script counts the way the server words it (${rendered})`);
    const fonts = await nameFonts(phone.page);
    console.log(`     fonts of the names: ${fonts.map((f, i) => `${board.rows[i]?.name}: ${f.join("+")}`).join("; ")}`);
    const drawnWith = (index, pattern) => fonts[index]?.some((family) => pattern.test(family));
    const at = (device) => expected.findIndex((p) => p.device === device);
    check(drawnWith(at("rank-th"), /Garuda|Loma|Thai|Kinnari|Norasi|Waree/i) &&
      drawnWith(at("rank-zh"), /WenQuanYi|CJK|Droid Sans Fallback/i) &&
      drawnWith(at("rank-ko"), /Nanum|CJK|WenQuanYi/i) && drawnWith(at("rank-ar"), /DejaVu|Arab|Kacst/i),
      "Thai, Chinese, Korean and Arabic names are drawn with fonts of their script");
    writeFileSync(join(options.captures, "rankings-phone.png"), await phone.page.screenshot());
    check(phone.errors.length === 0, `no errors in the page${phone.errors.length ? ": " + phone.errors.join(" | ") : ""}`);

    // A new best arrives while the page is open: the script's refresh shows it without a reload.
    await phone.page.evaluate(() => (window.pvLoadedOnce = true));
    await client.submit(players[11].userSeq, 0, 99999);
    const refreshed = await phone.page.evaluate(() => window.pvRankings.refresh());
    const after = await readBoard(phone.page);
    const kept = await phone.page.evaluate(() => window.pvLoadedOnce === true);
    check(refreshed && kept && after.rows[0].name === shownName(players[11]) && after.rows[0].score === 99999 &&
      after.rows.filter((r) => r.me).length === 1,
      "a refresh brings a new best to the top of the open page, the player still highlighted");
    await phone.page.close();

    // Without script the server's page is whole: the rows, the highlight and the countdown are all there.
    const plain = await browser.newPage();
    await plain.setJavaScriptEnabled(false);
    await plain.emulate(KnownDevices["Pixel 5"]);
    await plain.goto(shared, { waitUntil: "networkidle0" });
    const still = await readBoard(plain);
    check(still.rows.length === after.rows.length && still.rows.some((r) => r.me) && /^Reset : -\d+/.test(still.countdown),
      `without script the page still shows ${still.rows.length} rows, the player's highlight and the countdown`);
    await plain.close();

    // An Arabic phone: the page is laid out right to left.
    const arabic = await openPage(browser, shared, { device: KnownDevices["Pixel 5"], language: "ar-SA,ar;q=0.9" });
    const layout = await arabic.page.evaluate(() => {
      const row = document.querySelector("table.rows tbody tr");
      const x = (selector) => row.querySelector(selector).getBoundingClientRect().left;
      return {
        dir: document.documentElement.dir,
        lang: document.documentElement.lang,
        direction: getComputedStyle(document.body).direction,
        rankRightOfName: x("td.rank") > x("td.name"),
        nameRightOfScore: x("td.name") > x("td.score"),
        tab: document.querySelector("nav.lists a[aria-current]").textContent,
      };
    });
    check(layout.dir === "rtl" && layout.lang === "ar" && layout.direction === "rtl" && layout.rankRightOfName &&
      layout.nameRightOfScore, `an Arabic visitor gets the page right to left (${JSON.stringify(layout)})`);
    writeFileSync(join(options.captures, "rankings-phone-ar.png"), await arabic.page.screenshot());
    await arabic.page.close();

    // A desktop: the overview with both modes side by side.
    const desktop = await openPage(browser, `${base}/rankings`, { viewport: { width: 1440, height: 900 }, language: "ko-KR,ko;q=0.9" });
    const sides = await desktop.page.evaluate(() =>
      [...document.querySelectorAll("section.board")].map((s) => s.getBoundingClientRect()).map((r) => ({ x: r.left, y: r.top })));
    const overview = await readBoard(desktop.page, 1);
    const timeAttack = [...players].sort((a, b) => b.timeAttack - a.timeAttack).slice(0, 10);
    check(sides.length === 2 && Math.abs(sides[0].y - sides[1].y) < 1 && sides[0].x !== sides[1].x &&
      JSON.stringify(overview.rows.map((r) => r.name)) === JSON.stringify(timeAttack.map(shownName)),
      "a desktop overview shows both modes side by side, Time Attack's ten best in their order");
    writeFileSync(join(options.captures, "rankings-desktop.png"), await desktop.page.screenshot({ fullPage: true }));
    await desktop.page.close();
  } finally {
    await browser.close();
    rmSync(work, { recursive: true, force: true });
  }
  console.log(`captures: ${["rankings-phone.png", "rankings-phone-ar.png", "rankings-desktop.png"].map((f) => join(options.captures, f)).join(" ")}`);
  checks.finish();
}

main().catch((error) => {
  console.error(`rankings test: ${error.stack || error}`);
  process.exit(1);
});
