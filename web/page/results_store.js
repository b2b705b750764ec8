// The pupil's results file, kept in the browser: each line as the file holds it (Windows-1252
// bytes, CR LF), in IndexedDB, with persistent storage asked for. A line the browser will not
// keep is offered at once as a download, with the reason in French: nothing is lost silently.

const databaseName = "battues";
const storeName = "resultats";
const fileName = "Résultats.txt";

export const storageMessages = {
  unavailable: "Ce navigateur ne garde pas les résultats (stockage refusé ou indisponible).",
  full: "Le stockage de ce navigateur est plein : le résultat n'a pas pu y être gardé.",
  failed: "Le navigateur n'a pas pu garder le résultat",
  unreadable: "Les résultats gardés dans ce navigateur n'ont pas pu être lus.",
  keepFile: "Enregistrez le fichier Résultats.txt proposé pour ne pas perdre ce résultat.",
};

function reasonOf(error) {
  if (error && error.name === "QuotaExceededError") return storageMessages.full;
  return `${storageMessages.failed} (${error ? error.name : "erreur inconnue"}).`;
}

function openDatabase() {
  return new Promise((resolve, reject) => {
    let request;
    try {
      request = indexedDB.open(databaseName, 1);
    } catch (error) {
      reject(error);
      return;
    }
    request.onupgradeneeded = () => request.result.createObjectStore(storeName, { autoIncrement: true });
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new DOMException("blocked", "InvalidStateError"));
  });
}

export class ResultsStore {
  // `offer(reason, bytes)` is called for each line the browser did not keep.
  constructor(offer) {
    this.offer = offer;
    this.unsaved = [];  // lines offered as downloads, kept for this page's downloads too
    this.usable = true;
    this.database = openDatabase().catch((error) => {
      this.usable = false;
      this.openError = error;
      return null;
    });
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => false);
  }

  // Keeps one line; returns "" when it is on its way to the storage, else the French reason
  // (the line is then already offered). A write that fails later is offered then.
  storeLine(bytes) {
    const line = new Uint8Array(bytes);
    if (!this.usable || typeof indexedDB === "undefined") {
      this.usable = false;
      return this.giveUp(line, storageMessages.unavailable);
    }
    this.database.then((database) => {
      if (!database) {
        this.giveUp(line, storageMessages.unavailable);
        return;
      }
      try {
        const transaction = database.transaction(storeName, "readwrite");
        transaction.objectStore(storeName).add({ bytes: line.buffer, saved: Date.now() });
        transaction.onabort = () => this.giveUp(line, reasonOf(transaction.error));
      } catch (error) {
        this.giveUp(line, reasonOf(error));
      }
    });
    return "";
  }

  giveUp(line, reason) {
    this.unsaved.push(line);
    this.offer(reason, line);
    return reason;
  }

  // Every line kept, oldest first, then those only offered; each a Uint8Array.
  async lines() {
    const database = await this.database;
    const kept = database ? await new Promise((resolve, reject) => {
      const request = database.transaction(storeName, "readonly").objectStore(storeName).getAll();
      request.onsuccess = () => resolve(request.result.map((record) => new Uint8Array(record.bytes)));
      request.onerror = () => reject(request.error);
    }) : [];
    return kept.concat(this.unsaved);
  }
}

// Offers `parts` (byte arrays) as the file Résultats.txt; returns the link made for it.
export function offerDownload(parts) {
  const blob = new Blob(parts, { type: "text/plain;charset=windows-1252" });
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = fileName;
  link.textContent = `Télécharger ${fileName}`;
  return link;
}

// A line for the eye: decoded from Windows-1252, its CR LF taken off.
export function lineText(bytes) {
  return new TextDecoder("windows-1252").decode(bytes).replace(/\r?\n$/, "");
}
