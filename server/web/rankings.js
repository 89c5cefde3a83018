// The rankings page's script. The page is complete without it; with it, the reset countdown runs every
// second and the boards are fetched again now and then (and when the network or the tab comes back), the
// new boards taking the old ones' place. window.pvRankings.refresh() does one refresh and tells whether
// it worked.
"use strict";
(() => {
  const refreshMs = 30000;
  let clockOffset = 0; // server clock minus this device's clock, from the page's data-now

  function countdown() {
    return document.getElementById("reset");
  }

  function label(element, remainingMs) {
    const seconds = Math.max(0, Math.floor(remainingMs / 1000));
    return seconds > 3600
      ? element.dataset.prefix + Math.floor(seconds / 3600) + element.dataset.hours
      : element.dataset.prefix + seconds + element.dataset.seconds;
  }

  function takeServerClock() {
    const element = countdown();
    if (element) clockOffset = Number(element.dataset.now) - Date.now();
  }

  function tick() {
    const element = countdown();
    if (!element) return;
    const remaining = Number(element.dataset.resetAt) - (Date.now() + clockOffset);
    element.textContent = label(element, remaining);
    if (remaining <= 0 && !element.dataset.renewing) {
      element.dataset.renewing = "1"; // one refresh brings the new week (and a new countdown)
      refresh();
    }
  }

  async function refresh() {
    try {
      const response = await fetch(window.location.href, { cache: "no-store", headers: { Accept: "text/html" } });
      if (!response.ok) throw new Error(`status ${response.status}`);
      const fresh = new DOMParser().parseFromString(await response.text(), "text/html");
      for (const id of ["boards", "reset"]) {
        const next = fresh.getElementById(id);
        const old = document.getElementById(id);
        if (next && old) old.replaceWith(document.adoptNode(next));
      }
      takeServerClock();
      tick();
      delete document.documentElement.dataset.stale;
      return true;
    } catch (error) {
      document.documentElement.dataset.stale = "1"; // keep what is shown; the next refresh tries again
      return false;
    }
  }

  takeServerClock();
  tick();
  document.querySelector("tr.me")?.scrollIntoView({ block: "nearest" });
  setInterval(tick, 1000);
  setInterval(refresh, refreshMs);
  window.addEventListener("online", refresh);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") refresh();
  });
  window.pvRankings = { refresh };
})();
