import { sha256Hex } from "../store/hashFile";
import { Sha256 } from "./sha256";

// Up to this size the content is kept and hashed natively in one call, far faster than hashing in
// script; past it the pieces go through the incremental hash so that no more than this is held.
const heldBytes = 16 * 1024 * 1024;

/** The SHA-256 of content that arrives piece by piece, as 64 lower-case hexadecimal digits. */
export class ContentDigest {
  private held: Uint8Array[] = [];
  private heldLength = 0;
  private incremental: Sha256 | null = null;

  update(piece: Uint8Array): void {
    if (this.incremental) {
      this.incremental.update(piece);
      return;
    }
    this.held.push(piece);
    this.heldLength += piece.length;
    if (this.heldLength <= heldBytes) return;
    this.incremental = new Sha256();
    for (const earlier of this.held) this.incremental.update(earlier);
    this.held = [];
  }

  async hex(): Promise<string> {
    if (this.incremental) return this.incremental.hex();
    const whole = new Uint8Array(this.heldLength);
    let at = 0;
    for (const piece of this.held) {
      whole.set(piece, at);
      at += piece.length;
    }
    return sha256Hex(whole);
  }
}
