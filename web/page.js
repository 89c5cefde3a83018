// Starts an engine program in the page: the canvas, the program's arguments from the address's query
// (?seed=7&frames=600 gives --seed 7 --frames 600; ?show-fps gives --show-fps), the data folder /data
// kept in IndexedDB, and the page's side of the engine's hooks. The game's page (data-account-on-origin)
// also points the game's account server, time sources and rankings page at the address the page came
// from, which is the account server serving it (make serve-web).
//
// The installed game's page (data-service-worker) registers its service worker, which keeps the game's
// files for playing offline (web/service-worker.js).
//   Module.pvPersistData()  copy /data to IndexedDB (after a settings save or a capture)
//   Module.pvFirstFrame()   the first frame is on the screen (window.pvFirstFrameMs: ms since navigation)
//   Module.pvStopped(n)     the program stopped after n frames (window.pvStoppedFrames)
// and Module.pvStop(), which ends the run after the next frame (the game then writes its report).
// window.pvRestoredDataFiles lists what the data folder held when the page came back from IndexedDB.
// Every line the program prints goes to the console, where the browser test reads it.
"use strict";

function queryArguments(search) {
  const args = [];
  for (const [key, value] of new URLSearchParams(search)) {
    args.push("--" + key);
    if (value !== "") args.push(value);
  }
  return args;
}

// The game's configuration flags for an account server at the page's own origin.
function accountArguments() {
  if (document.body.dataset.accountOnOrigin !== "1") return [];
  const origin = window.location.origin;
  const time = origin + "/prism_volley/servertime.php";
  return [
    "--account-server=" + origin,
    "--time-url11=" + time,
    "--time-url12=" + time,
    "--time-url13=" + time,
    "--rankings-page=" + origin + "/rankings",
  ];
}

function persister(module) {
  let scheduled = false;
  let running = false;
  let again = false;
  const run = () => {
    scheduled = false;
    running = true;
    module.FS.syncfs(false, (error) => {
      if (error) console.error("page: saving the data folder failed: " + error);
      running = false;
      if (again) {
        again = false;
        run();
      }
    });
  };
  // A save starts once the frame that asked for it is over, so it takes every file the frame wrote (a
  // share writes its picture and text after the capture that asked); saves asked for while one runs are
  // folded into one more.
  return () => {
    if (running) again = true;
    else if (!scheduled) {
      scheduled = true;
      setTimeout(run, 0);
    }
  };
}

var Module = {
  canvas: document.getElementById("canvas"),
  arguments: accountArguments().concat(queryArguments(window.location.search)),
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
  preRun: [
    () => {
      const fs = Module.FS;
      fs.mkdir("/data");
      fs.mount(Module.IDBFS, {}, "/data");
      Module.addRunDependency("data-folder");
      fs.syncfs(true, (error) => {
        if (error) console.error("page: reading the data folder failed: " + error);
        window.pvRestoredDataFiles = fs.readdir("/data").filter((name) => name !== "." && name !== "..");
        Module.removeRunDependency("data-folder");
      });
    },
  ],
  // A browser without WebAssembly tail calls (Safari before 18.2, Firefox before 121) cannot compile it.
  onAbort: (what) => Module.setStatus("The game cannot run in this browser (" + what + ")."),
  setStatus: (text) => {
    const status = document.getElementById("status");
    if (status) status.textContent = text;
  },
  pvFirstFrame: () => {
    window.pvFirstFrameMs = performance.now();
    document.getElementById("status")?.remove();
    console.log("page: first frame after " + Math.round(window.pvFirstFrameMs) + " ms");
  },
  pvStopped: (frames) => {
    window.pvStoppedFrames = frames;
    console.log("page: stopped after " + frames + " frames");
  },
};
Module.pvPersistData = persister(Module);
// A phone may end a page it has hidden without warning: what is in the data folder goes first.
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "hidden" && Module.FS) Module.pvPersistData();
});
Module.pvStop = () => Module._pv_stop();

// The canvas's size on the page changes without a resize of the window when the safe area changes (a
// notch comes into view, a browser's bars come and go): the program hears of it as a resize.
if (window.ResizeObserver) {
  let size = "";
  new ResizeObserver(([entry]) => {
    const now = `${entry.contentRect.width}x${entry.contentRect.height}`;
    if (size && now !== size) window.dispatchEvent(new Event("resize"));
    size = now;
  }).observe(document.getElementById("canvas"));
}

// A context menu or a page scroll would take the touch away from the game.
document.addEventListener("contextmenu", (event) => event.preventDefault());

/// Registers the service worker, which keeps the game's files for playing offline (plain http off this
/// machine has none: browsers give service workers to secure origins only).
function registerServiceWorker(script) {
  if (!script || !("serviceWorker" in navigator)) return;
  navigator.serviceWorker
    .register(script, { updateViaCache: "none" })
    .catch((error) => console.warn("page: the service worker is not there: " + error));
}

registerServiceWorker(document.body.dataset.serviceWorker);
