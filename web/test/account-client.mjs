// The game's side of the account server's protocol, for the browser tests that need players on a server:
// form posts to the command endpoint, gzip JSON replies (fetch inflates them), every account command signed
// with the secret its login issued.

const commandPath = "/prism_volley/index.php";

/// Every record of a reply, in order.
function records(reply) {
  return reply.flat();
}

export class AccountClient {
  /// base: the server's address, e.g. http://127.0.0.1:8080
  constructor(base) {
    this.base = base.replace(/\/$/, "");
    this.secrets = new Map();
  }

  async post(fields) {
    const response = await fetch(this.base + commandPath, {
      method: "POST",
      headers: { "Content-Type": "application/x-www-form-urlencoded", "Accept-Encoding": "gzip" },
      body: new URLSearchParams(fields).toString(),
    });
    if (response.status !== 200) throw new Error(`${fields.cmd}: status ${response.status}: ${await response.text()}`);
    return records(await response.json());
  }

  /// A command for an account, signed with its secret.
  signed(userSeq, fields) {
    return this.post({ ...fields, userseq: String(userSeq), secret: this.secrets.get(userSeq) ?? "" });
  }

  /// Logs a device in; its user number.
  async login(device, country) {
    const [account] = (await this.post({ cmd: "login", id: device, storetype: "0", country, language: "en" }))
      .filter((r) => r.strSection === "ACCOUNT");
    const userSeq = Number(account.lUserSeq);
    this.secrets.set(userSeq, account.strSecret);
    return userSeq;
  }

  /// Sets a nickname; the server's result code (1: stored).
  async nickname(userSeq, nick) {
    const [result] = (await this.signed(userSeq, { cmd: "nickname", nick })).filter((r) => r.strSection === "NICKNAME");
    return Number(result.iResultCode);
  }

  /// The current week key (as a lobby asks for it, without an account).
  async weekKey() {
    const [user] = (await this.rankings(0, 0)).filter((r) => r.strSection === "USERRANKDATA");
    return Number(user.Weekly);
  }

  /// The reply of "inputrank" for a mode (userSeq 0 reads without submitting).
  rankings(userSeq, mode, score = 0, weekKey = 0) {
    const fields = {
      cmd: "inputrank",
      score: String(score),
      timer: "600",
      unscaledtimer: "600",
      servertimer: "",
      platform: "11",
      version: "1",
      count: "0",
      storetype: "0",
      weekkey: String(weekKey),
      modetype: String(mode),
    };
    return userSeq === 0 ? this.post({ ...fields, userseq: "0" }) : this.signed(userSeq, fields);
  }

  /// Submits a best of this week.
  async submit(userSeq, mode, score) {
    return this.rankings(userSeq, mode, score, await this.weekKey());
  }
}
