// Writes the service worker of one build of the installed game: web/service-worker.js with the build's
// version and its files' SHA-256 digests. The version is made of the digests and of the worker itself, so
// a build that changes any of them is a new version, and one that changes none is the same.
//   node make-service-worker.mjs --www DIR --template service-worker.js --files a,b,c   (writes DIR/sw.js)

import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

/// Writes www/sw.js for the files (names relative to www); returns the version.
export function writeServiceWorker(www, files, template) {
  const digests = Object.fromEntries(files.map((name) => [name, sha256(readFileSync(join(www, name)))]));
  const source = readFileSync(template, "utf8");
  const listed = Object.entries(digests).map(([name, digest]) => `${name} ${digest}\n`).join("");
  const version = sha256(listed + sha256(source)).slice(0, 16);
  if (!source.includes('"@VERSION@"') || !source.includes("{} /* @FILES@ */")) {
    throw new Error(`${template} has no places for the version and the files`);
  }
  const worker = source
    .replace('"@VERSION@"', JSON.stringify(version))
    .replace("{} /* @FILES@ */", JSON.stringify(digests, null, 2));
  writeFileSync(join(www, "sw.js"), worker);
  return version;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const option = (name) => {
    const at = args.indexOf(`--${name}`);
    if (at < 0 || at + 1 >= args.length) throw new Error(`--${name} is needed`);
    return args[at + 1];
  };
  const files = option("files").split(",").filter(Boolean);
  const version = writeServiceWorker(option("www"), files, option("template"));
  console.log(`service worker of version ${version}: ${files.length} files`);
}
