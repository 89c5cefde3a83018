// The installed game's service worker: it keeps every file of one version of the game in a cache of that
// version, so that after one visit the game starts and plays with no network. make-service-worker.mjs
// writes the version and the files with their SHA-256 digests into this file, so every new build is a new
// worker.
//
// A new version fills a cache of its own beside the ones in use, and every file it takes must have the
// digest of its version: a server half-way through an update (some files new, some old) fails the
// install, and the versions in use stay as they are. Once installed, the new version takes over at once,
// but every page keeps to the version that served it: the worker notes which version each page was opened
// with and answers the page's requests from that version's cache, so a page that was still loading when
// the update came gets the rest of its files from its own version. A version's cache goes when no open
// page uses it any more.
"use strict";

const VERSION = "@VERSION@";
const FILES = {} /* @FILES@ */;
const PREFIX = "prismvolley-";
const CACHE = PREFIX + VERSION;
const PAGES = "prismvolley:pages"; // page (client id) -> the version it was opened with

const hex = (buffer) => [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, "0")).join("");
const urlOf = (name) => new URL(name, self.registration.scope).href;
const pageKey = (clientId) => urlOf(`pv-page/${encodeURIComponent(clientId)}`);

async function take(cache, name, digest) {
  const response = await fetch(new Request(urlOf(name), { cache: "no-store" }));
  if (!response.ok) throw new Error(`${name}: status ${response.status}`);
  const got = hex(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
  if (got !== digest) throw new Error(`${name} is not the file of version ${VERSION}`);
  await cache.put(urlOf(name), response);
}

async function install() {
  const cache = await caches.open(CACHE);
  try {
    await Promise.all(Object.entries(FILES).map(([name, digest]) => take(cache, name, digest)));
  } catch (error) {
    await caches.delete(CACHE); // nothing half-filled stays behind
    throw error;
  }
  await self.skipWaiting();
}

/// Drops the notes of pages that are gone and the caches of versions no open page uses. A page noted after
/// `since` may not be listed among the open ones yet: its note stays.
async function dropUnused(since) {
  const open = new Set((await self.clients.matchAll({ includeUncontrolled: true })).map((c) => c.id));
  const pages = await caches.open(PAGES);
  const used = new Set([CACHE]);
  for (const request of await pages.keys()) {
    const id = decodeURIComponent(request.url.slice(urlOf("pv-page/").length));
    const note = await (await pages.match(request)).json();
    if (open.has(id) || note.at >= since) used.add(note.cache);
    else await pages.delete(request);
  }
  for (const name of await caches.keys()) {
    if (name.startsWith(PREFIX) && !used.has(name)) await caches.delete(name);
  }
}

async function activate() {
  const since = Date.now();
  await self.clients.claim();
  await dropUnused(since);
}

/// The cache of the version a page was opened with (this version for a page not noted).
async function cacheOf(clientId) {
  const noted = clientId ? await (await caches.open(PAGES)).match(pageKey(clientId)) : undefined;
  const name = noted ? (await noted.json()).cache : CACHE;
  return (await caches.has(name)) ? caches.open(name) : caches.open(CACHE);
}

async function answer(event, name) {
  const request = event.request;
  let cache;
  if (request.mode === "navigate") {
    // A page opens with this version; it keeps to it for the rest of its life.
    const since = Date.now();
    if (event.resultingClientId) {
      const note = new Response(JSON.stringify({ cache: CACHE, at: Date.now() }));
      await (await caches.open(PAGES)).put(pageKey(event.resultingClientId), note);
    }
    cache = await caches.open(CACHE);
    // The page this one replaces is gone a moment later; then its version may go.
    event.waitUntil(new Promise((resolve) => setTimeout(resolve, 2000)).then(() => dropUnused(since)));
  } else {
    cache = await cacheOf(event.clientId);
  }
  return (await cache.match(urlOf(name))) || fetch(request);
}

self.addEventListener("install", (event) => event.waitUntil(install()));
self.addEventListener("activate", (event) => event.waitUntil(activate()));

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === "" && request.mode === "navigate") name = "index.html";
  if (!Object.hasOwn(FILES, name)) return; // the server's own pages and commands go to the network
  event.respondWith(answer(event, name));
});
