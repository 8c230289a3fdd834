// The page around the program: the canvas and its scale, the blinking, the keys (with a field
// for a phone's keyboard), the bell, the help and the end of the program. The program calls
// Module.tolvanekPage; the page calls the program's webKeyPressed for every key press and has
// its answer at once.
//
// window.tolvanek tells how the page stands, for tests and the curious: `state` ("starting",
// "running", "waiting", "ended"), `scale` (device pixels per pixel of the picture), `reason`
// of the last screen (0 entry start, 1 entry key, 2 error stop's key, -1 final screen),
// `waits` (screens shown), `keysTaken`, `bellsRung`, `bellsSounded`, `firstFrameMs` (time from
// navigation to the first frame) and `end` ({status, errorLine, note}) once the program has
// ended.

(function () {
  'use strict';

  // In the calculator's worker (the same script) there is no page to run.
  if (typeof document === 'undefined') return;

  const kWidth = 640;
  const kHeight = 480;
  // Blinking characters and the cursor: a quarter second on, a quarter second off.
  const kBlinkHalfPeriod = 250;
  // The bell: a short square-wave tone, as a PC speaker gives it.
  const kBellFrequency = 800;
  const kBellSeconds = 0.25;
  const kBellLevel = 0.15;

  const status = {
    state: 'starting', scale: null, reason: null, waits: 0, keysTaken: 0,
    bellsRung: 0, bellsSounded: 0, firstFrameMs: null, end: null,
  };
  window.tolvanek = status;

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const message = document.getElementById('message');
  const again = document.getElementById('again');
  const keysField = document.getElementById('keys');
  const help = document.getElementById('help');
  const stillMotion = window.matchMedia('(prefers-reduced-motion: reduce)');

  // --- the picture: 640 x 480 canvas pixels, as large as fits and still sharp ---
  //
  // The scale is in device pixels per pixel of the program. A whole number keeps every pixel
  // the same size; a scale a little short of the next whole number (at least 0.9 past the
  // last) is taken as it is, nearest neighbour: at most one row or column in ten is a device
  // pixel thinner, which a maximised window a few rows short of twice the height would
  // otherwise lose to half the size. On a screen of two or more device pixels to the CSS
  // pixel that unevenness is too fine to see, and the picture fills the room. Where even one
  // device pixel per pixel does not fit (a phone's width), the picture is scaled down
  // smoothly, which keeps thin lines as grey where nearest neighbour would drop them.
  const kNearlyWhole = 0.9;

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const area = canvas.parentElement;
    const room = Math.min(area.clientWidth * ratio / kWidth, area.clientHeight * ratio / kHeight);
    let scale = room;
    if (room >= 1 && ratio < 2 && room - Math.floor(room) < kNearlyWhole) scale = Math.floor(room);
    canvas.classList.toggle('smooth', scale < 1);
    canvas.style.width = (kWidth * scale / ratio) + 'px';
    canvas.style.height = (kHeight * scale / ratio) + 'px';
    status.scale = scale;
  }
  // A new size, or the page moved to a screen of another pixel density.
  // (The query is kept: one no longer referenced may be collected with its listener.)
  let density = null;
  function fitAndWatch() {
    fit();
    if (density) density.removeEventListener('change', fitAndWatch);
    density = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    density.addEventListener('change', fitAndWatch);
  }
  window.addEventListener('resize', fit);
  fitAndWatch();

  // The two phases of the screen, kept from screen to screen: each new screen is copied in.
  const frameOn = new ImageData(kWidth, kHeight);   // blinking characters and cursor shown
  const frameOff = new ImageData(kWidth, kHeight);  // the other phase
  let framed = false;    // a screen has been shown
  let blinking = false;  // frameOff holds the other phase of the screen (something blinks)
  let blinkStart = 0;
  let blinkTimer = 0;
  let drawnOn = true;

  function draw(on) {
    if (!framed) return;
    drawnOn = on;
    context.putImageData(on || !blinking ? frameOn : frameOff, 0, 0);
  }

  // Each new screen starts in the shown phase, so a typed character and the cursor appear at
  // once; then the phases follow every quarter second.
  function blink() {
    clearTimeout(blinkTimer);
    if (!blinking || stillMotion.matches) return;
    const elapsed = performance.now() - blinkStart;
    const on = Math.floor(elapsed / kBlinkHalfPeriod) % 2 === 0;
    if (on !== drawnOn) draw(on);
    blinkTimer = setTimeout(blink, kBlinkHalfPeriod - elapsed % kBlinkHalfPeriod);
  }
  stillMotion.addEventListener('change', () => { draw(true); blink(); });

  // --- keys ---

  let wakeProgram = null;
  let audio = null;

  function modifiersOf(event) {
    return (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.metaKey ? 4 : 0) |
           (event.shiftKey ? 8 : 0);
  }

  // Not while the help is open, nor in the calculator's view, whose form takes the keys.
  function acceptingKeys() {
    return (status.state === 'running' || status.state === 'waiting') && !help.open &&
           document.body.dataset.view !== 'calculator';
  }

  // Whether the program takes a key, decided at once: the program's export is called directly
  // with the key's name written into its memory. (Through ccall, while the program waits for a
  // key, the answer would be a promise, and the page would keep every key from the browser.)
  // (No destructuring here: the toolchain's minifier loses such names.)
  const encoder = new TextEncoder();
  let keyRoom = 0;
  let keyRoomSize = 0;
  function programTakes(key, modifiers) {
    if (!keyRoom) {
      keyRoom = Module._webKeyRoom();
      keyRoomSize = Module._webKeyRoomSize();
    }
    // The view is made anew each time: the program's memory may have grown.
    const room = Module.HEAPU8.subarray(keyRoom, keyRoom + keyRoomSize);
    const written = encoder.encodeInto(key, room);
    if (written.read !== key.length) return false;  // longer than any key the program has
    return Module._webKeyPressed(written.written, modifiers) !== 0;
  }

  // Hands one key to the program; true when it took the key.
  function type(key, modifiers) {
    if (!programTakes(key, modifiers)) return false;
    ++status.keysTaken;
    if (wakeProgram) {
      const wake = wakeProgram;
      wakeProgram = null;
      status.state = 'running';
      wake();
    }
    return true;
  }

  window.addEventListener('keydown', (event) => {
    if (!acceptingKeys() || event.isComposing) return;
    unlockAudio();
    if (type(event.key, modifiersOf(event))) event.preventDefault();
  });

  // Pasted text (Ctrl+Shift+V, or the browser's menu) is typed as its characters, a line
  // break as Enter, at most one line's worth of keys at a time.
  const kLongestPaste = 255;
  window.addEventListener('paste', (event) => {
    if (!acceptingKeys()) return;
    event.preventDefault();
    const text = event.clipboardData.getData('text').replace(/\r\n?/g, '\n');
    typeText(text);
  });

  // The keys' field: a phone's keyboard gives its text as input, not as key presses (its
  // keydown names no key, and the page leaves it), so the field hands that text on and stays
  // empty. A keyboard's keys reach the program through keydown as above, whatever has focus.
  function typeText(text) {
    for (const character of Array.from(text).slice(0, kLongestPaste)) {
      type(character === '\n' ? 'Enter' : character, 0);
    }
  }
  const kEditKeys = { deleteContentBackward: 'Backspace', deleteContentForward: 'Delete',
                      insertLineBreak: 'Enter', insertParagraph: 'Enter' };
  keysField.addEventListener('beforeinput', (event) => {
    if (!acceptingKeys() || event.isComposing || event.inputType === 'insertCompositionText') {
      return;  // a word being composed comes whole at compositionend
    }
    if (event.inputType === 'insertText' && event.data) {
      event.preventDefault();
      unlockAudio();
      typeText(event.data);
    } else if (kEditKeys[event.inputType]) {
      event.preventDefault();
      unlockAudio();
      type(kEditKeys[event.inputType], 0);
    }
  });
  keysField.addEventListener('compositionend', (event) => {
    keysField.value = '';
    if (acceptingKeys() && event.data) typeText(event.data);
  });
  keysField.addEventListener('input', (event) => {
    if (!event.isComposing) keysField.value = '';
  });
  // A tap on the picture raises a phone's keyboard.
  canvas.addEventListener('click', () => keysField.focus());

  // The page's help, over the picture: the program takes no keys while it is open.
  document.getElementById('help-open').addEventListener('click', () => help.showModal());
  help.addEventListener('close', () => {
    if (acceptingKeys()) canvas.focus();
  });

  // --- the bell: silent until the page has had a key, as browsers ask ---

  function unlockAudio() {
    if (audio || typeof AudioContext === 'undefined') return;
    audio = new AudioContext();
    audio.playsUntil = 0;
  }

  function ring() {
    ++status.bellsRung;
    if (!audio) return;
    if (audio.state === 'suspended') audio.resume();
    const start = Math.max(audio.currentTime, audio.playsUntil);
    const tone = audio.createOscillator();
    const level = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = kBellFrequency;
    level.gain.value = kBellLevel;
    tone.connect(level).connect(audio.destination);
    tone.start(start);
    tone.stop(start + kBellSeconds);
    audio.playsUntil = start + kBellSeconds;
    ++status.bellsSounded;
  }

  // --- what the program calls ---

  Module.tolvanekPage = {
    // `on` and `off` (null when nothing blinks) view the program's memory: copied at once.
    // `screens` counts the screens shown since the last one drawn, this one included (the
    // program draws only the last of those it shows while keys are typed ahead).
    show(on, off, reason, screens) {
      frameOn.data.set(on);
      blinking = off !== null;
      if (blinking) frameOff.data.set(off);
      framed = true;
      blinkStart = performance.now();
      draw(true);
      blink();
      if (status.firstFrameMs === null) {
        status.firstFrameMs = performance.now();
        message.textContent = 'Type on the keyboard; Enter ends an entry.';
        canvas.focus();
      }
      status.reason = reason;
      status.waits += screens;
    },
    waitForKey() {
      status.state = 'waiting';
      return new Promise((resolve) => { wakeProgram = resolve; });
    },
    ring,
    finish(exitStatus, errorLine, note) {
      clearTimeout(blinkTimer);
      draw(true);
      status.state = 'ended';
      status.end = { status: exitStatus, errorLine, note };
      // The error line and the note each on a line of its own.
      const told = [errorLine, note].filter((line) => line);
      message.textContent = 'The program has ended' +
          (told.length ? ': ' + told.join('\n') : '.');
      message.dataset.kind = errorLine ? 'error' : '';
      again.hidden = false;
      again.focus();
    },
  };

  // Starting again is loading the page again: the program starts from its title screen.
  again.addEventListener('click', () => window.location.reload());

  Module.onAbort = (what) => {
    status.state = 'ended';
    message.textContent = 'The program stopped: ' + what;
    message.dataset.kind = 'error';
    again.hidden = false;
  };
  Module.print = (text) => console.log(text);
  Module.printErr = (text) => console.warn(text);
})();
