// A teacher's exercise file opened in the page: from the file picker, or named by the link
// (index.html?exercice=niveau-2.battues) as a file served beside the page.

const largestFile = 64 * 1024;  // an exercise is a few lines; anything larger is not one
const servedName = /^[A-Za-z0-9][A-Za-z0-9._-]*\.battues$/;

// The file's text, or throws an Error whose message is French.
function decodeExercise(bytes, name) {
  if (bytes.byteLength > largestFile)
    throw new Error(`Le fichier « ${name} » est trop grand pour être un exercice.`);
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    throw new Error(`Le fichier « ${name} » n'est pas un texte UTF-8 : ce n'est pas un exercice.`);
  }
}

// The exercise the link names, as {text, name}, or null when it names none; throws an Error
// with a French message when the name or the file is not usable.
export async function exerciseOfLink(search) {
  const name = new URLSearchParams(search).get("exercice");
  if (name === null) return null;
  if (!servedName.test(name))
    throw new Error(`« ${name} » n'est pas le nom d'un fichier d'exercice (niveau-2.battues par exemple).`);
  let response;
  try {
    response = await fetch(name, { cache: "no-cache" });
  } catch {
    throw new Error(`Ne peut ouvrir l'exercice « ${name} » : le serveur ne répond pas.`);
  }
  if (!response.ok) throw new Error(`Ne peut ouvrir l'exercice « ${name} » : il n'est pas sur le serveur.`);
  return { text: decodeExercise(await response.arrayBuffer(), name), name };
}

// Runs `open({text, name})` for each file chosen in the picker, `fail(message)` for one that
// cannot be read.
export function attachExercisePicker(open, fail) {
  const input = document.getElementById("exercise-file");
  document.getElementById("open-exercise").addEventListener("click", () => input.click());
  input.addEventListener("change", async () => {
    const file = input.files[0];
    input.value = "";
    if (!file) return;
    try {
      if (file.size > largestFile) throw new Error(`Le fichier « ${file.name} » est trop grand pour être un exercice.`);
      open({ text: decodeExercise(await file.arrayBuffer(), file.name), name: file.name });
    } catch (error) {
      fail(error.message);
    }
  });
}
